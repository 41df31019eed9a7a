# The bundled virtual notebook: a supported board on AC power with the block path (no mailbox), 1 MB
# of flash, no setup password. Copy it to describe another notebook; see also the other profiles here.
# Every key and its default: sim/machine_profile.cpp, the keys below explained in sim/machine_profile.h.
# Numbers are decimal or 0x hexadecimal; '#' starts a comment anywhere on a line.

board_id = 0x0412          # a board whose controller is prepared at start-up
cpu_mode = real
cpu_vendor = GenuineIntel
apm = yes
ac_line = 1                # 0 battery, 1 on-line, 2 backup, 255 not reported
regions = yes
region1 = 0x000000 0x010000  # holds the probe words at 0x008000
region2 = 0x010000 0x0C0000
# The custom logo area, which an update keeps unless /f is given. It lies away from the identity header
# and the key trailer near the end: kept there, they would stay as they were (no new version, no key check).
region4 = 0x0D0000 0x010000
region2_compare = yes
mailbox = no
flash_size = 0x100000      # 1 MB
dos_free_memory = 0x70000

# The flash persists in a file relative to the run's directory when this is set (missing file: erased):
# flash_file = FLASH.BIN

# The running BIOS's identity: its 32-byte header where the flash is mapped below 4 GB (E84Bh BX=5),
# or two texts whose second's first word names the image file (E84Bh BX=0).
identity_header = yes
# header_offset = 0x0FFFC0  # default: 64 bytes below the end of the flash
identity_names = yes
identity_first = Notebook BIOS
identity_second = 68ABC 1.00

one_way_query = show       # suppress: BH=1, show: BH=0, none: carry set
cmos_reset = yes           # E841h BX=1 succeeds
power_control = yes        # yes: E826h/EA5Ah take the machine down; refused: carry set; ignored: carry clear
password_refusal_status = 0x80   # AH of E822h BL=06h for a wrong password (80h or 81h)
password_form = cells      # the form the firmware takes the password in: cells (2 bytes a character) or bytes
# setup_password = secret

# Faults on demand (all off by default):
# fail_write = BANK STATUS [TIMES]    the write of 4 KB bank BANK fails with STATUS, TIMES times (0: always)
# fail_buffer = BANK STATUS [TIMES]   the same for the mailbox's buffering command
# corrupt_read_passes = 2 3           these read passes deliver the byte at corrupt_read_offset changed
# corrupt_read_offset = 0x20000
# fail_read_pass = 4                  every read of this pass fails
# fail_info_commands = 1              the first n information commands fail with fail_info_status
# missing_functions = 0xE863 0xE841   functions the firmware lacks: it returns with registers and flags untouched

# The SMBIOS tables the firmware publishes (the host build; DOSBox has none), which the run record
# names the machine by when QUORINLOG is set. smbios_damage = checksum|outside|long|string|no_end|stuck|
# above_4gb damages them in one way.
# smbios = 3                          none (default), 2 or 3
# smbios_table = 0x07F00000           the structure table's address; the entry point: smbios_entry = 0xF0000
# smbios_manufacturer = Acme Computers
# smbios_product = Notebook 14 G7
# smbios_serial = 5CD1234XYZ
# smbios_uuid = 4C4C4544-0042-3510-8047-B3C04F4E3332
# smbios_board_serial = PKBRD0042

# Keys for int 16h, typed in order; each keys line adds to the script (at most 64 keys). Names: Esc
# Enter GreyEnter Tab Backspace F1 F10 Up GreyUp Down GreyDown Left Right Delete; codes like 0x4400;
# texts in quotes, one key per character; @N: the keys after it arrive at N ms of virtual time.
# keys = "secret" Enter @5000 F10
