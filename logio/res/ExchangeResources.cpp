// Templates of the parameter picker and the text import wizard, added to
// logio's module when the library loads.
#include "logio/res/ExchangeResources.h"

#include "logio/res/LogioResources.h"
#include "platform/ui/Styles.h"

namespace {

// Parameter picker: a tree filling the dialog above two buttons. The four numbers after each style
// give x, y, width and height. The tree spans 7 to 193 across the 200-wide dialog, leaving 7 on
// each side, and the buttons sit at 239, eight below the tree's bottom edge 7 + 224 = 231.
DialogTemplate ParamDialogTemplate() {
    // Without TVS_CHECKBOXES, items here are picked by selection, not by check marks.
    constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                            WS_BORDER | WS_TABSTOP | WS_VSCROLL;
    return {IDD_PARAM_DIALOG,
            "参数选择",
            200,
            260,
            0,
            {
                {IDC_PARAM_TREE, WC_TREEVIEW, "", kTree, 7, 7, 186, 224},
                {IDOK, WC_BUTTON, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 80, 239, 50, 14},
                {IDCANCEL, WC_BUTTON, "取消", BS_PUSHBUTTON | WS_TABSTOP, 143, 239, 50, 14},
            }};
}

// kButton and kList serve all three wizard pages. Like the page functions, they sit in the unnamed
// namespace, so other resource files can define their own Page1Template and kButton without a link
// clash.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// LVS_REPORT shows rows under column headers, and with both scroll bars a wide preview can be
// scrolled sideways.
constexpr DWORD kList =
    LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL;

// The path edit is read-only and has no WS_TABSTOP, so its text comes only from the browse button
// beside it. A drop-down list's height, 80 here, includes its opened list.
DialogTemplate Page1Template() {
    return {
        IDD_TEXT_IMPORT_PAGE1,
        "文本文件导入向导--第一步",
        320,
        160,
        0,
        {
            {IDC_EXCHANGE_STATIC, WC_STATIC, "文本文件：", 0, 7, 20, 50, 10},
            {IDC_TEXT_PATH, WC_EDIT, "", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 60, 18, 190, 14},
            {IDC_TEXT_BROWSE, WC_BUTTON, "浏览...", kButton, 256, 18, 55, 14},
            {IDC_EXCHANGE_STATIC, WC_STATIC, "导入配置：", 0, 7, 50, 50, 10},
            {IDC_TEXT_CONFIG_LIST, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 60, 48, 190, 80},
            {IDC_TEXT_CONFIG_BUTTON, WC_BUTTON, "浏览...", kButton, 256, 48, 55, 14},
        }};
}

DialogTemplate Page2Template() {
    // WS_GROUP on the Tab button starts the group in which the four separator radios exclude one
    // another.
    constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    return {
        IDD_TEXT_IMPORT_PAGE2,
        "文本文件导入向导--第二步",
        320,
        220,
        0,
        {
            {IDC_EXCHANGE_STATIC, WC_BUTTON, "分隔符", BS_GROUPBOX, 7, 7, 306, 30},
            {IDC_TEXT_SEP_TAB, WC_BUTTON, "Tab", kRadio | WS_GROUP, 15, 19, 40, 10},
            {IDC_TEXT_SEP_COMMA, WC_BUTTON, "逗号", kRadio, 60, 19, 40, 10},
            {IDC_TEXT_SEP_SEMICOLON, WC_BUTTON, "分号", kRadio, 105, 19, 40, 10},
            {IDC_TEXT_SEP_CUSTOM, WC_BUTTON, "自定义", kRadio, 150, 19, 45, 10},
            {IDC_TEXT_CUSTOM_SEP, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 200, 17, 20,
             14},
            {IDC_TEXT_HEADLINE, WC_BUTTON, "文件首行为参数名称", BS_AUTOCHECKBOX | WS_TABSTOP, 7,
             44, 100, 10},
            {IDC_EXCHANGE_STATIC, WC_STATIC, "时间格式：", 0, 120, 44, 45, 10},
            {IDC_TEXT_DATE_FORMAT, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 165, 42, 148,
             100},
            {IDC_EXCHANGE_STATIC, WC_STATIC, "数据流名称：", 0, 7, 64, 50, 10},
            {IDC_TEXT_STREAM_NAME, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 62,
             100, 14},
            {IDC_EXCHANGE_STATIC, WC_STATIC, "数据流类型：", 0, 170, 64, 50, 10},
            {IDC_TEXT_STREAM_TYPE, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 222, 62, 91, 60},
            {IDC_TEXT_PREVIEW2, WC_LISTVIEW, "", kList, 7, 84, 306, 129},
        }};
}

// Page three puts the mapping list above a second preview that runs from 114 to 213, the same
// bottom edge as page two's preview (84 + 129).
DialogTemplate Page3Template() {
    return {IDD_TEXT_IMPORT_PAGE3,
            "文本文件导入向导--第三步",
            320,
            220,
            0,
            {
                {IDC_TEXT_MAPPING, WC_LISTVIEW, "", kList, 7, 7, 230, 100},
                {IDC_TEXT_MAP, WC_BUTTON, "映射(&M)", kButton, 245, 7, 68, 14},
                {IDC_TEXT_REMOVE, WC_BUTTON, "清除(&R)", kButton, 245, 27, 68, 14},
                {IDC_TEXT_CLEAR_ALL, WC_BUTTON, "清空(&C)", kButton, 245, 47, 68, 14},
                {IDC_TEXT_CONFIG_BUTTON, WC_BUTTON, "保存配置", kButton, 245, 93, 68, 14},
                {IDC_TEXT_PREVIEW3, WC_LISTVIEW, "", kList, 7, 114, 306, 99},
            }};
}

// Invoking the lambda at once runs the registration as a side effect of initialising this
// constant; its value is never read, hence [[maybe_unused]].
[[maybe_unused]] const bool g_added = [] {
    CResourceModule& module = LogioResources();
    module.AddDialog(ParamDialogTemplate());
    module.AddDialog(Page1Template());
    module.AddDialog(Page2Template());
    module.AddDialog(Page3Template());
    return true;
}();

}  // namespace
