# SPDX-License-Identifier: MIT
# 64-bit Arm, little-endian, with FMA instructions.
set(BALLDROP_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BALLDROP_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
