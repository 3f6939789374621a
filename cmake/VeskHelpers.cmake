# Build helpers shared by every folder. Sources are picked up by globbing, so a
# new file needs no edit of a CMakeLists.txt.

set(VESK_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(VESK_FUZZ)
  # Every library, test and tool carries libFuzzer's coverage counters and the
  # sanitizers: a harness only steers by the branches it can see, and a fault
  # deep inside a reader is only caught where ASan and UBSan were compiled in.
  # The harnesses themselves add -fsanitize=fuzzer, which brings libFuzzer's
  # main(); everything else links without it.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=fuzzer-no-link,address,undefined)
elseif(VESK_SANITIZE)
  # GCC's "undefined" leaves out float-cast-overflow (a double converted past
  # an integer's range), which clang's includes: named here, so a typed
  # number too large for its field stops the tests on either compiler.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# vesk_batch_sources(<target>): in the check build (VESK_LIGHT_TEST_CODE) the
# target's sources are compiled eight to a unit: most of a test source's
# compile time is spent on the same Qt and GoogleTest headers. The libraries
# are batched too: they are most of that build's compile time, and about two
# thirds of a library source's goes to parsing the same Qt and project
# headers. The sources of a batch share one file scope (anonymous namespaces
# included), so a source's own helpers need names of their own in its test
# program or library, not only to compile: a call could otherwise quietly bind
# to a better-matching helper of another source in the batch. Shared helpers
# belong in a header (tests/support, or the library's own). A source that
# includes a system header defining bare-word macros (X11's None, Bool,
# Status) is kept out of the batches (SKIP_UNITY_BUILD_INCLUSION), and a macro
# a source defines for itself is #undef'd at its end. The ordinary builds
# still compile each source on its own, so every source includes what it
# uses. (The tools are not batched: each gallery and screenshot source
# registers itself under the same file-local names.) GCC warns of classes
# with members in anonymous namespaces once their source is included by
# another file: true of every batch, and no fault.
function(vesk_batch_sources target)
  if(VESK_LIGHT_TEST_CODE)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# vesk_light_code(<target>): with VESK_LIGHT_TEST_CODE, the target's own
# sources are compiled without optimisation and with line tables only. Meant
# for the sanitized check build: test, tool, benchmark and seed-replay programs
# are thin drivers of the libraries, which keep the build type's flags, and
# optimising their sources cost more than half of that build's compile time.
#
# They are also linked as fixed-address programs: a position-independent
# program of this size has over two million relocations to apply at every
# start, about a third of each test process's start-up.
function(vesk_light_code target)
  if(VESK_LIGHT_TEST_CODE)
    target_compile_options(${target} PRIVATE -O0 -g1)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

find_program(VESK_MOLD mold)
if(VESK_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

find_program(VESK_CCACHE ccache)
if(VESK_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VESK_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${VESK_CCACHE})
endif()

# vesk_library(<folder> [DEPS targets...])
#   One static library vesk_<folder> from src/<folder>/*.cpp.
function(vesk_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  # Sub-folders (src/platform/ui, src/platform/barcode, ...) belong to their
  # folder's library.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp"
       "${CMAKE_SOURCE_DIR}/src/${folder}/*.h")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  # src/<folder>/modules/: modules the program loads when it first needs
  # them, built on their own (see src/platform/CMakeLists.txt).
  list(FILTER sources EXCLUDE REGEX "/modules/")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    # A folder with no code yet still takes part in the layering.
    add_library(vesk_${folder} INTERFACE)
    target_include_directories(vesk_${folder} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(vesk_${folder} INTERFACE ${ARG_DEPS})
  else()
    add_library(vesk_${folder} STATIC ${sources})
    target_include_directories(vesk_${folder} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_compile_options(vesk_${folder} PRIVATE ${VESK_WARNINGS})
    target_link_libraries(vesk_${folder} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    vesk_batch_sources(vesk_${folder})
  endif()
  set_property(GLOBAL APPEND PROPERTY VESK_LIBRARIES vesk_${folder})
endfunction()

# All libraries built so far, for tools, tests, fuzzers and benchmarks.
function(vesk_all_libraries out)
  get_property(libs GLOBAL PROPERTY VESK_LIBRARIES)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# vesk_link_all(<target>): links every library built so far, the static ones
# whole: serial classes register themselves from their own object files, and
# a class that is only ever created from a file is named by no code, so the
# linker would otherwise drop it and loading would fail with "unknown class".
function(vesk_link_all target)
  vesk_all_libraries(libs)
  set(whole)
  foreach(lib IN LISTS libs)
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND whole "$<TARGET_FILE:${lib}>")
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${libs})
  # The scanner backends, loaded later, must find the program's own
  # pthread_setcanceltype (src/platform/scanner/ReaderThreads.cpp).
  target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol=pthread_setcanceltype")
  if(whole)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${whole} "LINKER:--no-whole-archive")
  endif()
endfunction()

# How long a test suite may run before CTest stops it as hung, in seconds.
# Measured on the -O1 build without sanitizers, on a busy machine: nearly
# every suite takes under 15 s (most under 5 s); the check build with the
# sanitizers runs three to five times slower, on two cores. The suites
# listed below measurably need longer: the barcode drawings (20 s, 110 s at
# worst under load), the printer-driver extensions (12 s, 75 s) and the
# code-part gallery, which renders every kind in a process of its own (50 s),
# the property-limits scenarios, which type eight values into every
# number field of every sheet (10 to 17 s each, 160 s under the sanitizers
# on a busy machine), and the command sweep, which gives every command of
# the menus and bars in each editing state and again with every other
# editor open and every gesture held (about 3 minutes here, 16 under the
# sanitizers, in eight runs of their own: a quarter of the commands each,
# in the editing states or with the editors and gestures), the number-field
# sweep, in four suites that each find every number field and type into a
# quarter of them (about 2 minutes each here, four at once), the sweep of
# the data window's column and row commands through the layout's changes
# and both windows' histories (30 to 50 s for each command here, four at
# once; eight suites), the exit sweep,
# which takes every way out of the program
# from each of those states (under 15 s here, but each way out that ends
# the program starts a layout anew), and the session tests, which start
# the program under a display and a session manager of their own (about
# 90 s here).
#
# A listed suite also gets its limit as its CTest cost, so that it starts
# before the others: a fresh checkout has no timings of earlier runs, and
# CTest would start a long suite listed late (the limits scenarios are
# among the last) when the other cores have little left to do, and its run
# would be the tail of the whole test run. The other suites listed here
# take 20 to 45 s under the sanitizers, several times the typical suite,
# and keep the default limit.
set(VESK_SUITE_TIMEOUT 300)
set(VESK_SLOW_SUITES_platform BarcodeDraw=900 DriverExtTest=600)
set(VESK_SLOW_SUITES_codeparts CodePartGallery=900)
set(VESK_SLOW_SUITES_scenarios LimitsOfTexts=600 LimitsOfFigures=600 LimitsOfCodes=600
                               PrintingScenario=300 ExitSweep=600 QuitPastDialogs=600
                               Group0/CommandsInEditingStates=900 Group1/CommandsInEditingStates=900
                               Group2/CommandsInEditingStates=900 Group3/CommandsInEditingStates=900
                               Group0/CommandsWithEditorsOrGestures=900
                               Group1/CommandsWithEditorsOrGestures=900
                               Group2/CommandsWithEditorsOrGestures=900
                               Group3/CommandsWithEditorsOrGestures=900
                               NumberFieldsFound=1200
                               NumberFieldSweep1=900 NumberFieldSweep2=900 NumberFieldSweep3=900
                               NumberFieldSweep4=900 UntouchedOkSweep=900
                               Insert/FrameColumnSweep=900 Delete/FrameColumnSweep=900
                               Rename/FrameColumnSweep=900 TypeChange/FrameColumnSweep=900
                               Paste/FrameColumnSweep=900 Import/FrameColumnSweep=900
                               InsertRow/FrameColumnSweep=900 DeleteRow/FrameColumnSweep=900)
set(VESK_SLOW_SUITES_app PrintVerbTest=300 SessionTest=600)
# Suites that share what a suite before them worked out once:
# <Suite>=setup:<fixture> writes it, <Suite>=<fixture> needs it (CTest runs
# the writer first, also for a needing suite chosen alone). The number-field
# sweep's parts read the fields found from the file VESK_NUMBER_FIELDS names.
# Its finder (NumberFieldsFound, 2 to 5 minutes under the sanitizers) has the
# highest limit, and so cost, of all: five long suites wait for it, and it
# must not start late in the run.
set(VESK_SUITE_FIXTURES_scenarios NumberFieldsFound=setup:number_fields
    NumberFieldSweep1=number_fields NumberFieldSweep2=number_fields NumberFieldSweep3=number_fields
    NumberFieldSweep4=number_fields UntouchedOkSweep=number_fields)
set(VESK_SUITE_ENVIRONMENT_scenarios "VESK_NUMBER_FIELDS=${CMAKE_BINARY_DIR}/test-cache/number-fields.json")
set(VESK_SLOW_SUITES_view ViewFixture=300)
set(VESK_SLOW_SUITES_document VeskDocFile=300)
# The input-method tests type through a real IBus on a display of their own.
# The ways out of a reading start the program anew for each way; the
# text-field sweep opens a dozen dialogs and types and pastes into each of
# their limited fields.
set(VESK_SLOW_SUITES_ime TextPaneIme=600 Reading/ByTheMenuBar=600 Reading/ByTheCardsFrame=600 TextFieldSweep=600)

# vesk_add_tests(<folder> [MAIN <file>]): one GoogleTest executable from
# tests/<folder>/*.cpp, labelled with the folder's name; its main is
# tests/support/TestMain.cpp (the offscreen platform) unless another is given.
function(vesk_add_tests folder)
  cmake_parse_arguments(ARG "" "MAIN" "" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN "${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(VESK_TEST_ONLY)
    list(FILTER sources INCLUDE REGEX "${VESK_TEST_ONLY}")
  endif()
  if(NOT sources)
    return()
  endif()
  # A test that includes X11's headers keeps their bare-word macros (None,
  # Bool, Status) out of the batches.
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" x11 REGEX "^#include <X11/" LIMIT_COUNT 1)
    if(x11)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  set(exe vesk_${folder}_tests)
  add_executable(${exe} ${sources} "${ARG_MAIN}")
  target_include_directories(${exe} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_compile_options(${exe} PRIVATE ${VESK_WARNINGS})
  vesk_light_code(${exe})
  vesk_batch_sources(${exe})
  vesk_link_all(${exe})
  target_link_libraries(${exe} PRIVATE GTest::gtest GTest::gmock Qt6::Widgets Qt6::Test)
  target_compile_definitions(${exe} PRIVATE
    VESK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VESK_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  vesk_add_test_suites(${exe} ${folder}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${VESK_SUITE_ENVIRONMENT_${folder}}
    ENVIRONMENT_MODIFICATION "VESK_TEST_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-cache"
    TIMEOUT ${VESK_SUITE_TIMEOUT}
    SLOW_SUITES ${VESK_SLOW_SUITES_${folder}}
    SUITE_FIXTURES ${VESK_SUITE_FIXTURES_${folder}})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/VeskTestSuites.cmake)

# Numbers must read and write the same whatever the user's locale: the
# suites that read or write numbers run a second time under a German locale
# (decimal comma, point for thousands), as tests labelled "comma" named
# "comma/<folder>/<Suite>". The locale is made once into VESK_COMMA_LOCALE_DIR
# (scripts/setup makes it there too) by the test "comma/locale", which the
# others need.
set(VESK_COMMA_LOCALE_DIR "${CMAKE_SOURCE_DIR}/build/locale" CACHE PATH
    "Folder of the decimal-comma locale of the tests' second run")

# vesk_add_comma_tests(<folder> [EXCLUDE <Suite>...]): the suites of
# vesk_<folder>_tests once more under the decimal-comma locale, without those
# in EXCLUDE (long suites whose numbers other suites already cover).
function(vesk_add_comma_tests folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  if(NOT TARGET vesk_${folder}_tests)
    return()
  endif()
  if(NOT TEST comma/locale)
    add_test(NAME comma/locale
      COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/comma-locale" "${VESK_COMMA_LOCALE_DIR}")
    set_tests_properties(comma/locale PROPERTIES LABELS comma FIXTURES_SETUP comma_locale TIMEOUT 300)
  endif()
  vesk_add_test_suites(vesk_${folder}_tests comma
    NAME comma/${folder}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=de_DE.UTF-8;LOCPATH=${VESK_COMMA_LOCALE_DIR}"
    ENVIRONMENT_MODIFICATION "VESK_TEST_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-cache"
    TIMEOUT ${VESK_SUITE_TIMEOUT}
    SLOW_SUITES ${VESK_SLOW_SUITES_${folder}}
    EXCLUDE ${ARG_EXCLUDE}
    FIXTURES_REQUIRED comma_locale)
endfunction()
