// Second step of the text export wizard: the parameters to export, picked
// from the parameter tree cut down to what the chosen stream carries, in
// the order of the chosen list, each with an optional limit.
#pragma once

#include <list>
#include <set>
#include <vector>

#include "logio/exchange/TextExporter.h"
#include "logio/host/MarkupMSXML.h"
#include "platform/CString.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeCtrl.h"

class CTextExportWizPage1;
class IDataStream;

class CTextExportWizPage2 : public CPropertyPage {
public:
    explicit CTextExportWizPage2(CTextExportWizPage1* page1);

    // A tree file that cannot be loaded is reported and raises CParamTreeError.
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    // The chosen names in list order, taken on Next.
    const std::vector<CString>& GetChosenNames() const { return m_chosen; }
    const ExpIELimitMap& GetLimits() const { return m_limits; }

private:
    // The export tree under parent: the generic tree without text IEs and
    // without the fixed time and position columns.
    void AddNode(HTREEITEM parent);
    // Shows the stream's parameters; false when they cannot be shown.
    bool ShowStream(IDataStream* stream);
    // Removes leaves the stream does not carry, then groups left empty.
    void Prune(HTREEITEM item);
    void CollectLeaves(HTREEITEM item, std::vector<CString>& names) const;
    void OnAdd();
    void OnRemove();
    void OnClear();
    void OnMove(bool up);
    void OnDoubleClick(NMHDR* header, LRESULT* result);
    void SetLimitColumns(int row, const struct_ExpIELimit* limit);
    void UpdateButtons();

    CImageList m_images;
    CTreeCtrlEx m_tree;
    CListCtrl m_list;
    CMarkupMSXML m_xml;
    std::list<CString> m_ieNames;
    std::set<CString> m_ieSet;
    IDataStream* m_shown = nullptr;
    std::vector<CString> m_chosen;
    ExpIELimitMap m_limits;
    CTextExportWizPage1* m_page1;
};
