# Run after a test program is built: lists its tests and writes a CTest file that runs each suite as one process
# (a process start costs more than most tests, so one process per test would spend most of the run starting up).
# Inputs: TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_PREFIX, CTEST_FILE.
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    OUTPUT_VARIABLE _listing
    ERROR_QUIET
    RESULT_VARIABLE _result
    TIMEOUT 60)
if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${_result})")
endif()
string(REPLACE "\n" ";" _lines "${_listing}")
set(_content "")
foreach(_line IN LISTS _lines)
    # Suite lines start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); tests are indented.
    if(_line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
        set(_suite "${CMAKE_MATCH_1}")
        if(_suite MATCHES "^DISABLED_")
            continue()
        endif()
        set(_name "${TEST_PREFIX}${_suite}")
        # A suite named Desktop... runs on an off-screen desktop of 1920 x 1080 (the default one is smaller than
        # the main window's least size).
        set(_platform "offscreen")
        if(_suite MATCHES "^Desktop")
            set(_platform "offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/support/desktop-screen.json")
        endif()
        string(APPEND _content
            "add_test([=[${_name}]=] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
            "set_tests_properties([=[${_name}]=] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==] "
            "ENVIRONMENT [==[QT_QPA_PLATFORM=${_platform}]==])\n")
    endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${_content}")
