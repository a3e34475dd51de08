# One library per layer, made of every source file in its folder, so that adding a
# class is adding its header and source pair.
# EXCLUDE names source files of the folder that belong to a program instead.
function(tess_layer name)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(_excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM _sources ${CMAKE_CURRENT_SOURCE_DIR}/${_excluded})
    endforeach()
    if(_sources)
        add_library(${name} STATIC ${_sources})
        target_link_libraries(${name} PUBLIC tess_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    else()
        # A layer that has no classes yet still links, so that the layers above it can name it.
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE tess_options ${ARG_DEPS})
    endif()
endfunction()

# A program of the game: the given sources on the game's layers, with every object file of core,
# window, sprite and game linked in. A class object is a static whose constructor enters its class
# into the registry (core/Class.h); a plain link of static libraries keeps only the object files
# that something refers to, and would leave out the class object of a class that nothing in the
# program names. host/ links as usual: it holds no class.
function(tess_game_program name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,tess_game>")
    # The lower layers also come through tess_game's own dependencies; whole there too.
    set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE
        "WHOLE_ARCHIVE,tess_core,tess_window,tess_sprite,tess_game")
endfunction()

# One GoogleTest program per test folder; each test case becomes a CTest test.
# Test suites named *OnScreen need a real window: they are left out of the discovered tests and
# run together as one more test, <name>.onscreen (label "display"), under a virtual X server.
function(tess_test_suite name)
    cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT _sources)
        return() # a folder whose tests are still to come
    endif()
    add_executable(${name} ${_sources})
    target_link_libraries(${name} PRIVATE tess_test_support ${ARG_DEPS})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        TEST_FILTER "-*OnScreen.*"
        PROPERTIES LABELS "${ARG_LABELS}"
        DISCOVERY_TIMEOUT 60)
    set(_onscreen)
    foreach(_source IN LISTS _sources)
        file(STRINGS ${_source} _found REGEX "^TEST(_F)?\\([A-Za-z0-9_]*OnScreen,")
        list(APPEND _onscreen ${_found})
    endforeach()
    if(_onscreen)
        add_test(NAME ${name}.onscreen
            COMMAND ${PROJECT_SOURCE_DIR}/tests/support/onscreen.sh
                $<TARGET_FILE:${name}> --gtest_filter=*OnScreen.*
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        # Every run has a private server on a display it chose itself, so runs never meet on one;
        # the lock keeps the on-screen programmes, each a game driven by the pointer, from
        # slowing one another. Their time is the preset's: each test's own bound is the hang
        # watchdog's, which ends it with the stacks of its threads.
        set_tests_properties(${name}.onscreen PROPERTIES
            LABELS "${ARG_LABELS};display" RESOURCE_LOCK xvfb)
    endif()
endfunction()

# A Google Benchmark program built from one source file.
function(tess_benchmark name source)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE tess_options benchmark::benchmark ${ARGN})
endfunction()

# A libFuzzer target, and a test that replays its seed corpus: the files in
# fuzz/corpus/<name>/ and, when the target's CMake code made one, ${CMAKE_BINARY_DIR}/fuzz/corpus/<name>/
# (seeds written at build time by the project's own tools).
function(tess_fuzzer name source)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE tess_options ${ARGN})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(_corpora)
    foreach(_dir ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name} ${CMAKE_BINARY_DIR}/fuzz/corpus/${name})
        if(EXISTS ${_dir} OR _dir MATCHES "^${CMAKE_BINARY_DIR}")
            list(APPEND _corpora ${_dir})
        endif()
    endforeach()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/corpus/${name})
    add_test(NAME fuzz.${name}.corpus COMMAND ${name} -runs=0 ${_corpora})
    # Without the preset's LSAN_OPTIONS: the replay runs as a target started by hand does, on the
    # leak suppressions built into it.
    set_tests_properties(fuzz.${name}.corpus PROPERTIES LABELS fuzz
        ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=unset:")
endfunction()
