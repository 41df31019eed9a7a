# A notebook on the mailbox path with every kind of fault.
mailbox = yes
mailbox_address = 0x02340000
mailbox_acceptance = 0x4B4F
flash_size = 0x20000
flash_file = FLASH.BIN
header_offset = 0x1F000
fail_write = 3 0x86 2
fail_buffer = 5 0x87
corrupt_read_passes = 2 3
corrupt_read_offset = 0x1000
fail_read_pass = 4
fail_info_commands = 1
fail_info_status = 0x86
missing_functions = 0xE863 0xE841
setup_password = secret
password_refusal_status = 0x81
password_form = bytes
