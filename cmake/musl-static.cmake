# What the device build and its host stand-in share: static against musl and
# the minimal FreeType of scripts/device-sysroot.sh, without the C++ run-time
# library, -Os with unused sections dropped. The including toolchain file sets
# the compilers, FM_ARCH_FLAGS, FM_CXX_INCLUDE and FM_CXX_CONFIG_INCLUDE
# (libstdc++'s headers and its configuration headers: only its templates and
# <new> are used, none of its compiled library) and FIELDMARK_DEVICE_SYSROOT's
# default.
get_filename_component(FIELDMARK_DEVICE_SYSROOT "${FIELDMARK_DEVICE_SYSROOT}" ABSOLUTE)
set(FIELDMARK_DEVICE_SYSROOT "${FIELDMARK_DEVICE_SYSROOT}" CACHE PATH "musl, FreeType and libgcc of the device build")
set(FIELDMARK_MUSL ON)
set(FM_MUSL "${FIELDMARK_DEVICE_SYSROOT}/musl")
set(FM_LIBGCC "${FIELDMARK_DEVICE_SYSROOT}/libgcc/libgcc.a")

set(CMAKE_FIND_ROOT_PATH "${FIELDMARK_DEVICE_SYSROOT}/freetype" "${FM_MUSL}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# Compiler checks link a test program: a static library needs no C library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=include OUTPUT_VARIABLE FM_GCC_INCLUDE
                OUTPUT_STRIP_TRAILING_WHITESPACE)

# Link-time optimisation takes the program's code as one piece (about 9 KB
# less on ARM); the files with assembler routines are compiled outside it
# (lib/ and dava/ CMakeLists.txt). Its objects need the compiler's archiver.
set(FM_SIZE_FLAGS "-ffunction-sections -fdata-sections -fno-unwind-tables -fno-asynchronous-unwind-tables -flto=auto -flto-partition=one")
set(CMAKE_AR "${CMAKE_C_COMPILER}-ar")
set(CMAKE_RANLIB "${CMAKE_C_COMPILER}-ranlib")
# libstdc++'s headers, then musl's, then the compiler's own, as the C++
# compiler orders its system folders (libstdc++'s <cstdlib> and the like
# reach musl's headers with #include_next); libstdc++'s configuration asks
# for a glibc macro that musl does not have.
set(CMAKE_C_FLAGS_INIT "${FM_ARCH_FLAGS} ${FM_SIZE_FLAGS} -nostdinc -isystem ${FM_MUSL}/include -isystem ${FM_GCC_INCLUDE}")
# A failed contract check names its line rather than the function's
# signature (lib/ContractCheck.h): about 4 KB of text less.
set(CMAKE_CXX_FLAGS_INIT
    "${FM_ARCH_FLAGS} ${FM_SIZE_FLAGS} -DFM_CONTRACT_CHECK_LINES -fno-exceptions -fno-rtti -fno-threadsafe-statics -nostdinc -nostdinc++ \
-isystem ${FM_CXX_INCLUDE} -isystem ${FM_CXX_CONFIG_INCLUDE} -isystem ${FM_MUSL}/include \
-isystem ${FM_GCC_INCLUDE} '-D__GLIBC_PREREQ(a,b)=0'")
set(CMAKE_C_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG")

# Static link by hand: musl's start files, the program, the device run-time
# (linked as objects, so its division helpers win over libgcc's), musl's
# libc and libgcc. A map file beside each program feeds the size breakdown.
# No read-only-after-relocation segment: a static program has no relocations
# to protect, neither musl's static start-up nor the kernel acts on it, and
# its page alignment only padded the file with up to 4 KB of zeros. No
# build-id note either: nothing looks a device program up by one.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -static -nostdlib -Wl,--gc-sections -Wl,--build-id=none -Wl,-z,noexecstack -Wl,-z,norelro -Wl,-z,common-page-size=256 \
-Wl,-Map,<TARGET>.map ${FM_MUSL}/lib/crt1.o ${FM_MUSL}/lib/crti.o <OBJECTS> -o <TARGET> <LINK_LIBRARIES> \
${FM_MUSL}/lib/libc.a ${FM_LIBGCC} ${FM_MUSL}/lib/libc.a ${FM_MUSL}/lib/crtn.o")
