// Templates of the log merge and log cut dialogs, added to logio's module
// when the library loads.
#include "logio/res/ToolResources.h"

#include "logio/res/LogioResources.h"
#include "platform/ui/Styles.h"

namespace {

// Style shared by the plain push buttons of both dialogs; each IDOK button takes BS_DEFPUSHBUTTON
// instead, so Enter presses merge or confirm.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// Path fields are read-only, so their text changes only through the browse buttons' file dialogs
// and never by typing. ES_AUTOHSCROLL lets a path longer than the field scroll.
constexpr DWORD kReadOnlyEdit = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
// Report view with column headings; LVS_SHOWSELALWAYS keeps the selected rows highlighted while
// focus sits on the move and remove buttons that act on them.
constexpr DWORD kList =
    LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL;
// Both list views share one rectangle (7, 26, 506 by 220), so the dialog has to keep exactly one
// of them visible, and the kind combo picks which. The combo's height of 60 is the height of its
// dropped-down list, not of the closed box.
DialogTemplate CombineFileTemplate() {
    return {IDD_COMBINE_FILE,
            "合并日志文件",
            520,
            300,
            0,
            {
                {IDC_TOOLS_STATIC, WC_STATIC, "选择日志类型", 0, 7, 9, 60, 10},
                {IDC_COMBINE_KIND, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 70, 7, 120, 60},
                {IDC_COMBINE_ADD, WC_BUTTON, "选择文件(&A)", kButton, 200, 6, 60, 14},
                {IDC_COMBINE_UP, WC_BUTTON, "上移", kButton, 265, 6, 40, 14},
                {IDC_COMBINE_DOWN, WC_BUTTON, "下移", kButton, 310, 6, 40, 14},
                {IDC_COMBINE_REMOVE, WC_BUTTON, "删除(&D)", kButton, 355, 6, 50, 14},
                {IDC_COMBINE_CLEAR, WC_BUTTON, "清空(&C)", kButton, 410, 6, 50, 14},
                {IDC_COMBINE_LTE_LIST, WC_LISTVIEW, "", kList, 7, 26, 506, 220},
                {IDC_COMBINE_CS_LIST, WC_LISTVIEW, "", kList, 7, 26, 506, 220},
                {IDC_TOOLS_STATIC, WC_STATIC, "存放路径", 0, 7, 256, 40, 10},
                {IDC_COMBINE_NEW_PATH, WC_EDIT, "", kReadOnlyEdit, 50, 254, 400, 14},
                {IDC_COMBINE_BROWSE, WC_BUTTON, "浏览...", kButton, 455, 254, 58, 14},
                {IDOK, WC_BUTTON, "合并", BS_DEFPUSHBUTTON | WS_TABSTOP, 400, 278, 55, 14},
                {IDCANCEL, WC_BUTTON, "退出", kButton, 460, 278, 55, 14},
            }};
}

// Each time bound is split over a date picker and a time picker, so setting a bound means setting
// both controls. The two source statics start with empty text.
DialogTemplate LogPartitionTemplate() {
    constexpr DWORD kDate = DTS_SHORTDATEFORMAT | WS_TABSTOP;
    constexpr DWORD kTime = DTS_TIMEFORMAT | WS_TABSTOP;
    return {IDD_LOG_PARTITION,
            "截取日志文件",
            300,
            190,
            0,
            {
                {IDC_TOOLS_STATIC, WC_BUTTON, "源文件选择", BS_GROUPBOX, 7, 7, 286, 80},
                {IDC_TOOLS_STATIC, WC_STATIC, "源  文  件：", 0, 15, 22, 45, 10},
                {IDC_PARTITION_SOURCE, WC_EDIT, "", kReadOnlyEdit, 62, 20, 165, 14},
                {IDC_PARTITION_BROWSE_SOURCE, WC_BUTTON, "浏览...(&S)", kButton, 232, 20, 55, 14},
                {IDC_PARTITION_SOURCE_START, WC_STATIC, "", 0, 62, 40, 165, 10},
                {IDC_PARTITION_SOURCE_END, WC_STATIC, "", 0, 62, 52, 165, 10},
                {IDC_TOOLS_STATIC, WC_STATIC, "目标文件：", 0, 15, 68, 45, 10},
                {IDC_PARTITION_TARGET, WC_EDIT, "", kReadOnlyEdit, 62, 66, 165, 14},
                {IDC_PARTITION_BROWSE_TARGET, WC_BUTTON, "浏览...(&D)", kButton, 232, 66, 55, 14},
                {IDC_TOOLS_STATIC, WC_BUTTON, "截取设置", BS_GROUPBOX, 7, 92, 286, 70},
                {IDC_TOOLS_STATIC, WC_STATIC, "起始时间：", 0, 15, 110, 45, 10},
                {IDC_PARTITION_START_DATE, DATETIMEPICK_CLASS, "", kDate, 62, 108, 100, 14},
                {IDC_PARTITION_START_TIME, DATETIMEPICK_CLASS, "", kTime, 170, 108, 80, 14},
                {IDC_TOOLS_STATIC, WC_STATIC, "结束时间：", 0, 15, 136, 45, 10},
                {IDC_PARTITION_END_DATE, DATETIMEPICK_CLASS, "", kDate, 62, 134, 100, 14},
                {IDC_PARTITION_END_TIME, DATETIMEPICK_CLASS, "", kTime, 170, 134, 80, 14},
                {IDOK, WC_BUTTON, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 180, 170, 55, 14},
                {IDCANCEL, WC_BUTTON, "取消", kButton, 240, 170, 55, 14},
            }};
}

// The lambda runs once while this file's statics are initialized, and g_added exists only to make
// it run. Until it has run, logio's module holds neither dialog.
[[maybe_unused]] const bool g_added = [] {
    CResourceModule& module = LogioResources();
    module.AddDialog(CombineFileTemplate());
    module.AddDialog(LogPartitionTemplate());
    return true;
}();

}  // namespace
