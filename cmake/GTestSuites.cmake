# One ctest entry per test suite of a GoogleTest program (each fixture, each parameterized
# instantiation) instead of one per test: a sanitized test program spends a large part of a
# short test just starting, so a suite shares one start among all of its tests.
#
#   add_gtest_suites(TARGET
#     [LISTING_TIMEOUT seconds]          how long listing the program's tests may take
#     [PROPERTIES name value ...]        test properties every suite's entry gets
#     [COSTS suite cost ...])            a starting estimate of the long suites' times, so that
#                                        ctest -j starts them first on a machine without timings
#
# The suites are listed when ctest starts (the program may not exist at configure time), and
# again whenever the program is rebuilt. `ctest -R Suite` runs one suite; the program itself
# with --gtest_filter='Suite.Test' runs one test.
set(_gtest_suites_script "${CMAKE_CURRENT_LIST_DIR}/GTestSuitesAdd.cmake")

function(add_gtest_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LISTING_TIMEOUT" "PROPERTIES;COSTS")
  if(NOT arg_LISTING_TIMEOUT)
    set(arg_LISTING_TIMEOUT 5)
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(gtest_suites_settings \"\${CMAKE_CURRENT_LIST_FILE}\")
set(gtest_suites_program [==[$<TARGET_FILE:${target}>]==])
set(gtest_suites_list_file [==[${base}_tests.cmake]==])
set(gtest_suites_working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(gtest_suites_timeout [==[${arg_LISTING_TIMEOUT}]==])
set(gtest_suites_properties [==[${arg_PROPERTIES}]==])
set(gtest_suites_costs [==[${arg_COSTS}]==])
include([==[${_gtest_suites_script}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
