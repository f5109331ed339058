# Installation: libraries with sonames, the host headers, programs with their man pages, the
# Python module, the demo data, pkg-config files and the CMake package; then the Debian
# packages made from the install components (cpack -G DEB).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ZORBEL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zorbel)
set(ZORBEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zorbel)

# Libraries: the versioned files and soname links at run time, the plain .so link for building.
install(TARGETS zorbel braxtel EXPORT ZorbelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${ZORBEL_INSTALL_INCLUDEDIR})
set_target_properties(zorbel PROPERTIES EXPORT_NAME Zorbel)
set_target_properties(braxtel PROPERTIES EXPORT_NAME Braxtel)

# The host headers: include/zorbel/ and the frame headers it includes, under <prefix>/include/zorbel.
install(FILES include/zorbel/zorbel.hpp DESTINATION ${ZORBEL_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES frame/com.hpp frame/error.hpp frame/ref.hpp frame/variant.hpp
  DESTINATION ${ZORBEL_INSTALL_INCLUDEDIR}/frame COMPONENT development)

# Programs and their man pages.
set(ZORBEL_INSTALLED_PROGRAMS zorbel-jukebox zorbel-register zorbel-reg)
if(TARGET zorbel-remote-player)
  list(APPEND ZORBEL_INSTALLED_PROGRAMS zorbel-remote-player)
endif()
foreach(program IN LISTS ZORBEL_INSTALLED_PROGRAMS)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
  if(EXISTS ${PROJECT_SOURCE_DIR}/man/${program}.1)
    # Compressed, as Debian keeps its man pages; -n leaves the time stamp out.
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/man/${program}.1 > ${page}
      DEPENDS ${PROJECT_SOURCE_DIR}/man/${program}.1 VERBATIM)
    list(APPEND ZORBEL_MAN_PAGES ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
  else()
    message(WARNING "the installed program ${program} has no man page man/${program}.1")
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${ZORBEL_MAN_PAGES})
install(DIRECTORY ${PROJECT_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zorbel/demo COMPONENT tools)

# The Python module into the interpreter's own site folder (dist-packages on Debian) below the
# install prefix.
if(TARGET zorbel_python)
  if(NOT ZORBEL_PYTHON_INSTALL_DIR)
    # Debian's interpreter names its system scheme (dist-packages); others use their default.
    execute_process(
      COMMAND ${ZORBEL_PYTHON_EXECUTABLE} -c
        "import sysconfig as s; n = s.get_scheme_names(); print(s.get_path('platlib', 'deb_system' if 'deb_system' in n else s.get_default_scheme(), {'platbase': '', 'base': ''}).lstrip('/'))"
      OUTPUT_VARIABLE ZORBEL_PYTHON_INSTALL_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(ZORBEL_PYTHON_INSTALL_DIR ${ZORBEL_PYTHON_INSTALL_DIR} CACHE STRING
    "Folder below the prefix for the Python module")
  install(TARGETS zorbel_python LIBRARY DESTINATION ${ZORBEL_PYTHON_INSTALL_DIR} COMPONENT python)
endif()

# pkg-config files, relocatable: the prefix is found from the file's own folder, so that a
# package unpacked into another root still points at its own headers and libraries.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZORBEL_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH ZORBEL_PC_PREFIX_FROM_PCFILEDIR "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" ZORBEL_PC_PREFIX_FROM_PCFILEDIR "${ZORBEL_PC_PREFIX_FROM_PCFILEDIR}")
  set(ZORBEL_PC_PREFIX "\${pcfiledir}/${ZORBEL_PC_PREFIX_FROM_PCFILEDIR}")
endif()
foreach(library zorbel braxtel)
  configure_file(cmake/package/${library}.pc.in ${PROJECT_BINARY_DIR}/${library}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${library}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endforeach()

# The CMake package: find_package(Zorbel) gives Zorbel::Zorbel and Zorbel::Braxtel.
target_include_directories(zorbel INTERFACE
  $<INSTALL_INTERFACE:${ZORBEL_INSTALL_INCLUDEDIR}>)
target_include_directories(braxtel INTERFACE
  $<INSTALL_INTERFACE:${ZORBEL_INSTALL_INCLUDEDIR}>)
install(EXPORT ZorbelTargets NAMESPACE Zorbel:: DESTINATION ${ZORBEL_INSTALL_CMAKEDIR} COMPONENT development)
configure_package_config_file(cmake/package/ZorbelConfig.cmake.in ${PROJECT_BINARY_DIR}/ZorbelConfig.cmake
  INSTALL_DESTINATION ${ZORBEL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZorbelConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZorbelConfig.cmake ${PROJECT_BINARY_DIR}/ZorbelConfigVersion.cmake
  DESTINATION ${ZORBEL_INSTALL_CMAKEDIR} COMPONENT development)

include(cmake/Package.cmake)
