/*
 * Builds, for the stream page 1 chose, a parameter tree from the loaded XML tree file. AddNode
 * copies the XML into tree items, Prune drops leaves the stream lacks and groups left empty, and a
 * second pass keeps only the stream's protocol branch. The user adds leaves from the tree into a
 * list, can remove, clear or reorder rows, and can double-click a row to give it a min/max limit,
 * which is kept in m_limits under the parameter name. Tree, list and limits are rebuilt only when
 * the stream differs from the one already shown, so choices survive Back and Next when the stream
 * stays the same.
 */
#include "logio/exchange/TextExportWizPage2.h"

#include <algorithm>

#include "logio/exchange/ParamTree.h"
#include "logio/exchange/SelExportDialog.h"
#include "logio/exchange/TextExportWizPage1.h"
#include "logio/facade/Message.h"
#include "logio/host/HostDefs.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/res/TextExportResources.h"

namespace {

// swapRows loops from COL_NAME to COL_MAX, so these indices must stay contiguous.
enum { COL_NAME = 0, COL_MIN = 1, COL_MAX = 2 };

// AddNode leaves out these names, together with anything under them.
bool IsFixedColumn(const CString& name) {
    return name == "RecordTime" || name == "Longitude" || name == "Latitude";
}

}  // namespace

CTextExportWizPage2::CTextExportWizPage2(CTextExportWizPage1* page1)
    : CPropertyPage(IDD_TEXT_EXPORT_PAGE2), m_page1(page1) {
    OnClicked(IDC_EXPORT_ADD, [this] { OnAdd(); });
    OnClicked(IDC_EXPORT_REMOVE, [this] { OnRemove(); });
    OnClicked(IDC_EXPORT_CLEAR, [this] { OnClear(); });
    OnClicked(IDC_EXPORT_UP, [this] { OnMove(true); });
    OnClicked(IDC_EXPORT_DOWN, [this] { OnMove(false); });
    BindNotify(NM_DBLCLK, IDC_EXPORT_CHOSEN,
               [this](NMHDR* h, LRESULT* r) { OnDoubleClick(h, r); });
}

BOOL CTextExportWizPage2::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_EXPORT_TREE, this);
    m_list.SubclassDlgItem(IDC_EXPORT_CHOSEN, this);
    CreateParamTreeImages(m_images);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_list.InsertColumn(COL_NAME, "导出参数", LVCFMT_LEFT, 100);
    m_list.InsertColumn(COL_MIN, "最小值", LVCFMT_LEFT, 55);
    m_list.InsertColumn(COL_MAX, "最大值", LVCFMT_LEFT, 55);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                            LVS_EX_HEADERDRAGDROP);
    // m_xml is loaded once here and walked again by ShowStream on every stream change. On failure
    // the error is shown and then thrown, so the page never opens without a tree.
    if (!LoadParamTree(m_xml)) {
        const CString text = "加载参数配置文件失败！不能正常显示参数";
        LogioMessageBox(text, MB_OK | MB_ICONSTOP);
        throw CParamTreeError(text);
    }
    return TRUE;
}

void CTextExportWizPage2::UpdateButtons() {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
        sheet->SetWizardButtons(m_list.GetItemCount() > 0 ? PSWIZB_BACK | PSWIZB_NEXT
                                                          : PSWIZB_BACK);
}

