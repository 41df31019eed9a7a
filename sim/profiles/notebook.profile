# The bundled virtual notebook: a supported board on AC power with the block path (no mailbox).
# Every key and its default: sim/machine_profile.cpp. Numbers are decimal or 0x hexadecimal.

board_id = 0x0412          # a board whose controller is prepared at start-up
cpu_mode = real
cpu_vendor = GenuineIntel
apm = yes
ac_line = 1                # 0 battery, 1 on-line, 2 backup, 255 not reported
regions = yes
region1 = 0x000000 0x010000
region2 = 0x010000 0x0D0000
region4 = 0x0F0000 0x010000 # the custom logo area
region2_compare = yes
mailbox = no
flash_size = 0x100000      # 1 MB
dos_free_memory = 0x70000
