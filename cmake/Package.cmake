# Debian packages, one per install component:
#   libzorbel       the two libraries (runtime)
#   libzorbel-dev   headers, pkg-config files, the CMake package, the .so links (development)
#   python3-zorbel  the Python module (python)
#   zorbel-tools    the programs, their man pages and the demo (tools)
# dpkg-shlibdeps finds the libraries each package links; the packages loaded at run time only
# (GStreamer plugins, a General MIDI soundfont, the OpenAL backends) are named here.
set(CPACK_PACKAGE_NAME zorbel)
set(CPACK_PACKAGE_VENDOR "ZorbelKit")
set(CPACK_PACKAGE_CONTACT "ZorbelKit maintainers <zorbel@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zorbel multimedia toolkit for desktop jukebox applications")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development tools)
if(TARGET zorbel_python)
  list(APPEND CPACK_COMPONENTS_ALL python)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libzorbel-dev depends on libzorbel of the same version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)

set(ZORBEL_RUNTIME_LOADED_PACKAGES
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, timgm6mb-soundfont | fluid-soundfont-gm | musescore-general-soundfont")
set(ZORBEL_RUNTIME_SUGGESTED_PACKAGES "gstreamer1.0-plugins-bad, gstreamer1.0-plugins-ugly, gstreamer1.0-libav")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzorbel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS ${ZORBEL_RUNTIME_LOADED_PACKAGES})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS ${ZORBEL_RUNTIME_SUGGESTED_PACKAGES})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Zorbel toolkit libraries\n libZorbel, the main component library with its C++ host interface, and libBraxtel, the remote-control library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzorbel-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "pkg-config")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Zorbel toolkit development files\n The C++ host headers, pkg-config files (zorbel, braxtel) and the CMake package Zorbel.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zorbel)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# The module is built for one interpreter version: python3 of that minor version.
if(ZORBEL_PYTHON_EXECUTABLE)
  execute_process(COMMAND ${ZORBEL_PYTHON_EXECUTABLE} -c "import sys; print('%d.%d;%d.%d' % (sys.version_info[0], sys.version_info[1], sys.version_info[0], sys.version_info[1] + 1))"
    OUTPUT_VARIABLE ZORBEL_PYTHON_VERSIONS OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(GET ZORBEL_PYTHON_VERSIONS 0 ZORBEL_PYTHON_VERSION)
  list(GET ZORBEL_PYTHON_VERSIONS 1 ZORBEL_PYTHON_NEXT_VERSION)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${ZORBEL_PYTHON_VERSION}), python3 (<< ${ZORBEL_PYTHON_NEXT_VERSION}), ${ZORBEL_RUNTIME_LOADED_PACKAGES}")
endif()
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS ${ZORBEL_RUNTIME_SUGGESTED_PACKAGES})
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Zorbel toolkit Python module\n The zorbel module: every class of the toolkit for Python scripts.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zorbel-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS ${ZORBEL_RUNTIME_LOADED_PACKAGES})
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS ${ZORBEL_RUNTIME_SUGGESTED_PACKAGES})
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "Zorbel toolkit programs\n zorbel-jukebox (the jukebox host), zorbel-register and zorbel-reg, with a demo playlist.")

include(CPack)
