# The device build: ARMv4T in ARM state (the ARM920T of the oldest devices
# and everything after it), Linux 2.6, static against musl and a minimal
# FreeType, without the C++ run-time library. FIELDMARK_DEVICE_SYSROOT names
# the folder scripts/device-sysroot.sh makes (musl/, freetype/, libgcc/).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

if(NOT FIELDMARK_DEVICE_SYSROOT)
  set(FIELDMARK_DEVICE_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-device-sysroot")
endif()
get_filename_component(FIELDMARK_DEVICE_SYSROOT "${FIELDMARK_DEVICE_SYSROOT}" ABSOLUTE)
set(FIELDMARK_DEVICE_SYSROOT "${FIELDMARK_DEVICE_SYSROOT}" CACHE PATH "musl, FreeType and libgcc for ARMv4T")
set(FIELDMARK_MUSL ON)
set(FM_MUSL "${FIELDMARK_DEVICE_SYSROOT}/musl")
set(FM_LIBGCC "${FIELDMARK_DEVICE_SYSROOT}/libgcc/libgcc.a")

set(CMAKE_FIND_ROOT_PATH "${FIELDMARK_DEVICE_SYSROOT}/freetype" "${FM_MUSL}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu ti925t)
# Compiler checks link a test program: a static library needs no C library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Where the cross compiler keeps libstdc++'s headers: only its templates and
# <new> are used, none of its compiled library.
execute_process(COMMAND arm-linux-gnueabi-g++ -dumpfullversion OUTPUT_VARIABLE FM_GCC_VERSION
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" FM_GCC_MAJOR "${FM_GCC_VERSION}")
set(FM_CXX_INCLUDE "/usr/arm-linux-gnueabi/include/c++/${FM_GCC_MAJOR}")
execute_process(COMMAND arm-linux-gnueabi-gcc -print-file-name=include OUTPUT_VARIABLE FM_GCC_INCLUDE
                OUTPUT_STRIP_TRAILING_WHITESPACE)

set(FM_ARCH_FLAGS "-march=armv4t -marm")
set(FM_SIZE_FLAGS "-ffunction-sections -fdata-sections -fno-unwind-tables -fno-asynchronous-unwind-tables")
# libstdc++'s headers, then musl's, then the compiler's own, as the C++
# compiler orders its system folders (libstdc++'s <cstdlib> and the like
# reach musl's headers with #include_next); libstdc++'s configuration asks
# for a glibc macro that musl does not have.
set(CMAKE_C_FLAGS_INIT "${FM_ARCH_FLAGS} ${FM_SIZE_FLAGS} -nostdinc -isystem ${FM_MUSL}/include -isystem ${FM_GCC_INCLUDE}")
set(CMAKE_CXX_FLAGS_INIT
    "${FM_ARCH_FLAGS} ${FM_SIZE_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics -nostdinc -nostdinc++ \
-isystem ${FM_CXX_INCLUDE} -isystem ${FM_CXX_INCLUDE}/arm-linux-gnueabi -isystem ${FM_MUSL}/include \
-isystem ${FM_GCC_INCLUDE} '-D__GLIBC_PREREQ(a,b)=0'")
set(CMAKE_C_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG")

# Static link by hand: musl's start files, the program, the device run-time
# (linked as objects, so its division helpers win over libgcc's), musl's
# libc and the ARMv4T libgcc. A map file beside each program feeds the size
# breakdown.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -static -nostdlib -Wl,--gc-sections -Wl,-z,noexecstack \
-Wl,-Map,<TARGET>.map ${FM_MUSL}/lib/crt1.o ${FM_MUSL}/lib/crti.o <OBJECTS> -o <TARGET> <LINK_LIBRARIES> \
${FM_MUSL}/lib/libc.a ${FM_LIBGCC} ${FM_MUSL}/lib/libc.a ${FM_MUSL}/lib/crtn.o")
