// A name of the user's own for a spreadsheet column that matches no offered
// parameter (custom network-element data), under the name rules below.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/ui/Dialog.h"

class CCustomNetInfoDlg : public CDialog {
public:
    CCustomNetInfoDlg(std::vector<CString> used, CString header, CString initial,
                      CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    const CString& GetName() const { return m_name; }
    // The message of the first rule the name breaks, "" when it keeps them all.
    static CString BrokenRule(const CString& name);

private:
    void OnNameChanged();

    std::vector<CString> m_used;
    CString m_header;
    CString m_name;
    CString m_previous;
    bool m_restoring = false;
};
