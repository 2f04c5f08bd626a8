# Project-wide build settings and helper functions.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

# KEP_SANITIZE: ON for AddressSanitizer and UndefinedBehaviorSanitizer,
# "thread" for ThreadSanitizer (the two cannot be combined).
option(KEP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (or \"thread\": ThreadSanitizer)" OFF)
option(KEP_WERROR "Treat warnings of the project's own code as errors" OFF)
option(KEP_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(KEP_BUILD_TESTS "Build the tests" ON)
option(KEP_BUILD_BENCH "Build the benchmarks" ON)

# Every shared library and program lands in one folder, so plug-ins are found next to their users.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# ccache: paths below the clone's root are hashed relative to it, so another
# clone of the same commit hits the cache. The plain, sanitizer and fuzzing
# builds share one cache, kept large enough for all three (CCACHE_MAXSIZE).
find_program(KEP_CCACHE ccache)
if(KEP_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_launcher ${CMAKE_BINARY_DIR}/ccache-launch.sh)
  file(WRITE ${_launcher}
"#!/bin/sh
export CCACHE_BASEDIR='${CMAKE_SOURCE_DIR}'
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=include_file_ctime,include_file_mtime,time_macros
export CCACHE_MAXSIZE=\"\${CCACHE_MAXSIZE:-20G}\"
exec '${KEP_CCACHE}' \"$@\"
")
  file(CHMOD ${_launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# Plug-ins are opened by dlopen calls made inside ACE; glibc honours the
# program's search path there only when it is a DT_RPATH.
add_link_options(-Wl,--disable-new-dtags)

# Debug info and __FILE__ must not carry the clone's absolute path.
add_compile_options(
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
  -ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/)

if(KEP_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(KEP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# kep_sanitizer_regex_sources(file ...): with the sanitizers, GCC 12 warns
# -Wmaybe-uninitialized inside libstdc++'s std::regex (the std::function of
# its automaton states), a known false positive. Silences that one warning
# for the named sources of the calling folder, in the sanitizer build only.
function(kep_sanitizer_regex_sources)
  if(KEP_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-maybe-uninitialized)
  endif()
endfunction()

if(KEP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KEP_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PostgreSQL REQUIRED)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(ACE REQUIRED IMPORTED_TARGET ACE)

if(KEP_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(KEP_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# Warnings for the project's own targets.
function(kep_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KEP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kep_add_library(name SHARED|MODULE|STATIC SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE dir ...])
function(kep_add_library name kind)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  kep_warnings(${name})
  if(A_INCLUDE)
    target_include_directories(${name} PUBLIC ${A_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
  # Plug-ins are loaded by name: no "lib" prefix trickery, keep CMake's default.
endfunction()

# kep_add_test(name SOURCES ... [LIBS ...] [SERIAL] [TIMEOUT s])
# One GoogleTest program; each test case becomes a CTest test.
function(kep_add_test name)
  if(NOT KEP_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_executable(${name} ${A_SOURCES})
  kep_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} kep_testsupport GTest::gmock GTest::gtest_main)
  set(props TIMEOUT ${A_TIMEOUT})
  if(A_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# kep_add_fuzzer(name SOURCES ... [LIBS ...] CORPUS dir)
# The g++ build gets <name>_replay, run by CTest over the corpus (seeds and
# every crash ever found); the clang build (KEP_FUZZ) gets the libFuzzer program.
set(KEP_FUZZERS "" CACHE INTERNAL "")
function(kep_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(KEP_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(KEP_FUZZERS "${KEP_FUZZERS};${name}=${A_CORPUS}" CACHE INTERNAL "")
    if(NOT TARGET kep_fuzzers)
      add_custom_target(kep_fuzzers)
    endif()
    add_dependencies(kep_fuzzers ${name})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt "${name} ${A_CORPUS}\n")
  elseif(KEP_BUILD_TESTS)
    add_executable(${name}_replay ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    kep_warnings(${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${A_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${A_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# kep_add_bench(name SOURCES ... [LIBS ...]): built with the project, run by scripts/bench.sh.
function(kep_add_bench name)
  if(NOT KEP_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  kep_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

if(KEP_FUZZ)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
endif()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order.
function(kep_add_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# kep_glob_library(name SHARED|MODULE [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library made of every .cpp below src/ (recursively), with include/ as its
# public include folder. Several owners can add files without touching this.
function(kep_glob_library name kind)
  cmake_parse_arguments(A "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  if(NOT srcs)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "// no sources yet\n")
    set(srcs ${empty})
  endif()
  kep_add_library(${name} ${kind} SOURCES ${srcs}
    INCLUDE ${CMAKE_CURRENT_SOURCE_DIR}/include
    PUBLIC_LIBS ${A_PUBLIC_LIBS}
    PRIVATE_LIBS ${A_PRIVATE_LIBS})
endfunction()
