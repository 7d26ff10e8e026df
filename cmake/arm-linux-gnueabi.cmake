# The ARM test build: the GoogleTest suite for 32-bit ARM Linux (armel),
# Debian's g++-arm-linux-gnueabi, glibc and libstdc++. Those are ARMv5TE
# code, so its programs run on an ARMv5 core (qemu-arm -cpu arm926); the
# device program itself comes from cmake/armv4t-musl.cmake.
# FIELDMARK_SYSROOT names a folder holding the armel FreeType, libpng, zlib
# and brotli packages unpacked (scripts/device-build.sh makes it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

if(NOT FIELDMARK_SYSROOT)
  set(FIELDMARK_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-arm-sysroot")
endif()
set(FIELDMARK_SYSROOT "${FIELDMARK_SYSROOT}" CACHE PATH "armel packages unpacked")

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabi "${FIELDMARK_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

# Static programs run on the device and under qemu-arm without a library path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu arm926)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# 64-bit file offsets and inode numbers: a 32-bit readdir() on a file system
# with 64-bit directory cookies (a host disk under qemu-arm, large cards)
# fails with EOVERFLOW otherwise.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
