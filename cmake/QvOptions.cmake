# Build-wide switches: compiler cache, warnings and sanitizers.

option(QV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

find_program(QV_CCACHE ccache)
if(QV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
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
endif()
