// The import settings sheet of the log file dialog: the IE selection page
// and the merge-averaging page, OK and Cancel without Apply.
#pragma once

#include "platform/ui/PropertySheet.h"

class CSelImportDialog;

class CImportWiz : public CPropertySheet {
public:
    static constexpr const char* kCaption = "文件导入设置";

    explicit CImportWiz(CWnd* parent = nullptr);

    // The page asked before OK closes the sheet.
    void SetSelectionPage(CSelImportDialog* page) { m_selection = page; }

    // OK closes only when the IE selection page agrees.
    BOOL OnCommand(UINT id, UINT code) override;

private:
    CSelImportDialog* m_selection = nullptr;
};
