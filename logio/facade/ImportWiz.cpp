/*
 * A property sheet without Apply, whose OK is swallowed while the IE selection page refuses to
 * close.
 */
#include "logio/facade/ImportWiz.h"

#include "logio/exchange/SelImportDialog.h"

CImportWiz::CImportWiz(CWnd* parent) : CPropertySheet(kCaption, parent) {
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

BOOL CImportWiz::OnCommand(UINT id, UINT code) {
    if (id == IDOK && code == BN_CLICKED && m_selection && m_selection->GetSafeHwnd() &&
        !m_selection->CanClose())
        return TRUE;
    return CPropertySheet::OnCommand(id, code);
}
