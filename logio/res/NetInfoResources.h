// Dialog and control identifiers of the network-element import wizard and
// the custom element name dialog.
#pragma once

#include "platform/ui/WinTypes.h"

enum : UINT {
    IDC_NETINFO_STATIC = 0xFFFF,

    IDD_NETINFO_PAGE1 = 9018,
    IDD_NETINFO_PAGE2 = 9019,
    IDD_CUSTOM_NETINFO = 9007,

    // First page.
    IDC_NETINFO_BROWSE = 9001,
    IDC_NETINFO_PATH = 9019,
    IDC_NETINFO_PROTOCOL = 9125,
    IDC_NETINFO_TYPE = 9126,

    // Second page.
    IDC_NETINFO_CLEAR = 9015,
    IDC_NETINFO_LIST = 9034,
    IDC_NETINFO_MAP = 9035,
    IDC_NETINFO_SHEET = 9080,
    IDC_NETINFO_CUSTOM = 9081,

    // Custom element name.
    IDC_CUSTOM_HEADER = 9082,
    IDC_CUSTOM_NAME = 9083,
};
