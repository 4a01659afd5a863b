// Templates of the text export wizard and its limit dialog, added to logio's
// module when the library loads.
#include "logio/res/TextExportResources.h"

#include "logio/res/LogioResources.h"
#include "platform/ui/Styles.h"

namespace {

// These constants are shared by the four templates below. The unnamed namespace keeps them and the
// page functions from colliding with same-named ones in other resource files.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// A plain tree with no check boxes. Pages one and two both use it under the same IDC_EXPORT_TREE,
// which works because control identifiers are looked up within one dialog.
constexpr DWORD kTree = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                        WS_BORDER | WS_TABSTOP | WS_VSCROLL;
// Read-only edits leave out WS_TABSTOP, so Tab skips them; kEdit adds it for fields the user types
// into.
constexpr DWORD kReadOnly = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// All labels and the separator group box share this one identifier, so none of them can be
// addressed individually.
constexpr UINT kStatic = IDC_TEXT_EXPORT_STATIC;

DialogTemplate Page1Template() {
    return {IDD_TEXT_EXPORT_PAGE1,
            "文本文件导出向导--第一步",
            320,
            220,
            0,
            {
                {kStatic, WC_STATIC, "请选择数据流", 0, 7, 7, 120, 10},
                {IDC_EXPORT_TREE, WC_TREEVIEW, "", kTree, 7, 20, 306, 193},
            }};
}

// Three columns: the tree from 7 to 137, the buttons from 143 to 183, and the chosen list from 189
// to 313, seven short of the 320 width.
DialogTemplate Page2Template() {
    // Without LVS_SINGLESEL, several chosen rows can be selected at once.
    constexpr DWORD kList = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VSCROLL;
    return {IDD_TEXT_EXPORT_PAGE2,
            "文本文件导出向导--第二步",
            320,
            220,
            0,
            {
                {IDC_EXPORT_TREE, WC_TREEVIEW, "", kTree, 7, 7, 130, 206},
                {IDC_EXPORT_ADD, WC_BUTTON, "选择 >", kButton, 143, 40, 40, 14},
                {IDC_EXPORT_REMOVE, WC_BUTTON, "< 清除", kButton, 143, 60, 40, 14},
                {IDC_EXPORT_CLEAR, WC_BUTTON, "清空", kButton, 143, 80, 40, 14},
                {IDC_EXPORT_UP, WC_BUTTON, "上移", kButton, 143, 120, 40, 14},
                {IDC_EXPORT_DOWN, WC_BUTTON, "下移", kButton, 143, 140, 40, 14},
                {IDC_EXPORT_CHOSEN, WC_LISTVIEW, "", kList, 189, 7, 124, 206},
            }};
}

DialogTemplate Page3Template() {
    constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
    // WS_GROUP on the Tab radio starts the separator group; the 20-wide custom-separator edit sits
    // beside the custom radio.
    return {IDD_TEXT_EXPORT_PAGE3,
            "文本文件导出向导--第三步",
            320,
            160,
            0,
            {
                {kStatic, WC_BUTTON, "分隔符", BS_GROUPBOX, 7, 7, 306, 30},
                {IDC_EXPORT_SEP_TAB, WC_BUTTON, "Tab", kRadio | WS_GROUP, 15, 19, 40, 10},
                {IDC_EXPORT_SEP_COMMA, WC_BUTTON, "逗号", kRadio, 60, 19, 40, 10},
                {IDC_EXPORT_SEP_SEMICOLON, WC_BUTTON, "分号", kRadio, 105, 19, 40, 10},
                {IDC_EXPORT_SEP_CUSTOM, WC_BUTTON, "自定义", kRadio, 150, 19, 45, 10},
                {IDC_EXPORT_CUSTOM_SEP, WC_EDIT, "", kEdit, 200, 17, 20, 14},
                {IDC_EXPORT_TITLE, WC_BUTTON, "输出参数名到文本文件首行", kCheck, 7, 46, 150, 10},
                {IDC_EXPORT_UNITS, WC_BUTTON, "输出参数单位", kCheck, 165, 46, 80, 10},
                {IDC_EXPORT_FILL, WC_BUTTON, "补全输出数据", kCheck, 7, 62, 150, 10},
                {kStatic, WC_STATIC, "输出文件：", 0, 7, 84, 50, 10},
                {IDC_EXPORT_PATH, WC_EDIT, "", kReadOnly, 60, 82, 190, 14},
                {IDC_EXPORT_BROWSE, WC_BUTTON, "浏览...", kButton, 256, 82, 55, 14},
            }};
}

// The valid-range fields are read-only and the set-range fields are editable. OK is the default
// button at x 100 and Cancel is at 160, both 50 wide, ending at 210.
DialogTemplate SelExportTemplate() {
    return {IDD_SEL_EXPORT,
            "参数导出设置",
            220,
            130,
            0,
            {
                {kStatic, WC_STATIC, "参数：", 0, 7, 9, 50, 10},
                {IDC_SEL_NAME, WC_EDIT, "", kReadOnly, 60, 7, 150, 14},
                {kStatic, WC_STATIC, "最小有效值", 0, 7, 31, 50, 10},
                {IDC_SEL_VALID_MIN, WC_EDIT, "", kReadOnly, 60, 29, 150, 14},
                {kStatic, WC_STATIC, "最大有效值", 0, 7, 51, 50, 10},
                {IDC_SEL_VALID_MAX, WC_EDIT, "", kReadOnly, 60, 49, 150, 14},
                {kStatic, WC_STATIC, "设定最小值", 0, 7, 71, 50, 10},
                {IDC_SEL_MIN, WC_EDIT, "", kEdit, 60, 69, 150, 14},
                {kStatic, WC_STATIC, "设定最大值", 0, 7, 91, 50, 10},
                {IDC_SEL_MAX, WC_EDIT, "", kEdit, 60, 89, 150, 14},
                {IDOK, WC_BUTTON, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 110, 50, 14},
                {IDCANCEL, WC_BUTTON, "取消", kButton, 160, 110, 50, 14},
            }};
}

// Adds the four templates as a side effect of initialising this constant; the bool is never read.
[[maybe_unused]] const bool g_added = [] {
    CResourceModule& module = LogioResources();
    module.AddDialog(Page1Template());
    module.AddDialog(Page2Template());
    module.AddDialog(Page3Template());
    module.AddDialog(SelExportTemplate());
    return true;
}();

}  // namespace
