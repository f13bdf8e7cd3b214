# What every test runs with: offscreen, the staged install folder, and QtTest's own watchdog (300 s for
# one function or row by default) given ctest's time-out, so that only ctest stops a test: a row with four
# till processes can pass 300 s on a loaded machine, and the watchdog would abort the whole program there.
set(KELVARIN_TEST_TIMEOUT 1800)
math(EXPR _kelvarin_watchdog_ms "${KELVARIN_TEST_TIMEOUT} * 1000")
set(KELVARIN_TEST_ENV
    "QT_QPA_PLATFORM=offscreen;KELVARIN_STAGE_DIR=${KELVARIN_STAGE_DIR};QTEST_FUNCTION_TIMEOUT=${_kelvarin_watchdog_ms}")

# kelvarin_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>] [SHARDS <n>])
# One QtTest executable per class under test, run offscreen with a private home and settings folder.
# With SHARDS n the program is registered as n tests, <name>_<k>of<n>, each running every n-th of its
# test functions (see kelvarinTestArguments in tests/support/TestMain.h): a long program then runs in
# parallel and each part stays well inside the time-out.
function(kelvarin_add_test name)
    cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    target_link_libraries(${name} PRIVATE kelvarin_test_support kelvarin_flags Qt6::Test ${ARG_LIBS})
    # Tests read templates and pictures from the staged install folder.
    add_dependencies(${name} kelvarin_stage)
    # The time-out only stops a test that hangs: the longest take about 100 s on a quiet machine and
    # several times that while it runs many tests and other work at once.
    if(NOT ARG_SHARDS)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "${KELVARIN_TEST_ENV}"
            TIMEOUT ${KELVARIN_TEST_TIMEOUT}
            LABELS "${ARG_LABELS}")
        return()
    endif()
    foreach(k RANGE 1 ${ARG_SHARDS})
        add_test(NAME ${name}_${k}of${ARG_SHARDS} COMMAND ${name})
        set_tests_properties(${name}_${k}of${ARG_SHARDS} PROPERTIES
            ENVIRONMENT "${KELVARIN_TEST_ENV};KELVARIN_TEST_SHARD=${k}/${ARG_SHARDS}"
            TIMEOUT ${KELVARIN_TEST_TIMEOUT}
            LABELS "${ARG_LABELS}")
    endforeach()
endfunction()
