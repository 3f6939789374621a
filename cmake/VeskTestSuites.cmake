# vesk_add_test_suites(<exe> <label> ENVIRONMENT <list> ENVIRONMENT_MODIFICATION <list>
#                      TIMEOUT <seconds> SLOW_SUITES <Suite>=<seconds>...
#                      [NAME <prefix>] [EXCLUDE <Suite>...] [FIXTURES_REQUIRED <list>]
#                      [SUITE_FIXTURES <Suite>=[setup:]<fixture>...])
#   Registers one CTest test per GoogleTest suite of <exe>, named
#   "<label>/<Suite>" (or "<prefix>/<Suite>") and labelled <label>, each
#   stopped after TIMEOUT seconds (or its own figure in SLOW_SUITES), so that a
#   suite that hangs fails in minutes rather than holding up the whole run. The
#   suites are listed by the program itself when CTest starts (and again
#   whenever the program is newer than the list), so a new test needs no edit
#   here. A program registered a second time (another environment) takes a
#   NAME of its own; the suites in EXCLUDE are left out of that run. A suite
#   in SUITE_FIXTURES sets up (setup:) or needs the CTest fixture named.
#
# A process per suite rather than per test: under the sanitizers every start of
# a test program costs most of a second (loading and relocating the program,
# registering its globals, the leak check at exit, Qt's and fontconfig's first
# use), which was most of the check build's test time. A failing suite prints
# which of its tests failed; run one test by itself with --gtest_filter.
set(VESK_LIST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/VeskListSuites.cmake")

function(vesk_add_test_suites exe label)
  cmake_parse_arguments(ARG "" "TIMEOUT;NAME"
                        "ENVIRONMENT;ENVIRONMENT_MODIFICATION;SLOW_SUITES;EXCLUDE;FIXTURES_REQUIRED;SUITE_FIXTURES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    message(FATAL_ERROR "vesk_add_test_suites(${exe}): no TIMEOUT")
  endif()
  if(ARG_NAME)
    string(MAKE_C_IDENTIFIER "${ARG_NAME}" tag)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_${tag}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_${tag}_include.cmake")
  else()
    set(ARG_NAME "${label}")
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake")
  endif()
  # The listing script's hash makes the include file change with the script,
  # so that a changed script lists the suites again.
  file(SHA1 "${VESK_LIST_SUITES_SCRIPT}" script_hash)
  file(GENERATE OUTPUT "${include_file}" CONTENT
"# listing script ${script_hash}
set(VESK_SUITES_EXE [==[$<TARGET_FILE:${exe}>]==])
set(VESK_SUITES_FILE [==[${list_file}]==])
set(VESK_SUITES_LABEL [==[${label}]==])
set(VESK_SUITES_NAME [==[${ARG_NAME}]==])
set(VESK_SUITES_EXCLUDE [==[${ARG_EXCLUDE}]==])
set(VESK_SUITES_FIXTURES [==[${ARG_FIXTURES_REQUIRED}]==])
set(VESK_SUITES_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(VESK_SUITES_ENVIRONMENT [==[${ARG_ENVIRONMENT}]==])
set(VESK_SUITES_ENVIRONMENT_MODIFICATION [==[${ARG_ENVIRONMENT_MODIFICATION}]==])
set(VESK_SUITES_TIMEOUT [==[${ARG_TIMEOUT}]==])
set(VESK_SUITES_SLOW [==[${ARG_SLOW_SUITES}]==])
set(VESK_SUITES_OWN_FIXTURES [==[${ARG_SUITE_FIXTURES}]==])
if(NOT EXISTS \"\${VESK_SUITES_EXE}\")
  add_test([==[${ARG_NAME}/NOT_BUILT]==] [==[${exe}_NOT_BUILT]==])
else()
  if(NOT EXISTS \"\${VESK_SUITES_FILE}\"
     OR \"\${VESK_SUITES_EXE}\" IS_NEWER_THAN \"\${VESK_SUITES_FILE}\"
     OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${VESK_SUITES_FILE}\")
    include([==[${VESK_LIST_SUITES_SCRIPT}]==])
  endif()
  include(\"\${VESK_SUITES_FILE}\")
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
