# SPDX-License-Identifier: MIT
# 64-bit POWER, little-endian, with FMA instructions.
set(BALLDROP_CROSS_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(BALLDROP_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
