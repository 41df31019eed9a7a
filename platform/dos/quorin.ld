/* Memory image of a .COM: one 64 KB segment, PSP at 0, code from 100h, then data, .bss and the stack. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 8192;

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
    .bss (NOLOAD) : ALIGN(4) {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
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

    /* The block DOS keeps for the program, in paragraphs from the PSP. */
    __program_paragraphs = (__stack_top + 15) / 16;
    CommandTail = 0x80;
    PspEnvironment = 0x2C;
}

ASSERT(_start == 0x100, "the entry must sit at offset 100h")
ASSERT(SIZEOF(.unexpected) == 0, "position-independent or dynamic code in a .COM")
ASSERT(__stack_top <= 0xFFF0, "code, data, .bss and stack overflow the 64 KB segment")
