# SPDX-License-Identifier: MIT
# 32-bit x86: without SSE2, doubles would be evaluated on the x87 stack in extended precision.
set(BALLDROP_CROSS_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(BALLDROP_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
