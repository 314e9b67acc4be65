# SPDX-License-Identifier: MIT
# What `cmake --install` puts under the prefix: the subsystem libraries and their public headers,
# kvs and the packed skins (installed by skins/), the CMake package (Kestrova::kestrova) and
# kestrova.pc for pkg-config. Two components split it the way distributions package it: Runtime
# (shared libraries, kvs, the skins) is what a program built against Kestrova needs to run;
# Development (headers, static libraries and the shared ones' link names, the CMake package,
# kestrova.pc) is what building one needs. `cmake --install BUILD --component Runtime` installs one.
include(CMakePackageConfigHelpers)
if(BUILD_SHARED_LIBS)
  set(KESTROVA_CONFIG_SHARED ON)
else()
  set(KESTROVA_CONFIG_SHARED OFF)
endif()

if(WIN32)
  set(KESTROVA_CONFIG_WINDOWS ON)
else()
  set(KESTROVA_CONFIG_WINDOWS OFF)
endif()

# In link order: each library before the ones below it.
set(KESTROVA_LIBRARIES kestrova_controls kestrova_window kestrova_storage kestrova_ui kestrova_platform kestrova_gfx
  kestrova_core)
set(KESTROVA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrova)

install(TARGETS kestrova ${KESTROVA_LIBRARIES} EXPORT KestrovaTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
# The API: include/kestrova and nothing else (the internal headers stay in src/).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kestrova DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT Development)
install(EXPORT KestrovaTargets NAMESPACE Kestrova:: DESTINATION ${KESTROVA_CMAKE_DIR} COMPONENT Development)

if(TARGET kvs)
  # An installed kvs finds shared libraries of its own prefix wherever the prefix is.
  set_target_properties(kvs PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS kvs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
endif()
if(TARGET kestrova-demo)
  # The demo, for trying a skin (kestrova-demo --skin DIR --watch) from an installed prefix.
  set_target_properties(kestrova-demo PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS kestrova-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
endif()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KestrovaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KestrovaConfig.cmake
  INSTALL_DESTINATION ${KESTROVA_CMAKE_DIR}
  PATH_VARS KESTROVA_SKIN_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestrovaConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KestrovaConfig.cmake ${PROJECT_BINARY_DIR}/KestrovaConfigVersion.cmake
  DESTINATION ${KESTROVA_CMAKE_DIR} COMPONENT Development)

# pkg-config: the libraries in link order and nothing but -I, -L and -l. What they link themselves
# is private: a shared library brings it along, a static one needs it on the program's link line
# (pkg-config --static). No installed header needs another package's headers. The window-system
# libraries are absent: the backends open them at run time.
set(KESTROVA_PC_LIBS "")
foreach(lib IN LISTS KESTROVA_LIBRARIES)
  string(APPEND KESTROVA_PC_LIBS " -l${lib}")
endforeach()
if(WIN32)
  set(KESTROVA_PC_REQUIRES_PRIVATE "zlib")
  set(KESTROVA_PC_LIBS_PRIVATE "-luser32 -lgdi32 -lole32 -lwindowscodecs -luuid")
else()
  set(KESTROVA_PC_REQUIRES_PRIVATE "libpng zlib freetype2 fontconfig harfbuzz fribidi")
  set(KESTROVA_PC_LIBS_PRIVATE "")
  foreach(lib IN LISTS CMAKE_DL_LIBS)
    string(APPEND KESTROVA_PC_LIBS_PRIVATE " -l${lib}")
  endforeach()
  string(STRIP "${KESTROVA_PC_LIBS_PRIVATE}" KESTROVA_PC_LIBS_PRIVATE)
endif()
# Relocatable: the prefix is found from where the file is, so an install moved elsewhere works.
file(RELATIVE_PATH KESTROVA_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrova.pc.in ${PROJECT_BINARY_DIR}/kestrova.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kestrova.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

# `cmake --build BUILD --target uninstall` removes exactly the files the last install of this build
# folder wrote (its install_manifest.txt), and then the folders of ours that it left empty.
if(NOT TARGET uninstall)
  add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
    COMMENT "Removing the files listed in install_manifest.txt"
    VERBATIM)
endif()
