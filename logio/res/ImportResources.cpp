// Templates of the log import dialogs, added to logio's module when the
// library loads.
#include "logio/res/ImportResources.h"

#include "logio/res/LogioResources.h"
#include "platform/ui/Styles.h"

namespace {

// The child page is 300 by 24 with an empty caption and one button at y 5, 14 high, leaving 5
// below it.
DialogTemplate ImportFileChildTemplate() {
    return {IDD_IMPORT_FILE_CHILD,
            "",
            300,
            24,
            0,
            {
                {IDC_IMPORT_SETTINGS, WC_BUTTON, "导入设置(&I)", BS_PUSHBUTTON | WS_TABSTOP, 7, 5,
                 70, 14},
            }};
}

// Both labels share IDC_IMPORT_STATIC, so code cannot address either by identifier. The two auto
// check boxes toggle independently, and the only closing button is OK.
DialogTemplate FixUEFacTemplate() {
    return {IDD_FIX_UE_FAC,
            "修正手机类型",
            240,
            120,
            0,
            {
                {IDC_IMPORT_STATIC, WC_STATIC,
                 "当前日志此时上报的手机类型有误，可能导致数据流偏差。", 0, 7, 7, 226, 10},
                {IDC_IMPORT_STATIC, WC_STATIC, "请选择期望替代的手机类型：", 0, 7, 24, 226, 10},
                {IDC_FIX_UE_FAC_LIST, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP, 7, 38, 150,
                 80},
                {IDC_FIX_KEEP_FOR_LOG, WC_BUTTON, "此次导入时，对当前日志保持该选择",
                 BS_AUTOCHECKBOX | WS_TABSTOP, 7, 58, 226, 10},
                {IDC_FIX_KEEP_FOR_ALL, WC_BUTTON, "此次导入时，对所有日志保持该选择",
                 BS_AUTOCHECKBOX | WS_TABSTOP, 7, 72, 226, 10},
                {IDOK, WC_BUTTON, "确定", BS_DEFPUSHBUTTON | WS_TABSTOP, 183, 98, 50, 14},
            }};
}

// Registers both templates while this constant is initialised; the returned bool only gives the
// lambda something to initialise.
[[maybe_unused]] const bool g_added = [] {
    CResourceModule& module = LogioResources();
    module.AddDialog(ImportFileChildTemplate());
    module.AddDialog(FixUEFacTemplate());
    return true;
}();

}  // namespace
