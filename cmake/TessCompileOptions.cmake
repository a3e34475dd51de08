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
    add_compile_options(-fsanitize=${_tess_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_tess_san})
endif()

if(TESS_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TESS_FUZZ needs clang (libFuzzer)")
    endif()
    # Coverage instrumentation for the libraries; the fuzz targets link the fuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
