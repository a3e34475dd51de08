# Warnings and sanitizers shared by every target of the project.
add_library(tess_options INTERFACE)
target_compile_options(tess_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(tess_options INTERFACE -Wshadow=local)
endif()
if(TESS_WERROR)
    target_compile_options(tess_options INTERFACE -Werror)
endif()
target_include_directories(tess_options INTERFACE ${PROJECT_SOURCE_DIR})

if(TESS_SANITIZE)
    list(JOIN TESS_SANITIZE "," _tess_san)
    # Frame pointers and no sibling calls keep the stacks that the sanitizers report whole.
    add_compile_options(-fsanitize=${_tess_san} -fno-omit-frame-pointer -fno-optimize-sibling-calls
        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_tess_san})
endif()

if(TESS_FUZZ OR TESS_FUZZ_COVERAGE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TESS_FUZZ and TESS_FUZZ_COVERAGE need clang (libFuzzer)")
    endif()
endif()
if(TESS_FUZZ_COVERAGE)
    # Coverage counters in every library, which the fuzzer needs to find new paths; they slow
    # every test and tool of the build, so only a build made for fuzzing has them.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
