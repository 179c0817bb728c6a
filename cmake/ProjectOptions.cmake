# Warnings and sanitizers travel on one interface target that every project
# target links privately, so nothing leaks into global flags.
option(TILVANE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
set(TILVANE_SANITIZER "" CACHE STRING "Sanitizers to build with: '', 'address,undefined' or 'thread'")

add_library(tilvane_options INTERFACE)
add_library(tilvane::options ALIAS tilvane_options)

target_compile_options(tilvane_options INTERFACE -Wall -Wextra -Wpedantic)
if(TILVANE_WARNINGS_AS_ERRORS)
    target_compile_options(tilvane_options INTERFACE -Werror)
endif()

if(TILVANE_SANITIZER)
    target_compile_options(tilvane_options INTERFACE
        -fsanitize=${TILVANE_SANITIZER} -fno-omit-frame-pointer -g)
    target_link_options(tilvane_options INTERFACE -fsanitize=${TILVANE_SANITIZER})
    if(TILVANE_SANITIZER MATCHES "undefined")
        target_compile_options(tilvane_options INTERFACE -fno-sanitize-recover=undefined)
    endif()
endif()

# Registers one GoogleTest executable with ctest; LABELS lets a run pick a
# subset. The headless platform, Qt's runtime folder and the sanitizers'
# options come from the test presets. The cases are listed when ctest starts,
# not after the build, so that the listing sees them too: a Qt test makes its
# QApplication before it lists its cases.
function(tilvane_add_test name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock tilvane::options)
    if(ARG_QT)
        # The test presets point XDG_RUNTIME_DIR here; Qt insists that the
        # runtime folder is private to its owner.
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
        file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endif()
    # The cases' own names say what they hold; the printed values would only add noise.
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120)
endfunction()

# Links a library although nothing calls it by name (Debian links --as-needed).
set(CMAKE_LINK_LIBRARY_USING_NO_AS_NEEDED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_NO_AS_NEEDED_SUPPORTED TRUE)
