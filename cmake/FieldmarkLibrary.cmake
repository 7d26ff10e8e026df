# fm_folder_library(NAME SOURCES... LINKS deps...): a static library of the
# given sources, or an interface library while the folder has none yet.
function(fm_folder_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# fm_program(TARGET): marks an executable as a program of this project. The
# device build (cmake/armv4t-musl.cmake) links the device run-time into it as
# objects (new and delete, the pure-virtual trap and the ARMv4T division
# helpers, which must win over libgcc's) and strips it, with the compilers'
# version notes and the ARM build attributes that nothing reads at run time,
# keeping the unstripped program as TARGET.unstripped for the instruction
# check.
function(fm_program name)
  if(FIELDMARK_MUSL)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:fm_device_runtime>)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${FM_MUSL}/lib/libc.a" "${FM_LIBGCC}")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> $<TARGET_FILE:${name}>.unstripped
      COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.ARM.attributes $<TARGET_FILE:${name}>
      VERBATIM)
  endif()
endfunction()

# fm_strict_warnings(TARGET): the warnings a folder has been cleaned of. They
# are errors in the host GCC build, which scripts/test.sh runs before every
# merge, and scripts/tidy.sh holds clang to them on the same files; the cross
# builds (device, ARM tests) and the clang fuzz build show them as warnings,
# so a warning that only a 32-bit target sees cannot fail a later stage of CI.
function(fm_strict_warnings name)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wshadow -Wconversion
    $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CROSSCOMPILING)
    target_compile_options(${name} PRIVATE -Werror)
  endif()
endfunction()