BOOL CTextExportWizPage2::OnSetActive() {
    CPropertyPage::OnSetActive();
    IDataStream* stream = m_page1 ? m_page1->GetStream() : nullptr;
    // When the same stream comes back after Back, ShowStream is not called and the list and limits
    // are kept. A null stream makes ShowStream return false.
    if (stream != m_shown && !ShowStream(stream)) {
        // Clearing m_shown makes the next activation try again even with the same stream;
        // returning FALSE keeps the page from being shown.
        m_shown = nullptr;
        LogioMessageBox("初始化信息失败，请重试！", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    UpdateButtons();
    return TRUE;
}

bool CTextExportWizPage2::ShowStream(IDataStream* stream) {
    if (!stream) return false;
    m_ieNames = stream->GetIENames();
    // The set gives fast name lookups for Prune and OnAdd.
    m_ieSet = std::set<CString>(m_ieNames.begin(), m_ieNames.end());
    const CString protocol = stream->GetProtocol();
    m_tree.DeleteAllItems();
    HTREEITEM root = m_tree.InsertItem(stream->GetName(), PARAMIMAGE_STREAM, PARAMIMAGE_STREAM);
    m_xml.ResetPos();
    if (m_xml.FindElem()) AddNode(root);
    // The next sibling is taken before Prune runs, because Prune may delete the child.
    for (HTREEITEM child = m_tree.GetChildItem(root); child;) {
        HTREEITEM next = m_tree.GetNextSiblingItem(child);
        Prune(child);
        child = next;
    }
    for (HTREEITEM child = m_tree.GetChildItem(root); child;) {
        HTREEITEM next = m_tree.GetNextSiblingItem(child);
        // Protocol items are titled by their value attribute, so only the branch named after the
        // stream's protocol stays.
        if (m_tree.GetItemText(child) != protocol) m_tree.DeleteItem(child);
        child = next;
    }
    m_tree.Expand(root, TVE_EXPAND);
    // Rows and limits from an earlier stream may name parameters this stream lacks, so both are
    // cleared.
    m_list.DeleteAllItems();
    m_limits.clear();
    m_shown = stream;
    return true;
}

void CTextExportWizPage2::AddNode(HTREEITEM parent) {
    const CString tag = m_xml.GetTagName();
    const ParamNodeKindEnum kind = GetParamNodeKind(m_xml.GetAttrib("type"));
    // Event and producer roots are skipped together with their whole subtrees.
    if (kind == PARAMNODE_EVENTSROOT || kind == PARAMNODE_PRODUCERROOT) return;
    HTREEITEM item = parent;
    // A protocol item is titled by its value attribute and a parameter by its tag. A stream node
    // adds no item, so its children go under parent, and any other kind becomes a group.
    if (kind == PARAMNODE_PROTOCOL) {
        item = m_tree.InsertItem(m_xml.GetAttrib("value"), PARAMIMAGE_PROTOCOL,
                                 PARAMIMAGE_PROTOCOL, parent);
    } else if (kind == PARAMNODE_PARAMITEM) {
        // Text-typed IEs and the fixed columns are dropped before any of their children are read.
        if (g_project.GetIEMemType(g_project.GetIEID(tag)) == MEMTABLE_FIELD_TEXT ||
            IsFixedColumn(tag))
            return;
        item = m_tree.InsertItem(tag, PARAMIMAGE_PARAM, PARAMIMAGE_PARAM, parent);
    } else if (kind != PARAMNODE_STREAM) {
        item = m_tree.InsertItem(tag, PARAMIMAGE_GROUP, PARAMIMAGE_GROUP, parent);
    }
    // IntoElem and OutOfElem are paired, so m_xml returns to this element and the caller's next
    // FindElem moves on to its sibling.
    if (!m_xml.IntoElem()) return;
    while (m_xml.FindElem()) AddNode(item);
    m_xml.OutOfElem();
}

void CTextExportWizPage2::Prune(HTREEITEM item) {
    for (HTREEITEM child = m_tree.GetChildItem(item); child;) {
        HTREEITEM next = m_tree.GetNextSiblingItem(child);
        Prune(child);
        child = next;
    }
    // Children are pruned first, so a group whose leaves were all removed is now childless. For
    // example, a group with two leaves that are both missing from m_ieSet loses them both, and
    // then, having no parameter image, it is deleted here as well.
    if (m_tree.ItemHasChildren(item)) return;
    int image = 0, selected = 0;
    m_tree.GetItemImage(item, image, selected);
    if (image != PARAMIMAGE_PARAM || !m_ieSet.count(m_tree.GetItemText(item)))
        m_tree.DeleteItem(item);
}

void CTextExportWizPage2::CollectLeaves(HTREEITEM item, std::vector<CString>& names) const {
    // Selecting a group adds every parameter leaf below it, in tree order; childless non-parameter
    // items add nothing.
    if (!m_tree.ItemHasChildren(item)) {
        int image = 0, selected = 0;
        m_tree.GetItemImage(item, image, selected);
        if (image == PARAMIMAGE_PARAM) names.push_back(m_tree.GetItemText(item));
        return;
    }
    for (HTREEITEM child = m_tree.GetChildItem(item); child; child = m_tree.GetNextSiblingItem(child))
        CollectLeaves(child, names);
}

void CTextExportWizPage2::OnAdd() {
    std::vector<CString> names;
    for (HTREEITEM item = m_tree.GetFirstSelectedItem(); item;
         item = m_tree.GetNextSelectedItem(item))
        CollectLeaves(item, names);
    for (const CString& name : names) {
        // A name is added only once, even if it is reached twice, for instance when both a group
        // and one of its leaves are selected.
        if (!m_ieSet.count(name)) continue;
        bool present = false;
        for (int row = 0; row < m_list.GetItemCount() && !present; ++row)
            present = m_list.GetItemText(row, COL_NAME) == name;
        if (present) continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), name);
        // A new row starts with empty limit columns.
        SetLimitColumns(row, nullptr);
    }
    UpdateButtons();
}

