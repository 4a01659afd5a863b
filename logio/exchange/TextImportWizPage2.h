// Second step of the text import wizard: separator, title line, date format,
// stream name and type, with a preview of the file's first lines.
#pragma once

#include <vector>

#include "logio/exchange/TextPreview.h"
#include "platform/CString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"

class CTextImportWizPage1;

class CTextImportWizPage2 : public CPropertyPage {
public:
    static constexpr int kPreviewLines = 10;
    static constexpr const char* kStreamTypes[] = {"下行数据流", "上行数据流", "扫频数据流"};

    CTextImportWizPage2();
    void SetFirstPage(CTextImportWizPage1* page1) { m_page1 = page1; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    const CString& GetStreamName() const { return m_streamName; }
    const CString& GetSeparator() const { return m_separator; }
    const CString& GetDateFormat() const { return m_dateFormat; }
    int GetHeadLine() const { return m_headLine; }
    const CString& GetStreamTypeText() const { return m_streamTypeText; }
    const TextPreviewRows& GetPreviewRows() const { return m_previewRows; }
    // What a loaded configuration sets.
    void ApplyConfig(const CString& streamName, const CString& dateFormat, const CString& separator,
                     int headLine);
    // True for a character the custom separator may be.
    static bool IsSeparatorChar(unsigned char c);

private:
    void OnSeparator(UINT id);
    void OnCustomChange();
    void OnHeadLine();
    void OnDateFormat();
    void OnStreamName();
    void RebuildPreview();
    void SetButtons(DWORD flags);

    CString m_streamName;
    CString m_separator = "\t";
    CString m_dateFormat = "hh:nn:ss.ms";
    int m_headLine = 1;
    CString m_path;
    TextPreviewRows m_previewRows;
    CString m_customSeparator;
    std::vector<CString> m_lines;
    CString m_streamTypeText = kStreamTypes[0];

    CTextImportWizPage1* m_page1 = nullptr;
    CComboBox m_streamType;
    CComboBox m_dateFormats;
    CEdit m_custom;
    CListCtrl m_preview;
    bool m_settingCustom = false;
};
