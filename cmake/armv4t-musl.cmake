# The device build: ARMv4T in ARM state (the ARM920T of the oldest devices
# and everything after it), Linux 2.6, static against musl and a minimal
# FreeType, without the C++ run-time library. FIELDMARK_DEVICE_SYSROOT names
# the folder scripts/device-sysroot.sh makes (musl/, freetype/, libgcc/).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu ti925t)

if(NOT FIELDMARK_DEVICE_SYSROOT)
  set(FIELDMARK_DEVICE_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-device-sysroot")
endif()
# Every routine is ARM code, so none needs a return that could switch to
# Thumb: without interworking a function returns by loading the pc from the
# stack, an instruction less (about 2.9 KB less in the device program).
set(FM_ARCH_FLAGS "-march=armv4t -marm -mno-thumb-interwork")
execute_process(COMMAND arm-linux-gnueabi-g++ -dumpfullversion OUTPUT_VARIABLE FM_CROSS_VERSION
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" FM_CROSS_MAJOR "${FM_CROSS_VERSION}")
set(FM_CXX_INCLUDE "/usr/arm-linux-gnueabi/include/c++/${FM_CROSS_MAJOR}")
set(FM_CXX_CONFIG_INCLUDE "${FM_CXX_INCLUDE}/arm-linux-gnueabi")
include(${CMAKE_CURRENT_LIST_DIR}/musl-static.cmake)
