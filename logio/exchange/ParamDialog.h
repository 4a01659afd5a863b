// The parameter selection dialog: the parameter tree, to map one text
// column to an IE, or a flat list of candidate names to choose one from.
#pragma once

#include <map>
#include <vector>

#include "logio/host/MarkupMSXML.h"
#include "platform/CString.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeCtrl.h"

class CParamDialog : public CDialog {
public:
    enum ModeEnum { MODE_COLUMN_MAP = 0, MODE_LIST = 1 };

    // Column-mapping mode: the choice goes into the caller's map under column.
    CParamDialog(int column, std::map<int, CString>* columnMap, CWnd* parent = nullptr);
    // List mode: kind 1 to 6 (RNC ... custom scrambling-code group), protocol
    // 1, 2 or 7; names already matched elsewhere cannot be chosen.
    CParamDialog(int kind, int protocol, std::vector<CString>* names, std::vector<CString>* matched,
                 CWnd* parent = nullptr);

    // In column-mapping mode a tree file that cannot be loaded is reported
    // and raises CParamTreeError; the dialog does not open.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    // The name chosen in list mode.
    const CString& GetSelectedName() const { return m_selectedName; }
    // The root text of list mode: protocol prefix and element kind.
    static CString ListRootText(int kind, int protocol);

private:
    void OnDoubleClick(NMHDR* header, LRESULT* result);
    void Choose();

    CString m_selectedName;
    std::map<int, CString>* m_columnMap = nullptr;
    int m_column = -1;
    CTreeCtrl m_tree;
    CImageList m_images;
    CMarkupMSXML m_xml;
    int m_mode = MODE_COLUMN_MAP;
    int m_kind = 0;
    int m_protocol = 0;
    std::vector<CString>* m_names = nullptr;
    std::vector<CString>* m_matched = nullptr;
};
