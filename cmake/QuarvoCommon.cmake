# One settings-only target that every Quarvo target links: language level,
# warnings and Qt's strictness macros live here and nowhere else.
add_library(quarvo_common INTERFACE)
target_compile_features(quarvo_common INTERFACE cxx_std_20)
target_compile_definitions(quarvo_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_FOREACH
    QT_DISABLE_DEPRECATED_UP_TO=0x060400
)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(quarvo_common INTERFACE -Wall -Wextra -Wpedantic)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(quarvo_common INTERFACE -Wshadow=local)
    endif()
    if(QUARVO_WERROR)
        target_compile_options(quarvo_common INTERFACE -Werror)
    endif()
elseif(MSVC)
    target_compile_options(quarvo_common INTERFACE /W4 /permissive- /utf-8)
    if(QUARVO_WERROR)
        target_compile_options(quarvo_common INTERFACE /WX)
    endif()
endif()

# A second build with sanitizers catches memory errors and undefined behaviour
# that pass unnoticed in an ordinary run; no recovery, so any report fails.
set(QUARVO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined (GCC or Clang)")
option(QUARVO_FUZZ "Build the libFuzzer targets in fuzz/ (Clang; implies address,undefined)" OFF)
if(QUARVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUARVO_FUZZ needs Clang (libFuzzer): configure with CXX=clang++")
    endif()
    if(NOT QUARVO_SANITIZE)
        set(QUARVO_SANITIZE address,undefined)
    endif()
    target_compile_options(quarvo_common INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(QUARVO_SANITIZE)
    set(quarvo_sanitize_flags -fsanitize=${QUARVO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(quarvo_common INTERFACE ${quarvo_sanitize_flags})
    target_link_options(quarvo_common INTERFACE ${quarvo_sanitize_flags})
endif()

# Adds a QtTest executable as a CTest test. GUI and state tests run offscreen.
function(quarvo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quarvo_common Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    # The layer a test belongs to is its label: `ctest -L state` picks a layer.
    file(RELATIVE_PATH layer "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REGEX REPLACE "/.*" "" layer "${layer}")
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        LABELS "${layer}"
        TIMEOUT 300)
endfunction()
