/*
 * Collects how the text file is split and named: separator, title-line flag, date format, stream
 * name and stream type. Each activation rereads the path from the first page, reads up to
 * kPreviewLines lines, and splits them with the current separator into preview rows. The third
 * page reads those rows through GetPreviewRows. ApplyConfig lets the first page set the same
 * values from a saved configuration without this page being shown.
 */
#include "logio/exchange/TextImportWizPage2.h"

#include <sys/stat.h>

#include "logio/exchange/TextImportWizPage1.h"
#include "logio/exchange/TimeText.h"
#include "logio/facade/Message.h"
#include "logio/res/ExchangeResources.h"
#include "platform/TextFile.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr int kDefaultFormat = TIMEFMT_YMD_HMS_MS;

// True only when the path names an existing regular file, so a folder or a missing path is
// refused.
bool IsRegularFile(const CString& path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

CTextImportWizPage2::CTextImportWizPage2() : CPropertyPage(IDD_TEXT_IMPORT_PAGE2) {
    // The three preset radios and the custom one are handled as one range of ids, which
    // OnSeparator indexes from IDC_TEXT_SEP_TAB.
    BindCommandRange(BN_CLICKED, IDC_TEXT_SEP_TAB, IDC_TEXT_SEP_CUSTOM,
                     [this](UINT id) { OnSeparator(id); });
    BindCommand(EN_CHANGE, IDC_TEXT_CUSTOM_SEP, [this] { OnCustomChange(); });
    OnClicked(IDC_TEXT_HEADLINE, [this] { OnHeadLine(); });
    BindCommand(CBN_SELCHANGE, IDC_TEXT_DATE_FORMAT, [this] { OnDateFormat(); });
    BindCommand(CBN_SELCHANGE, IDC_TEXT_STREAM_TYPE,
                [this] { m_streamTypeText = m_streamType.GetLBText(m_streamType.GetCurSel()); });
    BindCommand(EN_CHANGE, IDC_TEXT_STREAM_NAME, [this] { OnStreamName(); });
}

// Allows only characters below 127 that are neither digits nor letters. For example, ',' (44) or a
// space passes, while 'a', '7' or any byte from 127 up fails.
bool CTextImportWizPage2::IsSeparatorChar(unsigned char c) {
    return c < 127 && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z');
}

BOOL CTextImportWizPage2::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_streamType.SubclassDlgItem(IDC_TEXT_STREAM_TYPE, this);
    m_dateFormats.SubclassDlgItem(IDC_TEXT_DATE_FORMAT, this);
    m_custom.SubclassDlgItem(IDC_TEXT_CUSTOM_SEP, this);
    m_preview.SubclassDlgItem(IDC_TEXT_PREVIEW2, this);
    m_streamType.ResetContent();
    for (const char* type : kStreamTypes) m_streamType.AddString(type);
    m_streamType.SetCurSel(0);
    m_dateFormats.ResetContent();
    for (int i = 0; i < TIMEFMT_COUNT; ++i) m_dateFormats.AddString(TimeTextFormatName(i));
    m_dateFormats.SetCurSel(kDefaultFormat);
    CheckDlgButton(IDC_TEXT_HEADLINE, m_headLine ? 1 : 0);
    CheckRadioButton(IDC_TEXT_SEP_TAB, IDC_TEXT_SEP_CUSTOM, IDC_TEXT_SEP_TAB);
    // The custom separator is a single character, and it can be typed only after its radio button
    // is chosen.
    m_custom.SetLimitText(1);
    m_custom.EnableWindow(FALSE);
    m_preview.InsertColumn(0, "列 1", LVCFMT_LEFT, 1000);
    return TRUE;
}

void CTextImportWizPage2::SetButtons(DWORD flags) {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent())) sheet->SetWizardButtons(flags);
}

