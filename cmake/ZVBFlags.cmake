# Compiler flags as INTERFACE targets, linked by the project's own targets only.

# zvb_warnings: warnings as errors on the project's own code.
add_library(zvb_warnings INTERFACE)
target_compile_options(zvb_warnings INTERFACE
  -Wall -Wextra -Werror -Wno-unused-parameter -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)

# zvb_dsp_strict: DSP whose results go through floor() or must be bit-identical
# from build to build: no fast-math and no fused multiply-adds. -Wno-psabi: the 32-byte vectors
# of engine/blocks/DoubleQuad.h live in inline code only, so GCC's old-ABI note does not apply.
add_library(zvb_dsp_strict INTERFACE)
target_compile_options(zvb_dsp_strict INTERFACE -fno-fast-math -ffp-contract=off -Wno-psabi)

# Everything shipped is built with hidden visibility; entry points export themselves.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(ZVB_SANITIZE STREQUAL "address")
  # float-cast-overflow is not in GCC's "undefined" group: a host's float turned into an integer
  # out of range is exactly what a plug-in must not do, so it is asked for by name.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                      -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(ZVB_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZVB_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZVB_SANITIZE must be empty, address or thread")
endif()

# zvb_add_folder_tests(LIBS <targets...> [HELPERS <files...>])
# The one way to register tests: one GoogleTest program per *Test.cpp of the calling folder,
# registered as one CTest test named <folder>_<File>, the folder being the path below tests/
# with "/" as "_" (tests/engine/blocks/VXDelayTest.cpp is engine_blocks_VXDelayTest). The
# helpers (fixtures, test doubles) are compiled into every program; zvb_test_support is
# linked into all. Files ending in ThreadingTest.cpp test concurrent code and carry the
# label "threading", which also runs them under ThreadSanitizer.
function(zvb_add_folder_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;HELPERS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zvb_add_folder_tests: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" prefix "${folder}")
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  foreach(source IN LISTS sources)
    get_filename_component(file "${source}" NAME_WE)
    set(name "${prefix}_${file}")
    add_executable(${name} "${source}" ${ARG_HELPERS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zvb_test_support zvb_warnings GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    set(labels "")
    if(file MATCHES "ThreadingTest$")
      set(labels threading)
    endif()
    set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" LABELS "${labels}")
  endforeach()
endfunction()

# zvb_add_subdirectories(): adds every subfolder of the calling folder that has a
# CMakeLists.txt, in name order. A subfolder with C++ sources but no CMakeLists.txt fails
# the configure rather than dropping its program or tests unseen; script-only folders
# (tools/fuzz) are left alone.
macro(zvb_add_subdirectories)
  file(GLOB _zvb_subdirs LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _zvb_subdirs)
  foreach(_zvb_dir IN LISTS _zvb_subdirs)
    set(_zvb_path "${CMAKE_CURRENT_SOURCE_DIR}/${_zvb_dir}")
    if(NOT IS_DIRECTORY "${_zvb_path}")
      continue()
    endif()
    if(EXISTS "${_zvb_path}/CMakeLists.txt")
      add_subdirectory(${_zvb_dir})
    else()
      file(GLOB_RECURSE _zvb_sources "${_zvb_path}/*.cpp" "${_zvb_path}/*.h")
      if(_zvb_sources)
        message(FATAL_ERROR "${_zvb_path} holds C++ sources but no CMakeLists.txt")
      endif()
    endif()
  endforeach()
endmacro()

# zvb_add_fuzz_target(<name> SOURCES <files...> LIBS <targets...>)
# The fuzz target zvb_fuzz_<name>: with ZVB_FUZZ a libFuzzer program (tools/fuzz/run.sh finds
# and runs it); otherwise a replay program over the inputs named on its command line, which a
# folder test runs over the committed corpus.
function(zvb_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zvb_add_fuzz_target: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(ZVB_FUZZ)
    add_executable(zvb_fuzz_${name} ${ARG_SOURCES})
    target_link_options(zvb_fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(zvb_fuzz_${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/ZVBLibrary/fuzz/ZVBFuzzReplay.cpp)
  endif()
  target_link_libraries(zvb_fuzz_${name} PRIVATE ${ARG_LIBS} zvb_warnings)
endfunction()
