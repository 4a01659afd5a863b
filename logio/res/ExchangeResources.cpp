// Templates of the parameter picker and the text import wizard, added to
// logio's module when the library loads.
#include "logio/res/ExchangeResources.h"

#include "logio/res/LogioResources.h"
#include "platform/ui/Styles.h"

namespace {

DialogTemplate ParamDialogTemplate() {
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

[[maybe_unused]] const bool g_added = [] {
    CResourceModule& module = LogioResources();
    module.AddDialog(ParamDialogTemplate());
    return true;
}();

}  // namespace
