# A notebook with 3 MB of flash whose firmware takes the image through the mailbox (it buffers the
# whole image, answers with its acceptance code, then programs it) and keeps the logo area itself.
# Every key and its default: sim/machine_profile.cpp, explained in sim/machine_profile.h.

board_id = 0x0426          # its upgrade path goes through 0F.21; one-way images need no warning here
cpu_mode = real
cpu_vendor = GenuineIntel
apm = yes
ac_line = 1
regions = yes
region1 = 0x000000 0x010000  # holds the probe words at 0x008000
region2 = 0x010000 0x2A0000
region4 = 0x2B0000 0x020000  # the custom logo area, left to the mailbox firmware
region2_compare = yes
mailbox = yes
mailbox_address = 0x02000000
mailbox_acceptance = 0x4B4F
flash_size = 0x300000      # 3 MB, the most Quorin's work areas hold
dos_free_memory = 0x70000

# flash_file = FLASH.BIN   # the flash persists in this file, relative to the run's directory

# The running header lies 64 bytes below the end (0x2FFFC0); its family names the image file.
identity_header = yes
identity_names = yes
identity_first = Notebook BIOS
identity_second = 73CMX 1.00

one_way_query = show
cmos_reset = yes
power_control = yes
password_form = cells
