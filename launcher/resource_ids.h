// Resource and control ids of Belvane, shared by the resource script and the code.
#pragma once

#define IDD_LAUNCHER 102
#define IDI_LAUNCHER 128
#define IDB_BANNER 131

#define IDC_STATIC -1
#define IDC_BANNER_BITMAP 1001
#define IDC_FLASH_OPTION 1002
#define IDC_USB_KEY_OPTION 1003
