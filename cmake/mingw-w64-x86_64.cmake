# Cross toolchain for the 64-bit Windows module, using Debian's mingw-w64 packages.
# The -posix compilers are required: the default win32 thread model lacks std::thread and friends.
# Everything links statically, so the module and the test host need only Windows system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${_mingw}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_mingw}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_mingw}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${_mingw}-gcc-ar-posix ${_mingw}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${_mingw}-gcc-ranlib-posix ${_mingw}-ranlib REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${_mingw}-objdump REQUIRED)
find_program(CMAKE_STRIP NAMES ${_mingw}-strip REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLLs beside the module: a user copies one file.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Cross-built programs run under Wine; CTest prefixes their test commands with this.
find_program(SMEARTRACE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(SMEARTRACE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SMEARTRACE_WINE})
endif()
