# SPDX-License-Identifier: MIT
# 64-bit RISC-V, with FMA instructions.
set(BALLDROP_CROSS_TRIPLE riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(BALLDROP_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
