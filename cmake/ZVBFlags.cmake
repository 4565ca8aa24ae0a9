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

# zvb_add_folder_tests(PREFIX <prefix> LIBS <targets...> [HELPERS <files...>])
# One test program per *Test.cpp of the calling folder, named <prefix> + the file's name;
# the helpers (fixtures, test doubles) are compiled into every one. Files ending in
# ThreadingTest.cpp test concurrent code and carry the label "threading".
function(zvb_add_folder_tests)
  cmake_parse_arguments(ARG "" "PREFIX" "LIBS;HELPERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME_WE)
    set(labels "")
    if(name MATCHES "ThreadingTest$")
      set(labels threading)
    endif()
    zvb_add_test(${ARG_PREFIX}${name} SOURCES "${source}" ${ARG_HELPERS} LIBS ${ARG_LIBS} LABELS ${labels})
  endforeach()
endfunction()

# zvb_add_subdirectories(): adds every subfolder of the calling folder that has a
# CMakeLists.txt, in name order.
macro(zvb_add_subdirectories)
  file(GLOB _zvb_subdirs LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _zvb_subdirs)
  foreach(_zvb_dir IN LISTS _zvb_subdirs)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${_zvb_dir}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_zvb_dir}/CMakeLists.txt")
      add_subdirectory(${_zvb_dir})
    endif()
  endforeach()
endmacro()