void CTextExportWizPage2::OnRemove() {
    // Rows are walked from the end, so deleting one does not shift the rows still to be checked.
    for (int row = m_list.GetItemCount() - 1; row >= 0; --row) {
        if (!(m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
        m_limits.erase(m_list.GetItemText(row, COL_NAME));
        m_list.DeleteItem(row);
    }
    UpdateButtons();
}

void CTextExportWizPage2::OnClear() {
    m_list.DeleteAllItems();
    m_limits.clear();
    UpdateButtons();
}

void CTextExportWizPage2::OnMove(bool up) {
    const int count = m_list.GetItemCount();
    auto selected = [&](int row) {
        return (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    };
    // Swaps the text of all three columns and the selection. m_limits is keyed by name, so it
    // needs no change.
    auto swapRows = [&](int a, int b) {
        for (int col = COL_NAME; col <= COL_MAX; ++col) {
            const CString text = m_list.GetItemText(a, col);
            m_list.SetItemText(a, col, m_list.GetItemText(b, col));
            m_list.SetItemText(b, col, text);
        }
        const UINT stateA = m_list.GetItemState(a, LVIS_SELECTED);
        const UINT stateB = m_list.GetItemState(b, LVIS_SELECTED);
        m_list.SetItemState(a, stateB, LVIS_SELECTED);
        m_list.SetItemState(b, stateA, LVIS_SELECTED);
    };
    // A selected row at the edge stays, and so does every selected row packed
    // against it, so the block keeps its order.
    if (up) {
        // For example, with rows 1 and 2 selected: row 1 swaps with row 0, leaving rows 0 and 2
        // selected; then row 2 swaps with the now unselected row 1, so the block ends at rows 0
        // and 1.
        for (int row = 0; row < count; ++row)
            if (selected(row) && row > 0 && !selected(row - 1)) {
                swapRows(row - 1, row);
                m_list.EnsureVisible(row - 1, FALSE);
            }
    } else {
        // Walking from the bottom moves a block downward the same way as the upward walk from the
        // top.
        for (int row = count - 1; row >= 0; --row)
            if (selected(row) && row < count - 1 && !selected(row + 1)) {
                swapRows(row, row + 1);
                m_list.EnsureVisible(row + 1, FALSE);
            }
    }
}

void CTextExportWizPage2::SetLimitColumns(int row, const struct_ExpIELimit* limit) {
    // Both bounds equal to kNoValueD means no limit, and both cells are left blank; otherwise each
    // bound is shown with two decimals.
    const bool shown = limit && !(limit->dMin == kNoValueD && limit->dMax == kNoValueD);
    m_list.SetItemText(row, COL_MIN, shown ? CString::Formatted("%.2f", limit->dMin) : CString());
    m_list.SetItemText(row, COL_MAX, shown ? CString::Formatted("%.2f", limit->dMax) : CString());
}

void CTextExportWizPage2::OnDoubleClick(NMHDR* header, LRESULT* result) {
    *result = 0;
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    // A double-click below the rows reports a negative index.
    if (row < 0 || row >= m_list.GetItemCount()) return;
    const CString name = m_list.GetItemText(row, COL_NAME);
    double validMax = kNoValueD, validMin = kNoValueD;
    // Only a parameter with a known range of both bounds can be limited.
    if (!g_project.GetIEValueRangeByName(name, validMax, validMin) || validMin == kNoValueD ||
        validMax == kNoValueD)
        return;
    // The dialog opens on the stored limit, or on no limit if none is stored.
    struct_ExpIELimit current{name, kNoValueD, kNoValueD};
    if (auto it = m_limits.find(name); it != m_limits.end()) current = it->second;
    CSelExportDialog dialog(name, validMin, validMax, current, this);
    if (dialog.DoModal() != IDOK) return;
    const struct_ExpIELimit& limit = dialog.GetLimit();
    // If the dialog returns neither bound, the stored limit is removed.
    if (limit.dMin == kNoValueD && limit.dMax == kNoValueD) {
        m_limits.erase(name);
        SetLimitColumns(row, nullptr);
    } else {
        m_limits[name] = limit;
        SetLimitColumns(row, &limit);
    }
}

LRESULT CTextExportWizPage2::OnWizardNext() {
    // Returning -1 keeps the wizard on this page.
    if (m_list.GetItemCount() == 0) {
        LogioMessageBox("请选择要导出的参数！", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // m_chosen is rebuilt in list order on each Next.
    m_chosen.clear();
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        m_chosen.push_back(m_list.GetItemText(row, COL_NAME));
    return 0;
}