BOOL CTextImportWizPage2::OnSetActive() {
    CPropertyPage::OnSetActive();
    if (m_page1) m_path = m_page1->GetPath();
    // Returning FALSE keeps the wizard from showing this page when the path is not a regular file.
    if (!IsRegularFile(m_path)) {
        LogioMessageBox("初始化信息失败，请重试！", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // Each activation resets the stream name, so Next starts out enabled.
    m_streamName = "UnknownDevice";
    SetDlgItemText(IDC_TEXT_STREAM_NAME, m_streamName);
    m_lines.clear();
    platform::CTextFileReader file;
    CString line;
    if (file.Open(m_path))
        while (static_cast<int>(m_lines.size()) < kPreviewLines && file.ReadLine(line))
            m_lines.push_back(line);
    RebuildPreview();
    SetButtons(m_streamName.IsEmpty() ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
    return TRUE;
}

void CTextImportWizPage2::RebuildPreview() {
    // When no lines were read, the previous preview rows are kept.
    if (m_lines.empty()) return;
    m_previewRows = SplitPreviewLines(m_lines, m_separator);
    FillPreviewList(m_preview, m_previewRows);
}

void CTextImportWizPage2::OnSeparator(UINT id) {
    static const char* const kSeparators[] = {"\t", ",", ";"};
    if (id == IDC_TEXT_SEP_CUSTOM) {
        m_custom.EnableWindow(TRUE);
        m_custom.SetFocus();
        // The custom box's current text becomes the separator, which may still be empty.
        m_separator = m_custom.GetWindowText();
    } else {
        m_custom.EnableWindow(FALSE);
        // Preset ids map in order to tab, comma and semicolon, so these radios must be consecutive
        // starting at IDC_TEXT_SEP_TAB.
        m_separator = kSeparators[id - IDC_TEXT_SEP_TAB];
    }
    RebuildPreview();
}

void CTextImportWizPage2::OnCustomChange() {
    // Clearing the box below raises this change notification again; the flag makes that nested
    // call return at once.
    if (m_settingCustom) return;
    const CString text = m_custom.GetWindowText();
    if (text.IsEmpty()) return;
    if (text.GetLength() == 1 && IsSeparatorChar(static_cast<unsigned char>(text[0]))) {
        m_customSeparator = text;
        m_separator = text;
        RebuildPreview();
        return;
    }
    MessageBox("请输入一个符号", kLogioCaption, MB_OK);
    m_settingCustom = true;
    m_custom.SetWindowText("");
    m_settingCustom = false;
    m_customSeparator.Empty();
    m_separator.Empty();
}

void CTextImportWizPage2::OnHeadLine() {
    m_headLine = IsDlgButtonChecked(IDC_TEXT_HEADLINE) ? 1 : 0;
}

void CTextImportWizPage2::OnDateFormat() {
    const int index = m_dateFormats.GetCurSel();
    // Index 0, no selection (-1), or an index past the list all fall back to the
    // TIMEFMT_TIME_OF_DAY name.
    m_dateFormat = index > 0 && index < TIMEFMT_COUNT ? TimeTextFormatName(index)
                                                      : TimeTextFormatName(TIMEFMT_TIME_OF_DAY);
}

void CTextImportWizPage2::OnStreamName() {
    m_streamName = GetDlgItem(IDC_TEXT_STREAM_NAME)->GetWindowText();
    SetButtons(m_streamName.IsEmpty() ? PSWIZB_BACK : PSWIZB_BACK | PSWIZB_NEXT);
}

LRESULT CTextImportWizPage2::OnWizardNext() {
    if (m_streamName.IsEmpty()) return -1;
    // The format is read again here so the stored value matches the combo's selection even if it
    // was never changed.
    OnDateFormat();
    return 0;
}

void CTextImportWizPage2::ApplyConfig(const CString& streamName, const CString& dateFormat,
                                      const CString& separator, int headLine) {
    m_streamName = streamName;
    m_dateFormat = dateFormat;
    m_separator = separator;
    m_headLine = headLine;
}
