# SPDX-License-Identifier: AGPL-3.0-or-later
# One way to make a GoogleTest executable of the test tree, so that every suite gets the same
# entry point, include folders, warnings and ctest arrangement.
#
# kavro_add_test_executable(<name>
#     SOURCES <file>...          test sources; tests/support/TestMain.cpp is added
#     [LINK <lib>...]            what it links besides GoogleTest (default: kavro::client)
#     [LINK_OPTIONS <opt>...]
#     [DEFINITIONS <def>...]
#     [DEPENDS <target>...]      targets to build first (bundles the tests load)
#     [PREFIX <prefix>]          put before every discovered test name, e.g. "ui."
#     [RENDER_DIR]               KAVRO_TEST_RENDER_DIR: renders/ in this folder of the build tree
#     [TIMEOUT <s>]              per discovered test (default 120)
#     [ENVIRONMENT <var=value>...]
#     [NOT_DISCOVERED]           no ctest entries: a script runs it
#     [XVFB_ALL]                 the listing and every test run on a virtual screen of their own
#     [ON_SCREEN <test>]         one ctest entry that runs tests on a virtual screen with
#                                KAVRO_TEST_ON_SCREEN=1 (the on-screen tests skip themselves
#                                without it)
#     [ON_SCREEN_FILTER <glob>]  the tests that entry runs, left out of discovery; without it the
#                                entry runs the whole executable and nothing is discovered
#     [ON_SCREEN_TIMEOUT <s>]    (default: TIMEOUT)
#     [SCREEN <WxHxD>])          the virtual screen (default 1280x1024x24)
#
# The virtual screen is an X server without a window manager, as CI has (xvfb-run); without
# xvfb-run the on-screen entries are left out. A developer's own display is never used.
find_package(GTest REQUIRED)
include(GoogleTest)
find_program(KAVRO_XVFB_RUN xvfb-run)

set(KAVRO_TESTS_DIR "${CMAKE_CURRENT_LIST_DIR}/../tests")
cmake_path(NORMAL_PATH KAVRO_TESTS_DIR)

function(kavro_add_test_executable name)
    cmake_parse_arguments(PARSE_ARGV 1 arg
        "RENDER_DIR;XVFB_ALL;NOT_DISCOVERED"
        "PREFIX;TIMEOUT;ON_SCREEN;ON_SCREEN_FILTER;ON_SCREEN_TIMEOUT;SCREEN"
        "SOURCES;LINK;LINK_OPTIONS;DEFINITIONS;DEPENDS;ENVIRONMENT")

    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kavro_add_test_executable(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT arg_SOURCES)
        message(FATAL_ERROR "kavro_add_test_executable(${name}): no SOURCES")
    endif()
    if(arg_ON_SCREEN_FILTER AND NOT arg_ON_SCREEN)
        message(FATAL_ERROR "kavro_add_test_executable(${name}): ON_SCREEN_FILTER needs ON_SCREEN")
    endif()
    if(NOT DEFINED arg_LINK)
        set(arg_LINK kavro::client)
    endif()
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 120)
    endif()
    if(NOT arg_ON_SCREEN_TIMEOUT)
        set(arg_ON_SCREEN_TIMEOUT ${arg_TIMEOUT})
    endif()
    if(NOT arg_SCREEN)
        set(arg_SCREEN 1280x1024x24)
    endif()

    # Each test process runs with a fresh temporary home (support/TestMain.cpp), so no test
    # reads or writes the developer's own settings or themes.
    add_executable(${name} "${KAVRO_TESTS_DIR}/support/TestMain.cpp" ${arg_SOURCES})
    target_include_directories(${name} PRIVATE "${KAVRO_TESTS_DIR}")
    target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest)
    if(arg_LINK_OPTIONS)
        target_link_options(${name} PRIVATE ${arg_LINK_OPTIONS})
    endif()
    if(arg_DEFINITIONS)
        target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
    endif()
    if(arg_RENDER_DIR)
        # Pictures the tests draw, saved as PNG files to be looked at.
        target_compile_definitions(${name} PRIVATE KAVRO_TEST_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
    endif()
    if(arg_DEPENDS)
        add_dependencies(${name} ${arg_DEPENDS})
    endif()
    get_target_property(sources ${name} SOURCES)
    kavro_own_sources(${sources})

    set(screen "${KAVRO_XVFB_RUN}" -a -s "-screen 0 ${arg_SCREEN}")

    if(arg_XVFB_ALL AND KAVRO_XVFB_RUN)
        # gtest_discover_tests runs both the listing and every test through this prefix.
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${screen}")
    endif()

    if(NOT arg_NOT_DISCOVERED AND (NOT arg_ON_SCREEN OR arg_ON_SCREEN_FILTER))
        set(discover_args)
        if(arg_PREFIX)
            list(APPEND discover_args TEST_PREFIX "${arg_PREFIX}")
        endif()
        if(arg_ON_SCREEN_FILTER)
            list(APPEND discover_args TEST_FILTER "-${arg_ON_SCREEN_FILTER}")
        endif()
        set(properties TIMEOUT ${arg_TIMEOUT})
        if(arg_ENVIRONMENT)
            list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
        endif()
        gtest_discover_tests(${name} ${discover_args}
            DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES ${properties})
    endif()

    if(arg_ON_SCREEN AND KAVRO_XVFB_RUN)
        set(filter)
        if(arg_ON_SCREEN_FILTER)
            set(filter --gtest_filter=${arg_ON_SCREEN_FILTER})
        endif()
        add_test(NAME ${arg_ON_SCREEN}
            COMMAND ${screen} env KAVRO_TEST_ON_SCREEN=1 ${arg_ENVIRONMENT} $<TARGET_FILE:${name}> ${filter})
        set_tests_properties(${arg_ON_SCREEN} PROPERTIES TIMEOUT ${arg_ON_SCREEN_TIMEOUT})
    endif()
endfunction()
