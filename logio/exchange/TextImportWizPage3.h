// Third step of the text import wizard: the mapping of text columns to IEs,
// proposed from the column titles, and the configuration save.
#pragma once

#include <map>

#include "platform/CString.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"

class CTextImportWizPage1;
class CTextImportWizPage2;

class CTextImportWizPage3 : public CPropertyPage {
public:
    CTextImportWizPage3();
    void SetPages(CTextImportWizPage1* page1, CTextImportWizPage2* page2);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;

    const std::map<int, CString>& GetColumnMap() const { return m_columnMap; }
    void SetColumnMap(const std::map<int, CString>& map) { m_columnMap = map; }
    int GetSelectedColumn() const { return m_selectedColumn; }
    // True when some mapped column carries the time IE.
    bool HasTimeColumn() const;

private:
    void Rebuild();
    void OnMappingChanged(NMHDR* header, LRESULT* result);
    void OnPreviewHeader(NMHDR* header, LRESULT* result);
    void OnPreviewDraw(NMHDR* header, LRESULT* result);
    void OnMap();
    void OnClearAll();
    void OnRemove();
    void OnSaveConfig();
    void UpdateButtons();
    void SelectColumn(int column);

    std::map<int, CString> m_columnMap;
    CListCtrl m_mapping;
    CListCtrl m_preview;
    CString m_path;
    int m_selectedColumn = -1;
    CTextImportWizPage1* m_page1 = nullptr;
    CTextImportWizPage2* m_page2 = nullptr;
};
