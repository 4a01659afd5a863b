/*
 * Lets the user set one parameter's export limits inside its valid range. The constructor keeps
 * the values as text for the edit controls, and OnInitDialog shows them. OnOK reads them back,
 * validates them and stores them in m_limit.
 */
#include "logio/exchange/SelExportDialog.h"

#include <charconv>
#include <cmath>

#include "logio/facade/Message.h"
#include "logio/host/HostDefs.h"
#include "logio/res/TextExportResources.h"

namespace {

// The whole text as a finite number (blanks around it allowed).
bool ParseBound(CString text, double& value) {
    text.Trim();
    const char* first = text.GetString();
    const char* last = first + text.GetLength();
    // from_chars takes no leading plus sign, so it is skipped here. Trailing text fails the end
    // check, and out-of-range values, inf and nan also fail. For example, " +2.5 " gives 2.5,
    // while "2.5dB" fails.
    if (first != last && *first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last && std::isfinite(value);
}

}  // namespace

CSelExportDialog::CSelExportDialog(const CString& name, double validMin, double validMax,
                                   const struct_ExpIELimit& current, CWnd* parent)
    : CDialog(IDD_SEL_EXPORT, parent),
      m_limit(current),
      m_name(name),
      m_validMin(NumberText(validMin)),
      m_validMax(NumberText(validMax)),
      m_min(NumberText(current.dMin)),
      m_max(NumberText(current.dMax)),
      m_validMinValue(validMin),
      m_validMaxValue(validMax) {
    m_limit.strName = name;
}

CString CSelExportDialog::NumberText(double value) {
    // kNoValueD gives an empty text; -85 gives "-85.000000".
    return value == kNoValueD ? CString() : CString::Formatted("%f", value);
}

BOOL CSelExportDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_SEL_NAME, m_name);
    SetDlgItemText(IDC_SEL_VALID_MIN, m_validMin);
    SetDlgItemText(IDC_SEL_VALID_MAX, m_validMax);
    SetDlgItemText(IDC_SEL_MIN, m_min);
    SetDlgItemText(IDC_SEL_MAX, m_max);
    return TRUE;
}

void CSelExportDialog::OnOK() {
    GetDlgItemText(IDC_SEL_MIN, m_min);
    GetDlgItemText(IDC_SEL_MAX, m_max);
    // An empty bound is the valid one.
    double lo = m_validMinValue, hi = m_validMaxValue;
    bool read = true;
    if (m_min.IsEmpty())
        m_min = m_validMin;
    else
        read = ParseBound(m_min, lo);
    if (m_max.IsEmpty())
        m_max = m_validMax;
    else
        read = ParseBound(m_max, hi) && read;
    // With a valid range of -120 to -20, min -90 and max empty give -90 to -20. Min -10 is refused
    // and the dialog stays open.
    if (!read || !(m_validMinValue <= lo && lo <= hi && hi <= m_validMaxValue)) {
        MessageBox("门限值设置错误，请重设！", kLogioCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_limit.dMin = lo;
    m_limit.dMax = hi;
    CDialog::OnOK();
}
