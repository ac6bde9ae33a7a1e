# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour);
# CTest runs the programs through Wine.
#
# With LZ_QT_MINGW_PREFIX naming Qt built for MinGW (scripts/windows-toolchain
# prints it) the whole program builds: Qt's host tools (moc, rcc, uic) come from
# the host's Qt of the same version, and executables link the MinGW runtime as
# DLLs, as Qt's own DLLs do, so one C++ runtime serves the process. Without it
# only the Qt-free platform layer builds (LZ_PLATFORM_ONLY), linked statically
# so that it runs under Wine with no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LZ_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LZ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LZ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LZ_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${LZ_MINGW_TRIPLET}-objdump)

set(LZ_QT_MINGW_PREFIX "" CACHE PATH "Qt 6 built for 64-bit Windows with MinGW-w64")
# try_compile projects see the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LZ_QT_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${LZ_MINGW_TRIPLET})
if(LZ_QT_MINGW_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${LZ_QT_MINGW_PREFIX})
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
else()
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests find Qt's DLLs, its plugins and the MinGW runtime through WINEPATH.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wineprefix)
if(LZ_QT_MINGW_PREFIX)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --path ${LZ_QT_MINGW_PREFIX}/bin
       --qt-plugins ${LZ_QT_MINGW_PREFIX}/plugins)
endif()
