# Code for one system lives in a `posix/` or `win32/` folder; the other system's folders are left
# out of every library and test.
if(WIN32)
    set(TORLU_OTHER_SYSTEM_FOLDER "/posix/")
else()
    set(TORLU_OTHER_SYSTEM_FOLDER "/win32/")
endif()

# One static library per source folder: every .cpp below it (except main files) is part of it,
# so adding a file never means editing a build list.
function(torlu_library name folder)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "${TORLU_OTHER_SYSTEM_FOLDER}")
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# One test executable per test folder, discovered by CTest.
function(torlu_test name folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    list(FILTER sources EXCLUDE REGEX "${TORLU_OTHER_SYSTEM_FOLDER}")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} torlu_test_support GTest::gtest GTest::gmock GTest::gtest_main)
    torlu_discover_tests(${name})
endfunction()

# CTest entries for every test of a GoogleTest executable. A Windows build lists them when the
# tests run (under Wine), so building needs no Wine.
function(torlu_discover_tests name)
    if(CMAKE_CROSSCOMPILING)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST
            PROPERTIES ENVIRONMENT "TZ=UTC")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "TZ=UTC")
    endif()
endfunction()
