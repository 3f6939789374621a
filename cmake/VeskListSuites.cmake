# Run by CTest through the include file vesk_add_test_suites() writes: asks a
# test program for its suites and writes one add_test() per suite into
# VESK_SUITES_FILE.
set(saved_platform "$ENV{QT_QPA_PLATFORM}")
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${VESK_SUITES_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${VESK_SUITES_DIR}"
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
  TIMEOUT 120)
set(ENV{QT_QPA_PLATFORM} "${saved_platform}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${VESK_SUITES_EXE} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()

set(script "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REGEX REPLACE "\r?\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line is its name and a full stop, perhaps followed by the type
  # parameter of a typed suite; its tests follow indented.
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    # (CTest reads this without the newer policies: no IN_LIST.)
    list(FIND VESK_SUITES_EXCLUDE "${suite}" excluded)
    if(NOT excluded EQUAL -1)
      continue()
    endif()
    set(name "${VESK_SUITES_NAME}/${suite}")
    set(timeout "${VESK_SUITES_TIMEOUT}")
    set(cost "")
    foreach(slow IN LISTS VESK_SUITES_SLOW)
      if(slow MATCHES "^${suite}=([0-9]+)$")
        set(timeout "${CMAKE_MATCH_1}")
        set(cost " COST ${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set(fixtures "${VESK_SUITES_FIXTURES}")
    set(setup "")
    foreach(own IN LISTS VESK_SUITES_OWN_FIXTURES)
      if(own MATCHES "^${suite}=setup:(.+)$")
        set(setup " FIXTURES_SETUP [==[${CMAKE_MATCH_1}]==]")
      elseif(own MATCHES "^${suite}=(.+)$")
        list(APPEND fixtures "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    string(APPEND script
      "add_test([==[${name}]==] [==[${VESK_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES"
      " LABELS [==[${VESK_SUITES_LABEL}]==]"
      " TIMEOUT ${timeout}${cost}"
      " WORKING_DIRECTORY [==[${VESK_SUITES_DIR}]==]"
      " ENVIRONMENT [==[${VESK_SUITES_ENVIRONMENT}]==]"
      " ENVIRONMENT_MODIFICATION [==[${VESK_SUITES_ENVIRONMENT_MODIFICATION}]==]"
      " FIXTURES_REQUIRED [==[${fixtures}]==]${setup}"
      # A suite none of whose tests ran (each one skipped itself) is shown as
      # skipped, not as passed. The test program says so by its exit code: a
      # suite whose only test failed also prints "0 tests passed".
      " SKIP_RETURN_CODE 77)\n")
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${VESK_SUITES_EXE} lists no test suite")
endif()
file(WRITE "${VESK_SUITES_FILE}" "${script}")
