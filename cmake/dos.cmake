# DOS targets: 16-bit real-mode code from the same core sources, linked by our
# own script into an MZ executable (code, data and stack in one segment).
set(DOS_CXX_FLAGS -m16 -march=i386 -Oz -ffreestanding -fno-exceptions -fno-rtti
    -fno-pic -fno-asynchronous-unwind-tables -fno-threadsafe-statics
    -fno-stack-protector -fno-builtin -fno-jump-tables -fno-tree-loop-distribute-patterns -Wall -Wextra
    -Wno-array-bounds  # far accessors address through integer offsets
    -ffunction-sections -fdata-sections
    # Smaller code: arguments in EAX, EDX, ECX instead of 32-bit stack slots
    # (start.S's entry points take none, DosExecRaw is declared regparm(0)),
    # and no 16-byte stack alignment, which real-mode code never needs.
    -mregparm=3 -mpreferred-stack-boundary=2
    # No frame pointer: EBP is one more register, and no function spends
    # bytes setting it up (about 600 bytes a stub).
    -fomit-frame-pointer
    # Structures of up to 8 bytes (FarPtr) come back in registers, not
    # through memory the caller provides; start.S returns none.
    -freg-struct-return
    # Measured smaller here (about 50 bytes a stub); the hot loops are in
    # assembly, so leaving invariants in the C loops costs no benchmark figure.
    -fno-move-loop-invariants -fno-code-hoisting
    # ESI and EDI, the string instructions' registers, are the callee's to
    # change: most functions use them only around a string move or scan, and
    # no longer save and restore them (about 100 bytes a stub). Nothing in
    # platform/dos calls compiled code expecting them kept: RunProgram and
    # DivideErrorReport do not return.
    -fcall-used-esi -fcall-used-edi
    # Link-time optimisation: the compiler sees the whole program, inlines
    # what is called once and drops what is never called.
    -flto)
file(GLOB DOS_BACKEND_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp ${CMAKE_SOURCE_DIR}/platform/dos/*.S)
set(DOS_LINKER_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
# The C library routines the compiler may call on its own stay outside the
# link-time optimisation, which would drop them before the call is emitted.
set_source_files_properties(${CMAKE_SOURCE_DIR}/platform/dos/c_library.cpp
  PROPERTIES COMPILE_OPTIONS -fno-lto)
set(DOS_OUT ${CMAKE_BINARY_DIR}/dos)
file(MAKE_DIRECTORY ${DOS_OUT})

# add_dos_program(NAME VERSION [STACK_BYTES N] SOURCES...): NAME.exe in
# build/dos, with the link script's stack unless N is given.
function(add_dos_program name ver)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "STACK_BYTES" "")
  set(stack "")
  if(ARG_STACK_BYTES)
    set(stack -Wl,--defsym,__stack_bytes=${ARG_STACK_BYTES})
  endif()
  set(objlib ${name}_obj)
  add_library(${objlib} OBJECT ${ARG_UNPARSED_ARGUMENTS} ${DOS_BACKEND_SOURCES})
  target_compile_definitions(${objlib} PRIVATE VIEWER_VERSION=${ver})
  target_include_directories(${objlib} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/dos)
  target_compile_options(${objlib} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${DOS_CXX_FLAGS}>
                                           $<$<COMPILE_LANGUAGE:ASM>:-m16>)
  set(exe ${DOS_OUT}/${name}.exe)
  add_custom_command(OUTPUT ${exe}
    # The compiler driver links, so that the link-time optimisation runs. The
    # symbols the link script reads (the saved settings) must keep their
    # names through it.
    COMMAND ${CMAKE_CXX_COMPILER} ${DOS_CXX_FLAGS} -nostdlib -nostartfiles -static -no-pie
            -Wl,-m,elf_i386 ${stack} -Wl,-T,${DOS_LINKER_SCRIPT} -Wl,--gc-sections -Wl,--build-id=none
            -Wl,--no-warn-rwx-segments -Wl,-Map,${DOS_OUT}/${name}.map
            -Wl,-u,ColourSettings -Wl,-u,HerculesGraphicsCrtc
            -o ${DOS_OUT}/${name}.elf $<TARGET_OBJECTS:${objlib}>
    COMMAND objcopy -O binary ${DOS_OUT}/${name}.elf ${exe}
    DEPENDS ${objlib} $<TARGET_OBJECTS:${objlib}> ${DOS_LINKER_SCRIPT}
    COMMAND_EXPAND_LISTS
    COMMENT "Linking DOS executable ${name}.exe")
  add_custom_target(${name} ALL DEPENDS ${exe})
endfunction()

add_dos_program(viewstub110 110 ${CORE_SOURCES})
add_dos_program(viewstub130 130 ${CORE_SOURCES})

# The menu of a work's volumes, per version: the core without the viewer.
# What it keeps while a volume runs is its whole segment: its stack is
# smaller than a viewer's (its deepest call, a message drawn while a volume
# is refused, takes well under 1 KB; BIOS calls and EXEC add little).
set(MENU_CORE_SOURCES ${CORE_SOURCES})
list(FILTER MENU_CORE_SOURCES EXCLUDE REGEX "/viewer/")
foreach(ver 110 130)
  add_dos_program(menu${ver} ${ver} STACK_BYTES 3072
    ${MENU_CORE_SOURCES} ${MENU_SOURCES} ${CMAKE_SOURCE_DIR}/menu/program.cpp)
endforeach()

# The benchmark: the core of each stub with its own main in place of the
# viewer's, timed in DOSBox by tests/e2e/scripts/bench.py.
set(BENCH_CORE_SOURCES ${CORE_SOURCES})
list(FILTER BENCH_CORE_SOURCES EXCLUDE REGEX "/viewer/main\\.cpp$")
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
add_dos_program(bench110 110 ${BENCH_CORE_SOURCES} ${BENCH_SOURCES})
add_dos_program(bench130 130 ${BENCH_CORE_SOURCES} ${BENCH_SOURCES})
