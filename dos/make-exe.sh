#!/usr/bin/env bash
# make-exe.sh MAKE_DOS_EXE LINKED.elf OUT.EXE
# Takes the flat load module, the symbols and the disassembly of a linked show, and from them
# makes the checked DOS executable.
set -euo pipefail
tool=$1
elf=$2
exe=$3
objcopy -O binary "$elf" "$elf.bin"
nm "$elf" >"$elf.symbols"
objdump -d -C -M i8086 --no-show-raw-insn "$elf" >"$elf.disassembly"
"$tool" "$elf.bin" "$elf.symbols" "$elf.disassembly" "$exe"
