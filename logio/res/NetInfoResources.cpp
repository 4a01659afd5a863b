// Templates of the network-element import wizard and the custom element name
// dialog, added to logio's module when the library loads.
#include "logio/res/NetInfoResources.h"

#include "logio/res/LogioResources.h"
#include "platform/ui/Styles.h"

namespace {

// kDropList adds WS_VSCROLL so that a long opened list can scroll. Both constants stay in the
// unnamed namespace, like the page functions whose names recur in other resource files.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL;

// Three label-and-field rows sit at y 10, 34 and 60, each field starting at x 70, right of its
// 60-wide label at 7. The combo heights of 80 include the opened list.
DialogTemplate Page1Template() {
    return {IDD_NETINFO_PAGE1,
            "网元数据导入向导--第一步",
            320,
            120,
            0,
            {
                {IDC_NETINFO_STATIC, WC_STATIC, "网元协议类型", 0, 7, 12, 60, 10},
                {IDC_NETINFO_PROTOCOL, WC_COMBOBOX, "", kDropList, 70, 10, 120, 80},
                {IDC_NETINFO_STATIC, WC_STATIC, "网元数据类型", 0, 7, 36, 60, 10},
                {IDC_NETINFO_TYPE, WC_COMBOBOX, "", kDropList, 70, 34, 120, 80},
                {IDC_NETINFO_STATIC, WC_STATIC, "数据文件", 0, 7, 62, 60, 10},
                {IDC_NETINFO_PATH, WC_EDIT, "", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 70, 60,
                 180, 14},
                {IDC_NETINFO_BROWSE, WC_BUTTON, "浏览...", kButton, 256, 60, 55, 14},
            }};
}

// The list spans y 28 to 213, seven short of the 220-unit bottom, and the sheet drop-down is above
// it. The three buttons stack at 28, 48 and 68 to its right.
DialogTemplate Page2Template() {
    // LVS_SINGLESEL allows at most one selected row in the mapping list.
    constexpr DWORD kList = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER |
                            WS_TABSTOP | WS_VSCROLL | WS_HSCROLL;
    return {IDD_NETINFO_PAGE2,
            "网元数据导入向导--第二步",
            320,
            220,
            0,
            {
                {IDC_NETINFO_STATIC, WC_STATIC, "映射数据页", 0, 7, 10, 50, 10},
                {IDC_NETINFO_SHEET, WC_COMBOBOX, "", kDropList, 60, 8, 180, 100},
                {IDC_NETINFO_LIST, WC_LISTVIEW, "", kList, 7, 28, 230, 185},
                {IDC_NETINFO_MAP, WC_BUTTON, "映射网元数据(&M)", kButton, 245, 28, 70, 14},
                {IDC_NETINFO_CLEAR, WC_BUTTON, "清除映射(&C)", kButton, 245, 48, 70, 14},
                {IDC_NETINFO_CUSTOM, WC_BUTTON, "自定义网元数据(&D)", kButton, 245, 68, 70, 14},
            }};
}

// The header edit is read-only and outside the tab order, while the name edit takes input. OK is
// the default push button, so Enter presses it.
DialogTemplate CustomTemplate() {
    return {IDD_CUSTOM_NETINFO,
            "自定义网元数据",
            200,
            80,
            0,
            {
                {IDC_NETINFO_STATIC, WC_STATIC, "EXCEL", 0, 7, 10, 40, 10},
                {IDC_CUSTOM_HEADER, WC_EDIT, "", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 50, 8,
                 143, 14},
                {IDC_NETINFO_STATIC, WC_STATIC, "数据名称", 0, 7, 32, 40, 10},
                {IDC_CUSTOM_NAME, WC_EDIT, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 30,
                 143, 14},
                {IDOK, WC_BUTTON, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 80, 58, 50, 14},
                {IDCANCEL, WC_BUTTON, "取消", kButton, 143, 58, 50, 14},
            }};
}

// The three templates are registered in this order during initialisation of the constant; the bool
// itself is never read.
[[maybe_unused]] const bool g_added = [] {
    CResourceModule& module = LogioResources();
    module.AddDialog(Page1Template());
    module.AddDialog(Page2Template());
    module.AddDialog(CustomTemplate());
    return true;
}();

}  // namespace
