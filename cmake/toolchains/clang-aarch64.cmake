# SPDX-License-Identifier: MIT
# 64-bit Arm with clang++, the compiler family of Apple's arm64 machines, which contracts
# a*b + c within an expression by default: on the target tree of Debian's cross g++ (its
# headers, libraries and linker), static, run under qemu-aarch64.
set(BALLDROP_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BALLDROP_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${BALLDROP_CROSS_TRIPLE})
