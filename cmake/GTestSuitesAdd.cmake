# Runs inside ctest (a directory's TEST_INCLUDE_FILES): lists the test program's suites and adds
# one test per suite. Set by the including file: gtest_suites_settings (that file itself), whose
# change lists the suites again, gtest_suites_program, gtest_suites_list_file,
# gtest_suites_working_dir, gtest_suites_timeout, gtest_suites_properties, gtest_suites_costs.

if(NOT EXISTS "${gtest_suites_program}")
  get_filename_component(missing "${gtest_suites_program}" NAME)
  add_test(${missing}_NOT_BUILT ${missing}_NOT_BUILT)
  return()
endif()

if(NOT EXISTS "${gtest_suites_list_file}"
   OR NOT "${gtest_suites_list_file}" IS_NEWER_THAN "${gtest_suites_program}"
   OR NOT "${gtest_suites_list_file}" IS_NEWER_THAN "${gtest_suites_settings}"
   OR NOT "${gtest_suites_list_file}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(
    COMMAND "${gtest_suites_program}" --gtest_list_tests
    WORKING_DIRECTORY "${gtest_suites_working_dir}"
    TIMEOUT ${gtest_suites_timeout}
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${gtest_suites_program} failed (${result}):\n${listing}")
  endif()

  # A suite's line starts in the first column and ends in '.', optionally followed by a
  # "# TypeParam = ..." comment; its tests' lines are indented. Suite names contain no ';'.
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(script "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "${gtest_suites_program} lists no tests:\n${listing}")
  endif()

  foreach(suite IN LISTS suites)
    # A run that selects no test must not pass; a run whose tests were all skipped is
    # reported as skipped, and one with a failure as failed (its summary lists it after
    # the skipped ones, so the end of the output is not reached by the skip pattern).
    string(APPEND script
      "add_test([==[${suite}]==] [==[${gtest_suites_program}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES\n"
      "  WORKING_DIRECTORY [==[${gtest_suites_working_dir}]==]\n"
      "  FAIL_REGULAR_EXPRESSION [==[\\[==========\\] Running 0 tests]==]\n"
      "  SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]+\n)+$]==])\n")
    if(gtest_suites_properties)
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES ${gtest_suites_properties})\n")
    endif()
  endforeach()

  set(costs "${gtest_suites_costs}")
  while(costs)
    list(POP_FRONT costs suite cost)
    list(FIND suites "${suite}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${gtest_suites_program} has no test suite ${suite} to give a cost")
    endif()
    string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES COST ${cost})\n")
  endwhile()
  file(WRITE "${gtest_suites_list_file}" "${script}")
endif()
include("${gtest_suites_list_file}")
