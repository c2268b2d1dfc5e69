# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the tools that run a balldrop program in a folder of their own. Their
# COMMAND is [LAUNCHER...] PROGRAM: an emulator such as qemu-aarch64 or wine may stand
# before the program, which is the last word.
#   program_command NAME WORD...
# sets the array NAME to the words, the program made absolute where it is a path (it has
# a slash), so that the command runs the same from any folder. No other word is touched:
# a launcher's argument that happens to name a file stays as it was given.
program_command() {
  local -n command_words=$1
  shift
  command_words=("$@")
  local last=$((${#command_words[@]} - 1))
  if [[ ${command_words[last]} == */* ]]; then
    command_words[last]=$(realpath -- "${command_words[last]}")
  fi
}
