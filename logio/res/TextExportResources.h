// Dialog and control identifiers of the text export wizard and its limit
// dialog.
#pragma once

#include "platform/ui/WinTypes.h"

enum : UINT {
    IDC_TEXT_EXPORT_STATIC = 0xFFFF,

    IDD_TEXT_EXPORT_PAGE1 = 9020,
    IDD_TEXT_EXPORT_PAGE2 = 9025,
    IDD_TEXT_EXPORT_PAGE3 = 9026,
    IDD_SEL_EXPORT = 9027,

    // Steps one and two: the stream tree and the parameter tree share an id.
    IDC_EXPORT_TREE = 9044,

    // Step two.
    IDC_EXPORT_CHOSEN = 9045,
    IDC_EXPORT_ADD = 9040,
    IDC_EXPORT_REMOVE = 9041,
    IDC_EXPORT_CLEAR = 9015,
    IDC_EXPORT_UP = 9050,
    IDC_EXPORT_DOWN = 9051,

    // Step three.
    IDC_EXPORT_SEP_TAB = 9054,
    IDC_EXPORT_SEP_COMMA = 9055,
    IDC_EXPORT_SEP_SEMICOLON = 9056,
    IDC_EXPORT_SEP_CUSTOM = 9024,
    IDC_EXPORT_CUSTOM_SEP = 9057,
    IDC_EXPORT_TITLE = 9061,
    IDC_EXPORT_UNITS = 9062,
    IDC_EXPORT_FILL = 9060,
    IDC_EXPORT_PATH = 9019,
    IDC_EXPORT_BROWSE = 9038,

    // The limit dialog.
    IDC_SEL_NAME = 9074,
    IDC_SEL_VALID_MIN = 9070,
    IDC_SEL_VALID_MAX = 9071,
    IDC_SEL_MIN = 9072,
    IDC_SEL_MAX = 9073,
};
