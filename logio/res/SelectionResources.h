// Dialog, control and bitmap identifiers of the import settings: the IE
// import selection page, the merge-averaging page and the check-box images.
#pragma once

#include <cstdint>

#include "platform/ui/WinTypes.h"

enum : UINT {
    IDC_SELECTION_STATIC = 0xFFFF,

    // IE import selection.
    IDD_SEL_IMPORT = 9005,
    IDC_SEL_IMPORT_TREE = 9064,
    IDC_SEL_IMPORT_LOAD_TEMPLATE = 914,
    IDC_SEL_IMPORT_SAVE_TEMPLATE = 915,

    // The state images of check-box trees: 13 by 13 images of blank,
    // unchecked, partly checked and checked; white is the mask colour.
    IDB_CHECK_STATES = 9006,

    // Merge-averaging.
    IDD_IMPORT_BINNING = 106,
    IDC_BINNING_BY_TIME = 9089,
    IDC_BINNING_BY_DISTANCE = 9090,
    IDC_BINNING_BY_GRID = 9091,
    IDC_BINNING_TIME_LABEL = 9092,
    IDC_BINNING_TIME = 9093,
    IDC_BINNING_TIME_UNIT = 9094,
    IDC_BINNING_DISTANCE_LABEL = 9095,
    IDC_BINNING_DISTANCE = 9097,
    IDC_BINNING_DISTANCE_UNIT = 9098,
    IDC_BINNING_HEIGHT_LABEL = 9099,
    IDC_BINNING_HEIGHT = 9100,
    IDC_BINNING_HEIGHT_UNIT = 9101,
    IDC_BINNING_WIDTH = 9102,
    IDC_BINNING_WIDTH_UNIT = 9104,
    IDC_BINNING_WIDTH_LABEL = 9105,
    IDC_BINNING_UE_PARAM = 9111,
    IDC_BINNING_SCANNER_PARAM = 9112,
    IDC_BINNING_MAX = 9113,
    IDC_BINNING_MIN = 9114,
    IDC_BINNING_AVERAGE = 9115,
    IDC_BINNING_ENABLE = 9116,
    IDC_BINNING_UE = 9117,
    IDC_BINNING_SCANNER = 9118,
    IDC_BINNING_UE_LABEL = 9119,
    IDC_BINNING_SCANNER_LABEL = 9120,
    IDC_BINNING_TYPE_GROUP = 9121,
    IDC_BINNING_VALUE_GROUP = 9122,
    IDC_BINNING_NOTE = 9123,
};

constexpr int kCheckStateCount = 4;
constexpr int kCheckStateSize = 13;
// The pixels of one state image, row by row, as 0xAARRGGBB (white where the
// tree's background shows through); false for an index outside the strip.
bool CheckStatePixels(int index, uint32_t (&pixels)[kCheckStateSize * kCheckStateSize]);
