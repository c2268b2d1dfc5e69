# SPDX-License-Identifier: MIT
# IBM Z, 64-bit and big-endian, with FMA instructions.
set(BALLDROP_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(BALLDROP_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
