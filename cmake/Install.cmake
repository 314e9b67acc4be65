# What `cmake --install` puts under the prefix: the subsystem libraries and their public headers,
# kvs and the packed skins (installed by skins/), the CMake package (Kestrova::kestrova) and
# kestrova.pc for pkg-config.
include(CMakePackageConfigHelpers)
if(BUILD_SHARED_LIBS)
  set(KESTROVA_CONFIG_SHARED ON)
else()
  set(KESTROVA_CONFIG_SHARED OFF)
endif()

set(KESTROVA_LIBRARIES kestrova_controls kestrova_window kestrova_storage kestrova_ui kestrova_platform kestrova_gfx
  kestrova_core kestrova_backends kestrova_headless_default)
set(KESTROVA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrova)

install(TARGETS kestrova ${KESTROVA_LIBRARIES} EXPORT KestrovaTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The API: include/kestrova and nothing else (the internal headers stay in src/).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kestrova DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT KestrovaTargets NAMESPACE Kestrova:: DESTINATION ${KESTROVA_CMAKE_DIR})

if(TARGET kvs)
  # An installed kvs finds shared libraries of its own prefix wherever the prefix is.
  set_target_properties(kvs PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS kvs RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KestrovaConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KestrovaConfig.cmake
  INSTALL_DESTINATION ${KESTROVA_CMAKE_DIR}
  PATH_VARS KESTROVA_SKIN_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KestrovaConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KestrovaConfig.cmake ${PROJECT_BINARY_DIR}/KestrovaConfigVersion.cmake
  DESTINATION ${KESTROVA_CMAKE_DIR})

# pkg-config: the libraries in link order; a static build also lists what they link privately.
# The platform calls the backend chooser, which comes before it on the line (pkg-config keeps one
# copy of each library), so the linker is told up front to take the chooser from the backends.
set(KESTROVA_PC_LIBS "")
if(NOT BUILD_SHARED_LIBS)
  string(APPEND KESTROVA_PC_LIBS " -Wl,-u,_ZN8Kestrova8Platform25CreateDefaultWindowSystemEv")
endif()
foreach(lib kestrova_controls kestrova_window kestrova_storage kestrova_ui kestrova_backends kestrova_platform kestrova_gfx kestrova_core)
  string(APPEND KESTROVA_PC_LIBS " -l${lib}")
endforeach()
set(KESTROVA_PC_REQUIRES "libpng zlib")
set(KESTROVA_PC_REQUIRES_PRIVATE "freetype2 fontconfig harfbuzz fribidi")
if(KESTROVA_X11)
  string(APPEND KESTROVA_PC_REQUIRES_PRIVATE " x11 xext")
endif()
if(KESTROVA_WAYLAND)
  string(APPEND KESTROVA_PC_REQUIRES_PRIVATE " wayland-client wayland-cursor xkbcommon libdecor-0")
endif()
if(BUILD_SHARED_LIBS)
  set(KESTROVA_PC_STATIC_REQUIRES "")
else()
  # A static library needs its private dependencies on the program's link line as well.
  set(KESTROVA_PC_STATIC_REQUIRES " ${KESTROVA_PC_REQUIRES_PRIVATE}")
  set(KESTROVA_PC_REQUIRES_PRIVATE "")
endif()
# Relocatable: the prefix is found from where the file is, so an install moved elsewhere works.
file(RELATIVE_PATH KESTROVA_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrova.pc.in ${PROJECT_BINARY_DIR}/kestrova.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kestrova.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
