# Compiler settings shared by every target.
#
# The engine's arithmetic is defined operation by operation in 32-bit floats, and saved projects
# must render bit for bit the same on every build. Two compiler liberties would break that:
#  - contracting a*b+c into a fused multiply-add rounds once instead of twice (-ffp-contract=off);
#  - -ffast-math reorders sums, flushes denormals and assumes no NaN/inf. Never enable it.
# x86-64 always uses SSE for float arithmetic, so there is no x87 excess precision to worry about.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

# WebAssembly: 128-bit vector instructions on, and C++ exceptions enabled in every object (the
# engine reports memory exhaustion by throwing, and the playground's entry turns that into a
# message; code built without them would skip destructors while the exception passes). No
# threads: the engine then renders on the calling thread. Debian's emscripten has an older C++
# library; web/wasm/libcxx_compat.h supplies what it lacks.
if(EMSCRIPTEN)
  add_compile_options(-msimd128 -fexceptions "SHELL:-include ${PROJECT_SOURCE_DIR}/web/wasm/libcxx_compat.h")
  add_link_options(-fexceptions)
endif()

# The presets the test command builds turn warnings into errors, so a new warning fails the test
# run instead of scrolling past; a plain configure keeps them warnings for other compilers.
option(SMEARTRACE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(SMEARTRACE_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

option(SMEARTRACE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SMEARTRACE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer cannot be combined with AddressSanitizer; its own build (the tsan preset) runs
# the tests that render on several threads at once.
option(SMEARTRACE_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(SMEARTRACE_SANITIZE_THREAD)
  if(SMEARTRACE_SANITIZE)
    message(FATAL_ERROR "SMEARTRACE_SANITIZE and SMEARTRACE_SANITIZE_THREAD cannot be used together")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The fuzz build instruments every library for libFuzzer's coverage and checks it with
# AddressSanitizer and UndefinedBehaviorSanitizer; only the fuzz targets link libFuzzer's main.
if(SMEARTRACE_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
