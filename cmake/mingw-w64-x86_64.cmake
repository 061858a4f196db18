# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the posix
# thread model, which std::thread needs). The programs are linked statically, so they need no DLL
# beyond those of Windows itself; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The stack of every thread is the program's stack reserve on Windows (MinGW's default 2 MB);
# 8 MB as a Linux thread has. With 2 MB, range 9751890 on all 15 threads here faulted in the fast
# window sieve in 2 of 4 runs under Wine; with 8 MB in none of 9.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--stack,8388608")

# Tests run through Wine (a prefix of the build's own: tests/windows/wine_session.sh).
find_program(VALDRIN_WINE wine)
if(VALDRIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VALDRIN_WINE})
endif()
