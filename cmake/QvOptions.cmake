# Build-wide switches: compiler cache, warnings and sanitizers.

option(QV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

find_program(QV_CCACHE ccache)
# The compiler cache as the own launchers (cmake/qv-*) take it: "-" for none.
set(QV_CCACHE_ARGUMENT -)
if(QV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
  set(QV_CCACHE_ARGUMENT ${QV_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# libFuzzer targets under fuzz/ (clang only): every library is built with the
# fuzzer's coverage instrumentation, the targets link its driver.
option(QV_FUZZ "Build the libFuzzer targets" OFF)
if(QV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # A sanitized program holds over a million pointers the loader would have
  # to relocate at every start as a position-independent executable; the
  # tools the suite starts hundreds of times (qvmidi, omrdev) spent most of
  # each start there. Release programs stay position-independent.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# A benchmark built with the sanitizers times the sanitizers: benchmarks are
# programs, run by hand, where the build is not sanitized. In a sanitized
# build (the test suite's, CI's) their sources are only compiled, all in one
# unit (qv_add_benchmark), so that a benchmark that no longer builds still
# fails there without some twenty more programs to compile and link.
if(QV_SANITIZE)
  set(qv_benchmark_programs_default OFF)
else()
  set(qv_benchmark_programs_default ON)
endif()
option(QV_BENCHMARK_PROGRAMS "Build the benchmarks as programs (else only compile them, as a check)"
       ${qv_benchmark_programs_default})

# The sanitized programs are large and nearly thirty of them link against the
# whole score library; lld links them several times faster than GNU ld.
option(QV_USE_LLD "Link with lld where the compiler can use it" ON)
if(QV_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
  if(QV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Unity builds: compile every library header in a unit of its own as well
# (cmake/QvHelpers.cmake, qv_check_headers_alone).
option(QV_CHECK_HEADERS_ALONE "In a unity build, compile each library header alone too" ON)
# Unity builds: have clang check every library batch and fuzz target source
# too (cmake/QvHelpers.cmake, qv_add_clang_check).
option(QV_CHECK_WITH_CLANG "In a unity build, check the libraries and fuzz targets with clang too" ON)

# Unity builds are asked for as CMake's own (CMAKE_UNITY_BUILD, with
# CMAKE_UNITY_BUILD_BATCH_SIZE files a unit), but the program's targets are
# batched by cmake/QvHelpers.cmake (qv_unity_batches) so that the compiler
# cache serves clones in other folders; CMake's batching stays off. The few
# small tools and fuzz targets are compiled file by file.
set(QV_UNITY_BUILD 0)
if(CMAKE_UNITY_BUILD)
  set(QV_UNITY_BUILD 8)
  if(CMAKE_UNITY_BUILD_BATCH_SIZE)
    set(QV_UNITY_BUILD ${CMAKE_UNITY_BUILD_BATCH_SIZE})
  endif()
  set(CMAKE_UNITY_BUILD OFF)
endif()
