# DOS targets: 16-bit real-mode code from the same core sources, linked by our
# own script into an MZ executable (code, data and stack in one segment).
set(DOS_CXX_FLAGS -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti
    -fno-pic -fno-asynchronous-unwind-tables -fno-threadsafe-statics
    -fno-stack-protector -fno-builtin -fno-jump-tables -fno-tree-loop-distribute-patterns -Wall -Wextra
    -Wno-array-bounds  # far accessors address through integer offsets
    -ffunction-sections -fdata-sections)
file(GLOB DOS_BACKEND_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp ${CMAKE_SOURCE_DIR}/platform/dos/*.S)
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
set(DOS_OUT ${CMAKE_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${DOS_OUT})

# add_dos_program(NAME VERSION SOURCES...): NAME.exe in build/dos.
function(add_dos_program name ver)
  set(objlib ${name}_obj)
  add_library(${objlib} OBJECT ${ARGN} ${DOS_BACKEND_SOURCES})
  target_compile_definitions(${objlib} PRIVATE VIEWER_VERSION=${ver})
  target_include_directories(${objlib} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/dos)
  target_compile_options(${objlib} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}>
                                           $<$<COMPILE_LANGUAGE:ASM>:-m16>)
  set(exe ${DOS_OUT}/${name}.exe)
  add_custom_command(OUTPUT ${exe}
    COMMAND ld -m elf_i386 -T ${DOS_LINKER_SCRIPT} -nostdlib --gc-sections --no-warn-rwx-segments
            -Map ${DOS_OUT}/${name}.map -o ${DOS_OUT}/${name}.elf $<TARGET_OBJECTS:${objlib}>
    COMMAND objcopy -O binary ${DOS_OUT}/${name}.elf ${exe}
    DEPENDS ${objlib} $<TARGET_OBJECTS:${objlib}> ${DOS_LINKER_SCRIPT}
    COMMAND_EXPAND_LISTS
    COMMENT "Linking DOS executable ${name}.exe")
  add_custom_target(${name} ALL DEPENDS ${exe})
endfunction()

add_dos_program(viewstub110 110 ${CORE_SOURCES})
add_dos_program(viewstub130 130 ${CORE_SOURCES})
