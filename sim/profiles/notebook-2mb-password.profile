# A notebook with 2 MB of flash and a setup password, on the block path (no mailbox). /U asks for the
# password at the console unless /P names a password file (tools/README.md: quorin-password).
# Every key and its default: sim/machine_profile.cpp, explained in sim/machine_profile.h.

board_id = 0x0419          # its upgrade path goes through 0F.0C
cpu_mode = real
cpu_vendor = GenuineIntel
apm = yes
ac_line = 1                # 0 battery, 1 on-line, 2 backup, 255 not reported
regions = yes
region1 = 0x000000 0x010000  # holds the probe words at 0x008000
region2 = 0x010000 0x1B0000
region4 = 0x1C0000 0x020000  # the custom logo area, kept unless /f; away from the header and trailer
region2_compare = yes
mailbox = no
flash_size = 0x200000      # 2 MB
dos_free_memory = 0x70000

# flash_file = FLASH.BIN   # the flash persists in this file, relative to the run's directory

# The running header lies 64 bytes below the end (0x1FFFC0); its family names the image file.
identity_header = yes
identity_names = yes
identity_first = Notebook BIOS
identity_second = 71BDE 1.00

one_way_query = show
cmos_reset = yes
power_control = yes
password_refusal_status = 0x80
password_form = cells      # two bytes a character: the console prompt's form and a password file's with header
setup_password = fleet42

# The host build reads keys from here, e.g. the password typed at the prompt:
# keys = "fleet42" Enter
