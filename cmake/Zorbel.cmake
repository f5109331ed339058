# Helpers shared by the folders' CMake files.

# zorbel_add_test(<name> SOURCES <files...> LIBS <targets...>)
# A GoogleTest program registered with ctest; every test runs in a fresh registry root and
# temporary folder (see tests/support/test_main.cpp).
function(zorbel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zorbel_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "ZORBEL_AUDIO_OUTPUT=none")
endfunction()

# zorbel_component_link_options(<shared library> <version script>)
# A component library exports only what its version script names, and every symbol it uses must
# be resolved when it is linked. Built with clang's sanitizer or fuzzer instrumentation, a shared
# library leaves the runtime's symbols to the program that loads it, so that check is left out.
function(zorbel_component_link_options target script)
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  if(NOT ((ZORBEL_SANITIZE OR ZORBEL_BUILD_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
