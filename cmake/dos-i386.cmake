# Cross-compiling the shows as real-mode DOS programs: g++ emits 32-bit code with the prefixes
# that let it run in a 16-bit segment (-m16), for a 386 or later, with no library of its own.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(DOSSHOWS_DOS ON CACHE BOOL "Build the DOS executables" FORCE)

find_program(DOS_CXX NAMES g++ REQUIRED)
set(CMAKE_CXX_COMPILER ${DOS_CXX})
set(CMAKE_CXX_COMPILER_TARGET "")
# No floating point, exceptions, RTTI or unwind tables: the programs use none, and the image
# has no room for their support code.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -mno-80387 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-pic -fno-stack-protector -fdata-sections -ffunction-sections -fno-threadsafe-statics -DMACHINE_DOS")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -no-pie -static -Wl,--build-id=none")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
