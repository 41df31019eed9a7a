/* Memory image of a .COM: one 64 KB segment, PSP at 0, code from 100h, then data, .bss and the stack.
   A resident program's load-only code and data (.load) lie between its .bss and the stack, so that
   DOS takes them back with the stack when the program stays resident; in the file they follow .data,
   and crt0 moves them up to their place before it clears .bss. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* STACK_SIZE (bytes) and SEGMENT_FREE (the least of the segment left free) are each program's own,
   given by quorin_dos_program with --defsym. */

/* The link drops every section nothing refers to (--gc-sections); KEEP marks the roots: the entry and
   the constructors. */

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.entry))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    __load_image = .;
    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.* .load.bss .load.bss.*)
        *(COMMON)
        __bss_end = .;
    }
    /* What a resident program keeps, in paragraphs from the PSP. */
    __resident_paragraphs = (. + 15) / 16;
    .load : AT(__load_image) {
        __load_start = .;
        *(.load.text .load.text.* .load.rodata .load.rodata.* .load.data .load.data.*)
        __load_end = .;
    }
    .stack (NOLOAD) : ALIGN(16) {
        . += STACK_SIZE;
        __stack_top = .;
    }
    /* Made by the linker for position-independent or dynamic code; must stay empty in a .COM. */
    .unexpected : {
        *(.got .got.* .igot.* .plt .plt.* .iplt .rel.* .rela.*)
    }
    /DISCARD/ : {
        *(.eh_frame .eh_frame.*)
        *(.comment)
        *(.note .note.*)
    }

    /* The block DOS keeps for the program while it runs, in paragraphs from the PSP. */
    __program_paragraphs = (__stack_top + 15) / 16;
    CommandTail = 0x80;
    PspEnvironment = 0x2C;
}

ASSERT(_start == 0x100, "the entry must sit at offset 100h")
ASSERT(SIZEOF(.unexpected) == 0, "position-independent or dynamic code in a .COM")
ASSERT(__stack_top <= 0xFFF0, "code, data, .bss and stack overflow the 64 KB segment")
ASSERT(0x10000 - __stack_top >= SEGMENT_FREE,
       "the program leaves less of its 64 KB segment free than its budget (SEGMENT_FREE of quorin_dos_program)")
