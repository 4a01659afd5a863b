// Dialog and control identifiers of the log import: the file dialog's child
// template and the handset-type correction dialog.
#pragma once

#include "platform/ui/WinTypes.h"

enum : UINT {
    IDC_IMPORT_STATIC = 0xFFFF,

    // Child template of the log file dialog.
    IDD_IMPORT_FILE_CHILD = 9004,
    IDC_IMPORT_SETTINGS = 9063,

    // Handset-type correction.
    IDD_FIX_UE_FAC = 9010,
    IDC_FIX_UE_FAC_LIST = 9139,
    IDC_FIX_KEEP_FOR_LOG = 9140,
    IDC_FIX_KEEP_FOR_ALL = 9141,
};
