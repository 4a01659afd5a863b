// Dialog and control identifiers of the log merge and log cut dialogs.
#pragma once

#include "platform/ui/WinTypes.h"

enum : UINT {
    // Labels and group boxes nobody addresses.
    IDC_TOOLS_STATIC = 0xFFFF,

    // The icon strip of logio's lists (16 by 16 images).
    IDB_ICON_STRIP = 9000,

    // Log merge.
    IDD_COMBINE_FILE = 9003,
    IDC_COMBINE_NEW_PATH = 9037,
    IDC_COMBINE_BROWSE = 9038,
    IDC_COMBINE_LTE_LIST = 9039,
    IDC_COMBINE_ADD = 9040,
    IDC_COMBINE_REMOVE = 9041,
    IDC_COMBINE_CLEAR = 9015,
    IDC_COMBINE_UP = 9136,
    IDC_COMBINE_DOWN = 9137,
    IDC_COMBINE_KIND = 9143,
    IDC_COMBINE_CS_LIST = 9145,

    // Log cut.
    IDD_LOG_PARTITION = 9009,
    IDC_PARTITION_SOURCE = 9065,
    IDC_PARTITION_TARGET = 9066,
    IDC_PARTITION_BROWSE_SOURCE = 9128,
    IDC_PARTITION_BROWSE_TARGET = 9129,
    IDC_PARTITION_SOURCE_START = 9130,
    IDC_PARTITION_SOURCE_END = 9131,
    IDC_PARTITION_START_DATE = 9132,
    IDC_PARTITION_START_TIME = 9133,
    IDC_PARTITION_END_DATE = 9134,
    IDC_PARTITION_END_TIME = 9135,
};
