# SPDX-License-Identifier: MIT
# Shared part of the cross toolchains: Debian's cross g++ for BALLDROP_CROSS_TRIPLE, a
# static program (so that qemu-user runs it with no target libraries installed), and
# qemu-user as the emulator through which CTest runs it. Each architecture's file sets
# the triple, the processor and the qemu binary, then includes this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${BALLDROP_CROSS_TRIPLE}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BALLDROP_QEMU})
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Headers, libraries and packages only from the target's own tree, never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${BALLDROP_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
