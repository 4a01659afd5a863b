/*
 * Runs the parameter picker in one of two modes chosen by the constructor. In mapping mode it maps
 * a text column to a tree leaf, written into the caller's map. In list mode it picks one name from
 * a flat list, kept in m_selectedName. DoModal loads the tree file first in mapping mode, and
 * OnInitDialog fills the tree from it or from the names. OK and a double-click on a leaf label
 * both go through Choose, which refuses names already used and ends the dialog only on success.
 */
#include "logio/exchange/ParamDialog.h"

#include "logio/exchange/ParamTree.h"
#include "logio/facade/Message.h"
#include "logio/res/ExchangeResources.h"
#include "platform/ui/DataExchange.h"

CParamDialog::CParamDialog(int column, std::map<int, CString>* columnMap, CWnd* parent)
    : CDialog(IDD_PARAM_DIALOG, parent), m_columnMap(columnMap), m_column(column) {
    // Both constructors bind the same double-click handler. This one leaves m_mode at
    // MODE_COLUMN_MAP.
    BindNotify(NM_DBLCLK, IDC_PARAM_TREE, [this](NMHDR* h, LRESULT* r) { OnDoubleClick(h, r); });
}

CParamDialog::CParamDialog(int kind, int protocol, std::vector<CString>* names,
                           std::vector<CString>* matched, CWnd* parent)
    : CDialog(IDD_PARAM_DIALOG, parent),
      m_mode(MODE_LIST),
      m_kind(kind),
      m_protocol(protocol),
      m_names(names),
      m_matched(matched) {
    BindNotify(NM_DBLCLK, IDC_PARAM_TREE, [this](NMHDR* h, LRESULT* r) { OnDoubleClick(h, r); });
}

CString CParamDialog::ListRootText(int kind, int protocol) {
    static const char* const kPrefixes[] = {"", "TD-SCDMA ", "GSM ", "", "", "", "", "LTE "};
    static const char* const kKinds[] = {"",       "RNC",     "NodeB",       "小区",
                                         "TD邻区", "GSM邻区", "自定义扰码组"};
    CString text;
    // Out-of-range indexes add nothing. Kind 3 with protocol 1 gives "TD-SCDMA 小区"; kind 9 with
    // protocol 0 gives an empty text.
    if (protocol >= 0 && protocol < 8) text += kPrefixes[protocol];
    if (kind >= 0 && kind < 7) text += kKinds[kind];
    return text;
}

INT_PTR CParamDialog::DoModal() {
    // The tree file must be in m_xml before CDialog::DoModal, because OnInitDialog builds the tree
    // from m_xml without loading it again.
    if (m_mode == MODE_COLUMN_MAP && !LoadParamTree(m_xml)) {
        const CString text = "加载配置文件失败！";
        LogioMessageBox(text, MB_OK | MB_ICONSTOP);
        throw CParamTreeError(text);
    }
    return CDialog::DoModal();
}

void CParamDialog::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDC_PARAM_TREE, m_tree); }

BOOL CParamDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CreateParamTreeImages(m_images);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_tree.DeleteAllItems();
    if (m_mode == MODE_COLUMN_MAP) {
        BuildParamTree(m_xml, m_tree);
    } else {
        HTREEITEM root =
            m_tree.InsertItem(ListRootText(m_kind, m_protocol), PARAMIMAGE_GROUP, PARAMIMAGE_GROUP);
        if (m_names)
            for (const CString& name : *m_names)
                m_tree.InsertItem(name, PARAMIMAGE_PARAM, PARAMIMAGE_PARAM, root);
        m_tree.Expand(root, TVE_EXPAND);
    }
    return TRUE;
}

void CParamDialog::OnDoubleClick(NMHDR*, LRESULT* result) {
    *result = 0;
    UINT flags = 0;
    // The hit test uses the selected item's point, not the mouse position, and runs only while an
    // item is selected. Items with children are ignored.
    CPoint point = m_tree.ItemPoint(m_tree.GetSelectedItem());
    HTREEITEM hit = m_tree.GetSelectedItem() ? m_tree.HitTest(point, &flags) : nullptr;
    if (hit && (flags & TVHT_ONITEMLABEL) && !m_tree.ItemHasChildren(hit)) Choose();
}

void CParamDialog::OnOK() { Choose(); }

void CParamDialog::Choose() {
    HTREEITEM item = m_tree.GetSelectedItem();
    // Only leaves can be chosen; otherwise the dialog stays open.
    if (!item || m_tree.ItemHasChildren(item)) {
        MessageBox("请选择一个参数!", kLogioCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const CString name = m_tree.GetItemText(item);
    if (name.IsEmpty()) return;
    if (m_mode == MODE_COLUMN_MAP) {
        // A case-insensitive search through every mapped column, this column included, so choosing
        // the same name again is refused. The message shows the column 1-based.
        for (const auto& [column, mapped] : *m_columnMap) {
            if (mapped.CompareNoCase(name) == 0) {
                CString text;
                text.Format("该参数已经被第%d列映射!", column + 1);
                MessageBox(text, kLogioCaption, MB_OK | MB_ICONEXCLAMATION);
                return;
            }
        }
        (*m_columnMap)[m_column] = name;
    } else {
        // List mode compares case-sensitively with the names already matched. A null list skips
        // the check.
        if (m_matched)
            for (const CString& matched : *m_matched)
                if (matched == name) {
                    MessageBox("该参数已经被匹配！", kLogioCaption, MB_OK | MB_ICONEXCLAMATION);
                    return;
                }
        m_selectedName = name;
    }
    EndDialog(IDOK);
}
