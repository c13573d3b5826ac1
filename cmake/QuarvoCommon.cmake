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
    target_compile_options(quarvo_common INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local)
    if(QUARVO_WERROR)
        target_compile_options(quarvo_common INTERFACE -Werror)
    endif()
elseif(MSVC)
    target_compile_options(quarvo_common INTERFACE /W4 /permissive- /utf-8)
    if(QUARVO_WERROR)
        target_compile_options(quarvo_common INTERFACE /WX)
    endif()
endif()

# Adds a QtTest executable as a CTest test. GUI and state tests run offscreen.
function(quarvo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quarvo_common Qt6::Test ${ARG_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
        TIMEOUT 300)
endfunction()
