# One line per test program:
#   sveltra_add_gtest(NAME source... LIBS lib...)      GoogleTest, each test case registered with CTest
#   sveltra_add_qtest(NAME source... LIBS lib...)      Qt Test on the offscreen platform
#
# No test sets a time limit of its own: a limit set here would overrule the
# one `ctest --timeout` gives (scripts/test, scripts/test-windows), and a
# figure that suits an idle machine fails a busy one.
include(GoogleTest)

function(sveltra_add_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Each test case is a CTest test of its own, so that one program's cases
  # never add up against a single limit. Rows of parameterized tests are
  # named by their name generators; NO_PRETTY_VALUES keeps their printed
  # parameters out of the test names.
  if(CMAKE_CROSSCOMPILING)
    # The cases are listed when ctest runs (through the emulator, wine), not
    # at build time: the build then needs no wine, and the listing runs in the
    # wine prefix the tests run in.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 300 NO_PRETTY_VALUES)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 300 NO_PRETTY_VALUES)
  endif()
endfunction()

function(sveltra_add_qtest name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QPA_FONTDIR=/usr/share/fonts/truetype/dejavu;ASAN_OPTIONS=detect_leaks=0")
endfunction()
