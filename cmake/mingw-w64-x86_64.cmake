# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, which C++ threads need).
# Used for the static Qt (scripts/build-cross-qt.sh) and for the game (scripts/build-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLMI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLMI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLMI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLMI_MINGW_TRIPLE}-windres)

# Libraries and packages come from the MinGW sysroot and from the prefixes given on the command line
# (the cross Qt); programs that run during the build come from the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TOLMI_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
