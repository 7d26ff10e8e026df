# The device program's host stand-in: the same program, compile and link
# options, musl and minimal FreeType as the device build, for x86-64, so that
# its memory can be measured on this machine (bench/memory_device.sh).
# FIELDMARK_DEVICE_SYSROOT names the folder `scripts/device-sysroot.sh DIR
# --host` makes.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

if(NOT FIELDMARK_DEVICE_SYSROOT)
  set(FIELDMARK_DEVICE_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-standin-sysroot")
endif()
set(FM_ARCH_FLAGS "")
execute_process(COMMAND g++ -dumpfullversion OUTPUT_VARIABLE FM_HOST_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" FM_HOST_MAJOR "${FM_HOST_VERSION}")
set(FM_CXX_INCLUDE "/usr/include/c++/${FM_HOST_MAJOR}")
set(FM_CXX_CONFIG_INCLUDE "/usr/include/x86_64-linux-gnu/c++/${FM_HOST_MAJOR}")
include(${CMAKE_CURRENT_LIST_DIR}/musl-static.cmake)
