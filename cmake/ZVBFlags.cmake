# Compiler flags as INTERFACE targets, linked by the project's own targets only.

# zvb_warnings: warnings as errors on the project's own code.
add_library(zvb_warnings INTERFACE)
target_compile_options(zvb_warnings INTERFACE
  -Wall -Wextra -Werror -Wno-unused-parameter)

# zvb_dsp_strict: DSP whose results go through floor() or must be bit-identical
# from build to build: no fast-math and no fused multiply-adds.
add_library(zvb_dsp_strict INTERFACE)
target_compile_options(zvb_dsp_strict INTERFACE -fno-fast-math -ffp-contract=off)

# Everything shipped is built with hidden visibility; entry points export themselves.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(ZVB_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(ZVB_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZVB_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZVB_SANITIZE must be empty, address or thread")
endif()

# zvb_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable registered as one CTest test. Tests labelled
# "threading" also run in the ThreadSanitizer build.
function(zvb_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zvb_warnings GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    LABELS "${ARG_LABELS}")
endfunction()
