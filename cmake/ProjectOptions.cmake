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

# Registers one GoogleTest executable with ctest. Qt tests get a headless
# platform and a private runtime folder; LABELS lets a run pick a subset.
function(tilvane_add_test name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock tilvane::options)
    set(environment "")
    if(ARG_QT)
        list(APPEND environment "QT_QPA_PLATFORM=offscreen" "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime")
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
        # Qt insists that the runtime folder is private to its owner.
        file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endif()
    list(APPEND environment
        "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp"
        "ASAN_OPTIONS=detect_leaks=1"
        "UBSAN_OPTIONS=print_stacktrace=1 halt_on_error=1")
    # The environment travels as a launcher: gtest_discover_tests flattens a list given
    # as the ENVIRONMENT property, so only its first entry would reach the tests. The
    # launcher also serves the discovery run, which needs the headless platform too.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${environment})
    # The cases' own names say what they hold; the printed values would only add noise.
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120)
endfunction()

# Links a library although nothing calls it by name (Debian links --as-needed).
set(CMAKE_LINK_LIBRARY_USING_NO_AS_NEEDED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_NO_AS_NEEDED_SUPPORTED TRUE)
