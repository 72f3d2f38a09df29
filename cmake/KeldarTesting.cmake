# SPDX-License-Identifier: GPL-3.0-or-later
# One helper per test kind, so every test file registers the same way. Every test has a label:
# "quick" for the tests a developer runs after each change (ctest -L quick), "package" for the
# checks of the installed tree and the Debian package, "modem" for the test through a real modem,
# "browser" for the web page in a headless browser.
find_package(GTest REQUIRED)
include(GoogleTest)

# keldar_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
function(keldar_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS quick ENVIRONMENT "KELDAR_SAMPLES=${PROJECT_SOURCE_DIR}/samples")
endfunction()

# keldar_add_qtest(<name> SOURCES <files...> LIBS <targets...>): a Qt Test program run offscreen.
function(keldar_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    # An empty configuration folder, so the developer's own ~/.config/keldar/conf.ini stays out.
    set_tests_properties(${name} PROPERTIES LABELS quick
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELDAR_SAMPLES=${PROJECT_SOURCE_DIR}/samples;KELDAR_BIN=${CMAKE_BINARY_DIR}/bin;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/tests/no-user-config")
endfunction()
