/* Link script for the DOS programs: a 32-byte MZ header of our own, then the
   load image (code, read-only data, data) linked at offset 0 of one segment
   that also holds the zeroed data and the stack. Everything bigger lives in
   paragraphs above that segment (the heap). No relocations. */
OUTPUT_FORMAT(elf32-i386)  /* flattened to the file by objcopy -O binary */
ENTRY(_start)

kHeaderBytes = 32;
/* A program may ask for a smaller stack with --defsym=__stack_bytes=N given
   before this script (the
   menu, which keeps its memory while a volume runs). */
kStackBytes = DEFINED(__stack_bytes) ? __stack_bytes : 6144;

SECTIONS
{
  .header 0 : AT(0) { KEEP(*(.header))
    SHORT(0x5A4D)                                   /* signature "MZ" */
    SHORT(__file_bytes % 512)                       /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)               /* pages of 512 bytes */
    SHORT(0)                                        /* relocation entries */
    SHORT(kHeaderBytes / 16)                        /* header paragraphs */
    SHORT((__segment_bytes - __image_bytes + 15) / 16) /* minimum allocation */
    SHORT(0xFFFF)                                   /* maximum allocation */
    SHORT(0)                                        /* initial SS, relative */
    SHORT(__segment_bytes)                          /* initial SP */
    SHORT(0)                                        /* checksum */
    SHORT(_start)                                   /* initial IP */
    SHORT(0)                                        /* initial CS, relative */
    SHORT(0x1C)                                     /* relocation table offset */
    SHORT(__file_bytes)                             /* our record: the payload's
                                                       offset (DOS ignores the overlay
                                                       number of a program it runs) */
    SHORT(__sync_setting_file_offset)               /* our record: settings */
    SHORT(__colour_setting_file_offset)
  }
  .text 0 : AT(kHeaderBytes) SUBALIGN(1) { KEEP(*(.text.start)) *(.text .text.*) }
  /* Data at 2-byte alignment: real mode reads a misaligned double word as
     well, and the 4-byte alignment of 32-bit types would only add padding. */
  .data ALIGN(2) : SUBALIGN(2) { *(.rodata .rodata.*) *(.data .data.*) }
  __image_bytes = .;
  __file_bytes = __image_bytes + kHeaderBytes;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.*) *(COMMON) __bss_end = .; }
  __segment_bytes = ALIGN(__bss_end + kStackBytes, 16);
  __segment_paragraphs = __segment_bytes / 16;    /* where the heap starts */
  ASSERT(__segment_bytes <= 0xFFF0, "code, data and stack exceed one segment")
  ASSERT(__file_bytes <= 0xFFFF, "the payload offset does not fit its header word")

  /* File positions of the initial values of the saved settings: where DOS
     loads them from, so a value written there is the next start's value. */
  __sync_setting_file_offset =
      DEFINED(HerculesGraphicsCrtc) ? kHeaderBytes + HerculesGraphicsCrtc + 5 : 0;
  __colour_setting_file_offset =
      DEFINED(ColourSettings) ? kHeaderBytes + ColourSettings : 0;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}
