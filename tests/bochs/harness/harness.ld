/* The boot floppy's memory image: one 64 KB segment at 07C0h (linear 7C00h), the boot sector at 0, the
   rest of the harness from 200h (loaded by the boot sector), then .bss and the stack. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(BootSector)

STACK_SIZE = 8192;

SECTIONS
{
    . = 0;
    .boot : {
        KEEP(*(.text.boot))
        . = 510;
        BYTE(0x55)
        BYTE(0xAA)
    }
    .text : {
        KEEP(*(.text.entry))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        *(.data .data.*)
    }
    __load_end = .;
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
    /* Nothing of the harness has constructors or position-independent code: both must stay empty. */
    .unexpected : {
        *(.init_array .init_array.* .got .got.* .igot.* .plt .plt.* .iplt .rel.* .rela.*)
    }
    /DISCARD/ : {
        *(.eh_frame .eh_frame.*)
        *(.comment)
        *(.note .note.*)
    }

    /* Sectors after the boot sector that hold code and data. */
    __load_sectors = (__load_end - 512 + 511) / 512;
}

ASSERT(BootSector == 0, "the boot sector's code must come first")
ASSERT(SIZEOF(.boot) == 512, "the boot sector must be one sector")
ASSERT(SIZEOF(.unexpected) == 0, "constructors or position-independent code in the harness")
ASSERT(__stack_top <= 0xFFF0, "code, data, .bss and stack overflow the 64 KB segment")
