# SPDX-License-Identifier: MIT
# Removes the files an install wrote, as listed in its manifest (cmake -DMANIFEST=... -P this file),
# and nothing else: a file the manifest does not name stays, even in a folder of ours. Folders of
# ours that end up empty go too (the kestrova ones under include, lib/cmake and share), never a
# prefix's own folders such as bin or lib.
if(NOT DEFINED MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (run the install from this build folder first)")
endif()
file(STRINGS "${MANIFEST}" files)
set(folders "")
set(failed "")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
      list(APPEND failed "${file}")
    endif()
    # Remember the kestrova folders the file sat in (headers sit one level below include/kestrova).
    get_filename_component(dir "${file}" DIRECTORY)
    while(dir MATCHES "/kestrova(/|$)|/cmake/Kestrova$|/Kestrova$")
      list(APPEND folders "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
  else()
    message(STATUS "Already gone: ${file}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
# Deepest first, so a folder is empty when its parent is looked at.
list(SORT folders ORDER DESCENDING)
foreach(dir IN LISTS folders)
  file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
  if(IS_DIRECTORY "${dir}" AND NOT left)
    # Empty, so removing it with its contents removes nothing else.
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
if(failed)
  string(REPLACE ";" "\n  " failed "${failed}")
  message(FATAL_ERROR "Could not remove:\n  ${failed}")
endif()
