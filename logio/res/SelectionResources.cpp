// Templates of the import settings pages and the check-box state images,
// added to logio's module when the library loads.
#include "logio/res/SelectionResources.h"

#include <vector>

#include "logio/res/LogioResources.h"
#include "platform/ui/Styles.h"

namespace {

// Shared by both templates in this file and kept in the unnamed namespace, so it does not clash
// with the same-named constant in other resource files.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;

DialogTemplate SelImportTemplate() {
    // TVS_CHECKBOXES gives each tree item a check box, unlike the plain trees of the picker and
    // export dialogs.
    constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES |
                            TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VSCROLL;
    // The tree runs from y 7 to 191, and both template buttons sit under it at 199, ending at the
    // right margin 148 + 55 = 203.
    return {IDD_SEL_IMPORT,
            "参数选择",
            210,
            220,
            0,
            {
                {IDC_SEL_IMPORT_TREE, WC_TREEVIEW, "", kTree, 7, 7, 196, 184},
                {IDC_SEL_IMPORT_LOAD_TEMPLATE, WC_BUTTON, "导入模板", kButton, 90, 199, 55, 14},
                {IDC_SEL_IMPORT_SAVE_TEMPLATE, WC_BUTTON, "导出模板", kButton, 148, 199, 55, 14},
            }};
}

// Labels, edits and unit texts form four rows at y 30, 48, 66 and 84. Time shares the by-time
// radio's line, distance the by-distance line and height the by-grid line, and width sits one row
// below.
DialogTemplate BinningTemplate() {
    constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    // kList is the drop-down for the UE and scanner parameter pickers; its height of 80 includes
    // the opened list.
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // WS_GROUP on the by-time radio and again on the maximum radio splits the six radios into two
    // groups of three. WS_GROUP on the UE check box ends the second group, so choosing a merge
    // method never clears the value choice.
    return {IDD_IMPORT_BINNING,
            "合并平均",
            210,
            220,
            0,
            {
                {IDC_BINNING_ENABLE, WC_BUTTON, "启用合并平均", kCheck, 7, 7, 100, 10},
                {IDC_BINNING_TYPE_GROUP, WC_BUTTON, "合并平均方式", BS_GROUPBOX, 7, 20, 196, 84},
                {IDC_BINNING_BY_TIME, WC_BUTTON, "根据时间", kRadio | WS_GROUP, 14, 32, 60, 10},
                {IDC_BINNING_BY_DISTANCE, WC_BUTTON, "根据距离", kRadio, 14, 50, 60, 10},
                {IDC_BINNING_BY_GRID, WC_BUTTON, "根据栅格", kRadio, 14, 68, 60, 10},
                {IDC_BINNING_TIME_LABEL, WC_STATIC, "时间长度", 0, 80, 32, 36, 10},
                {IDC_BINNING_TIME, WC_EDIT, "", kEdit, 118, 30, 50, 12},
                {IDC_BINNING_TIME_UNIT, WC_STATIC, "(秒)", 0, 172, 32, 24, 10},
                {IDC_BINNING_DISTANCE_LABEL, WC_STATIC, "距离长度", 0, 80, 50, 36, 10},
                {IDC_BINNING_DISTANCE, WC_EDIT, "", kEdit, 118, 48, 50, 12},
                {IDC_BINNING_DISTANCE_UNIT, WC_STATIC, "(米)", 0, 172, 50, 24, 10},
                {IDC_BINNING_HEIGHT_LABEL, WC_STATIC, "高度", 0, 80, 68, 36, 10},
                {IDC_BINNING_HEIGHT, WC_EDIT, "", kEdit, 118, 66, 50, 12},
                {IDC_BINNING_HEIGHT_UNIT, WC_STATIC, "(米)", 0, 172, 68, 24, 10},
                {IDC_BINNING_WIDTH_LABEL, WC_STATIC, "宽度", 0, 80, 86, 36, 10},
                {IDC_BINNING_WIDTH, WC_EDIT, "", kEdit, 118, 84, 50, 12},
                {IDC_BINNING_WIDTH_UNIT, WC_STATIC, "(米)", 0, 172, 86, 24, 10},
                {IDC_BINNING_VALUE_GROUP, WC_BUTTON, "数据处理方式", BS_GROUPBOX, 7, 110, 196, 84},
                {IDC_BINNING_MAX, WC_BUTTON, "取最大值", kRadio | WS_GROUP, 14, 122, 56, 10},
                {IDC_BINNING_MIN, WC_BUTTON, "取最小值", kRadio, 74, 122, 56, 10},
                {IDC_BINNING_AVERAGE, WC_BUTTON, "取平均值", kRadio, 134, 122, 56, 10},
                {IDC_BINNING_UE, WC_BUTTON, "", kCheck | WS_GROUP, 14, 142, 10, 10},
                {IDC_BINNING_UE_LABEL, WC_STATIC, "UE", 0, 28, 142, 40, 10},
                {IDC_BINNING_UE_PARAM, WC_COMBOBOX, "", kList, 74, 140, 120, 80},
                {IDC_BINNING_SCANNER, WC_BUTTON, "", kCheck, 14, 162, 10, 10},
                {IDC_BINNING_SCANNER_LABEL, WC_STATIC, "Scanner", 0, 28, 162, 40, 10},
                {IDC_BINNING_SCANNER_PARAM, WC_COMBOBOX, "", kList, 74, 160, 120, 80},
                {IDC_BINNING_NOTE, WC_STATIC, "(*合并平均后某些分析可能不准确)", 0, 7, 202, 196,
                 10},
            }};
}

// '.' white (the mask), 'k' the box's border, 'x' the mark, 'g' the
// partly-checked fill.
const char* const kStates[kCheckStateCount][kCheckStateSize] = {
    {// blank: no check box
     ".............", ".............", ".............", ".............", ".............",
     ".............", ".............", ".............", ".............", ".............",
     ".............", ".............", "............."},
    {// unchecked
     "kkkkkkkkkkkkk", "k...........k", "k...........k", "k...........k", "k...........k",
     "k...........k", "k...........k", "k...........k", "k...........k", "k...........k",
     "k...........k", "k...........k", "kkkkkkkkkkkkk"},
    {// partly checked
     "kkkkkkkkkkkkk", "k...........k", "k...........k", "k..ggggggg..k", "k..ggggggg..k",
     "k..ggggggg..k", "k..ggggggg..k", "k..ggggggg..k", "k..ggggggg..k", "k..ggggggg..k",
     "k...........k", "k...........k", "kkkkkkkkkkkkk"},
    {// checked
     "kkkkkkkkkkkkk", "k...........k", "k.........x.k", "k........xx.k", "k.......xxx.k",
     "k.x....xxx..k", "k.xx..xxx...k", "k.xxxxxx....k", "k..xxxx.....k", "k...xx......k",
     "k...........k", "k...........k", "kkkkkkkkkkkkk"},
};

// '.' and any unlisted letter fall through to opaque white, the strip's mask colour. An unknown
// letter therefore becomes background rather than a stray colour.
uint32_t StateColour(char letter) {
    switch (letter) {
        case 'k':
            return 0xFF1C5180;
        case 'x':
            return 0xFF21A121;
        case 'g':
            return 0xFF73C273;
        default:
            return 0xFFFFFFFF;
    }
}

// Registers both templates and then the check-state strip. kWidth is 4 * 13 = 52, and the strip
// holds 52 * 13 = 676 pixels.
[[maybe_unused]] const bool g_added = [] {
    CResourceModule& module = LogioResources();
    module.AddDialog(SelImportTemplate());
    module.AddDialog(BinningTemplate());
    constexpr int kWidth = kCheckStateCount * kCheckStateSize;
    std::vector<uint32_t> strip(static_cast<size_t>(kWidth) * kCheckStateSize);
    uint32_t pixels[kCheckStateSize * kCheckStateSize];
    // Image i fills columns i * 13 to i * 13 + 12. The checked image (3) has 'x' at row 2, column
    // 10, which lands at 2 * 52 + 39 + 10 = 153 and becomes 0xFF21A121. CheckStatePixels is
    // declared in the header, so it can be called here before its definition below.
    for (int i = 0; i < kCheckStateCount; ++i) {
        CheckStatePixels(i, pixels);
        for (int y = 0; y < kCheckStateSize; ++y)
            for (int x = 0; x < kCheckStateSize; ++x)
                strip[static_cast<size_t>(y) * kWidth + i * kCheckStateSize + x] =
                    pixels[y * kCheckStateSize + x];
    }
    module.AddBitmap(IDB_CHECK_STATES, kWidth, kCheckStateSize, std::move(strip));
    return true;
}();

}  // namespace

// Reads exactly kCheckStateSize characters from each row of kStates, so every row must be 13
// letters long. An out-of-range index returns false and leaves pixels untouched.
bool CheckStatePixels(int index, uint32_t (&pixels)[kCheckStateSize * kCheckStateSize]) {
    if (index < 0 || index >= kCheckStateCount) return false;
    for (int y = 0; y < kCheckStateSize; ++y)
        for (int x = 0; x < kCheckStateSize; ++x)
            pixels[y * kCheckStateSize + x] = StateColour(kStates[index][y][x]);
    return true;
}
