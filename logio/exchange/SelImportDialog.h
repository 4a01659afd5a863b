// The IE import selection page of the import settings sheet: the parameters
// of the parameter tree with check boxes, templates of a selection saved and
// loaded as XML, and the checked leaves turned into the import's IE settings.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "logio/host/MarkupMSXML.h"
#include "logio/host/ProjectRecords.h"
#include "platform/CString.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeCtrl.h"

// A selection template as read from a file: leaf name to element name.
struct ImportTemplateRead {
    bool isTemplate = false;  // the document element is IMPSETTING
    std::map<CString, CString> selection;
    // Entries left out, each naming its line ("第3行: ...").
    std::vector<CString> skipped;
    CString error;  // why the file could not be read as XML
};

class CSelImportDialog : public CPropertyPage {
public:
    // The template filter of the file dialogs.
    static constexpr const char* kTemplateFilter = "配置模板(*.xml)|*.xml|";

    CSelImportDialog();

    void SetFirstOpen(int firstOpen) { m_firstOpen = firstOpen; }
    void SetPrevSettings(const ImpIESettingMap& settings) { m_prevSettings = settings; }
    // Valid after OK.
    ImpIESettingMap GetResultSettings() const { return m_result; }
    // Asked before the sheet closes with OK: 1 closes, 0 stays (the user
    // declined to leave a whole protocol out).
    int CanClose();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // The page's template files. Reading trusts nothing in the file: an IE
    // entry without a leaf name or element name, or naming an IE the project
    // does not know, is left out and reported with its line. False when the
    // file is not readable XML (error says why).
    static bool ReadTemplate(const CString& path, ImportTemplateRead& out);
    static bool ParseTemplate(const CString& text, ImportTemplateRead& out);
    // Writes IMPSETTING with one IE per entry, in the map's order; false with
    // the reason when the file cannot be written.
    static bool WriteTemplate(const CString& path, const std::map<CString, CString>& selection,
                              CString* error = nullptr);

    // For the sheet's driver and tests.
    CMutiTreeCtrl& Tree() { return m_tree; }
    const std::map<CString, CString>& GetTemplateSelection() const { return m_templateSelection; }
    const std::map<CString, CString>& GetArrayNames() const { return m_arrayNames; }
    const CImageList& StateImages() const { return m_stateImages; }

private:
    void BuildTree();
    HTREEITEM AddElement(HTREEITEM parent);
    void AddChildren(HTREEITEM parent);
    void SetDefaultCheck(HTREEITEM item, bool checkedByFile);
    void GatherChecked();
    void GatherChecked(HTREEITEM item);
    CString ElementName(const CString& leaf) const;
    void SetRange(struct_ImpIESetting& setting) const;
    bool IsSelected(HTREEITEM item) const;
    void OnLoadTemplate();
    void OnSaveTemplate();
    void OnSelChanged(NMHDR* header, LRESULT* result);

    CMutiTreeCtrl m_tree;
    CImageList m_stateImages;
    CImageList m_nodeImages;
    CMarkupMSXML m_xml;
    std::map<CString, int> m_inserted;
    std::map<CString, CString> m_arrayNames;
    ImpIESettingMap m_prevSettings;
    std::list<CString> m_checkedNames;
    ImpIESettingMap m_result;
    HTREEITEM m_scanner = nullptr;
    int m_firstOpen = 1;
    int m_ready = 0;
    std::map<CString, CString> m_templateSelection;
    bool m_loaded = false;
};
