/*
 * Property page where the user ticks the IEs an import reads, built from the parameter tree file
 * with each array collapsed into one leaf. OnInitDialog loads the file, and BuildTree walks it
 * through AddElement and AddChildren, while SetDefaultCheck sets each leaf's tick. The walk fills
 * m_arrayNames, which maps a shown leaf to the element that stands for it, and m_inserted, which
 * keeps once-shown names from repeating. OnOK gathers the ticked leaves into m_result, reusing
 * earlier settings where they exist. Templates save and restore the ticks as IMPSETTING files of
 * IE entries, with the leaf as text and the element as the name attribute.
 */
#include "logio/exchange/SelImportDialog.h"

#include "logio/exchange/ImportArrayTable.h"
#include "logio/exchange/ParamTree.h"
#include "logio/facade/Message.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/res/SelectionResources.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kTemplateElement = "IMPSETTING";
constexpr const char* kTemplateEntry = "IE";
constexpr const char* kScannerGroup = "SCANNER_DataInfo";
// State-image indexes into IDB_CHECK_STATES. INDEXTOSTATEIMAGEMASK shifts them into bits 12 to 15
// of the item state, and StateOf shifts them back.
constexpr UINT kUnchecked = 1;
constexpr UINT kChecked = 3;
constexpr COLORREF kWhite = 0x00FFFFFF;

// The names that stand for a whole array without being in the array table.
struct ExtraArray {
    // The leaf name the tree shows, and the element name that stands for it in the import.
    const char* shown;
    const char* element;
};
constexpr ExtraArray kScanArray{"UARFCN_Scan", "UARFCN_Scan_1"};
constexpr ExtraArray kL3{"L3", "MsgName"};
constexpr ExtraArray kEvent{"Event", "EventID_0"};

// These groups are moved under the scanner group when it already exists, and otherwise go to the
// root.
bool IsScannerGroup(const CString& tag) {
    return tag == "Pilot_Measurements_Scan" || tag == "PCCPCH_Measurements_Scan" ||
           tag == "RSSI_Measurements_Scan";
}

UINT StateOf(const CTreeCtrl& tree, HTREEITEM item) {
    return tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12;
}

CString LineText(int line, const CString& what) {
    return line > 0 ? CString::Formatted("第%d行: %s", line, what) : what;
}

// Reads the document element of xml as a template.
void ReadTemplateDoc(CMarkupMSXML& xml, ImportTemplateRead& out) {
    xml.ResetPos();
    // A document element other than IMPSETTING leaves isTemplate false and nothing is read.
    if (!xml.FindElem() || xml.GetTagName() != kTemplateElement) return;
    out.isTemplate = true;
    if (!xml.IntoElem()) return;
    while (xml.FindElem()) {
        const int line = xml.GetLine();
        const CString tag = xml.GetTagName();
        // Each rejected child is listed with its line, and reading goes on with the next one.
        if (tag != kTemplateEntry) {
            out.skipped.push_back(LineText(line, "不是IE元素: " + tag));
            continue;
        }
        const CString leaf = xml.GetData();
        const CString element = xml.GetAttrib("name");
        if (leaf.IsEmpty()) {
            out.skipped.push_back(LineText(line, "IE元素没有参数名"));
        } else if (!xml.HasAttrib("name")) {
            out.skipped.push_back(LineText(line, "IE元素缺少name属性: " + leaf));
        } else if (element.IsEmpty()) {
            out.skipped.push_back(LineText(line, "IE元素的name属性为空: " + leaf));
        } else if (g_sysProject.GetIEID(element) == kNoValue) {
            out.skipped.push_back(LineText(line, "未知的IE名称: " + element));
        } else {
            // Maps leaf to element. A later entry with the same leaf replaces the earlier one.
            out.selection[leaf] = element;
        }
    }
    xml.OutOfElem();
}

}  // namespace

CSelImportDialog::CSelImportDialog() : CPropertyPage(IDD_SEL_IMPORT) {
    OnClicked(IDC_SEL_IMPORT_LOAD_TEMPLATE, [this] { OnLoadTemplate(); });
    OnClicked(IDC_SEL_IMPORT_SAVE_TEMPLATE, [this] { OnSaveTemplate(); });
    BindNotify(TVN_SELCHANGED, IDC_SEL_IMPORT_TREE,
               [this](NMHDR* h, LRESULT* r) { OnSelChanged(h, r); });
}

void CSelImportDialog::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEL_IMPORT_TREE, m_tree);
}

BOOL CSelImportDialog::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The check-state strip, with white as the mask colour.
    m_stateImages.Create(IDB_CHECK_STATES, kCheckStateSize, 1, kWhite);
    CreateParamTreeImages(m_nodeImages);
    m_loaded = LoadParamTree(m_xml);
    // After a load failure BuildTree adds no items, so the page shows an empty tree.
    if (!m_loaded) LogioMessageBox("加载配置文件失败！", MB_OK | MB_ICONSTOP);
    // Opened again after OK: the tree shows what was chosen then.
    if (m_firstOpen == 0 && m_templateSelection.empty())
        for (const auto& [leaf, setting] : m_prevSettings)
            m_templateSelection[leaf] = setting.strName;
    // OnOK does nothing while m_ready is 0, so no result is gathered from a half-built tree.
    m_ready = 0;
    BuildTree();
    return TRUE;
}

void CSelImportDialog::BuildTree() {
    m_tree.SetImageList(&m_nodeImages, TVSIL_NORMAL);
    m_tree.SetImageList(&m_stateImages, TVSIL_STATE);
    m_scanner = nullptr;
    m_xml.ResetPos();
    if (m_loaded && m_xml.FindElem()) {
        // AddElement returns parent for a stream document element and nullptr for a skipped one.
        // Both cases make the extra groups top-level.
        HTREEITEM top = AddElement(TVI_ROOT);
        if (!top) top = TVI_ROOT;
        // Adds the "All L3" and "All Event" groups with one leaf each. Unless a template is
        // applied, these leaves start checked, and they map L3 to MsgName and Event to EventID_0.
        for (const auto& [group, extra] : {std::pair{"All L3", kL3}, std::pair{"All Event", kEvent}}) {
            HTREEITEM node = m_tree.InsertItem(group, PARAMIMAGE_GROUP, PARAMIMAGE_GROUP, top);
            HTREEITEM leaf =
                m_tree.InsertItem(extra.shown, PARAMIMAGE_PARAM, PARAMIMAGE_PARAM, node);
            SetDefaultCheck(leaf, true);
            m_arrayNames[extra.shown] = extra.element;
        }
    }
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
        m_tree.Expand(item, TVE_EXPAND);
    m_ready = 1;
}

// A non-empty template overrides the file's check attribute once m_firstOpen is 0. Leaves absent
// from the template then start unchecked.
void CSelImportDialog::SetDefaultCheck(HTREEITEM item, bool checkedByFile) {
    bool checked = checkedByFile;
    if (m_firstOpen == 0 && !m_templateSelection.empty())
        checked = m_templateSelection.count(m_tree.GetItemText(item)) != 0;
    m_tree.SetItemState(item, INDEXTOSTATEIMAGEMASK(checked ? kChecked : kUnchecked),
                        TVIS_STATEIMAGEMASK);
}

void CSelImportDialog::AddChildren(HTREEITEM parent) {
    if (!m_xml.IntoElem()) return;
    while (m_xml.FindElem()) AddElement(parent);
    m_xml.OutOfElem();
}

// Returns the new item, parent for a stream element, or nullptr for a skipped or repeated element.
HTREEITEM CSelImportDialog::AddElement(HTREEITEM parent) {
    const CString tag = m_xml.GetTagName();
    // These subtrees are never shown, children included.
    if (tag == "Independent" || tag == "Uplink_Measurements" || tag.Find("_by_ARFCN") >= 0)
        return nullptr;

    CString text = tag;
    bool shownOnce = false;  // an array or a group of several elements
    bool array = false;
    HTREEITEM under = parent;
    ImportArrayMatch match;
    // Every tag containing TimeslotInfo or DPCHInfo is shown once under that common name. Only the
    // first occurrence's children are added; later ones are stopped by m_inserted.
    if (tag.Find("TimeslotInfo") >= 0) {
        text = "TimeslotInfo";
        shownOnce = true;
    } else if (tag.Find("DPCHInfo") >= 0) {
        text = "DPCHInfo";
        shownOnce = true;
    } else if (tag.Find(kScanArray.shown) >= 0) {
        // The scanner group is created at the first UARFCN_Scan element, under that element's
        // parent. Scanner groups met before it go to the root.
        if (!m_scanner)
            m_scanner =
                m_tree.InsertItem(kScannerGroup, PARAMIMAGE_GROUP, PARAMIMAGE_GROUP, parent);
        under = m_scanner;
        text = kScanArray.shown;
        shownOnce = array = true;
        m_arrayNames[kScanArray.shown] = kScanArray.element;
    } else if (IsScannerGroup(tag)) {
        under = m_scanner ? m_scanner : TVI_ROOT;
    } else if (MatchImportArray(tag, match)) {
        text = match.base;
        shownOnce = array = true;
        m_arrayNames[match.base] = match.element;
    }

    // Kinds are checked after naming, so a stream element dissolves even when its tag matched a
    // rule above.
    const ParamNodeKindEnum kind = GetParamNodeKind(m_xml.GetAttrib("type"));
    if (kind == PARAMNODE_EVENTSROOT || kind == PARAMNODE_PRODUCERROOT) return nullptr;
    if (kind == PARAMNODE_STREAM) {
        AddChildren(parent);
        return parent;
    }
    if (kind == PARAMNODE_PROTOCOL) text = m_xml.GetAttrib("value");
    // Only names shown once are recorded, so ordinary elements with equal tags can still repeat.
    if (m_inserted.count(text)) return nullptr;
    // Only PARAMITEMs and arrays get the parameter image, and only those get a check state.
    const int image = kind == PARAMNODE_PARAMITEM || array ? PARAMIMAGE_PARAM : PARAMIMAGE_GROUP;
    HTREEITEM item = m_tree.InsertItem(text, image, image, under);
    if (image == PARAMIMAGE_PARAM) SetDefaultCheck(item, m_xml.GetAttrib("check") == "true");
    if (shownOnce) m_inserted[text] = 1;
    // Arrays stay childless, which makes GatherChecked treat them as leaves.
    if (!array) AddChildren(item);
    return item;
}

void CSelImportDialog::GatherChecked(HTREEITEM parent) {
    for (HTREEITEM item = m_tree.GetChildItem(parent); item;
         item = m_tree.GetNextSiblingItem(item)) {
        if (m_tree.ItemHasChildren(item)) {
            GatherChecked(item);
        } else {
            const UINT state = StateOf(m_tree, item);
            // A leaf counts when its state index is kChecked or 2. Items with children are only
            // descended into.
            if (state == kChecked || state == 2) m_checkedNames.push_back(m_tree.GetItemText(item));
        }
    }
}

void CSelImportDialog::GatherChecked() { GatherChecked(TVI_ROOT); }

// Arrays and the extra names map to their element; any other leaf is its own element name.
CString CSelImportDialog::ElementName(const CString& leaf) const {
    auto it = m_arrayNames.find(leaf);
    return it == m_arrayNames.end() ? leaf : it->second;
}

void CSelImportDialog::SetRange(struct_ImpIESetting& setting) const {
    // The project answers with the maximum first.
    double maxValue = kNoValueD, minValue = kNoValueD;
    g_project.GetIEValueRangeByName(setting.strName, maxValue, minValue);
    setting.dMin = minValue;
    setting.dMax = maxValue;
}

void CSelImportDialog::OnOK() {
    if (!m_ready) return;
    m_result.clear();
    m_checkedNames.clear();
    GatherChecked();
    // These three settings enter the result whether or not they are ticked.
    for (const char* name : {"RecordTime", "Longitude", "Latitude"}) {
        struct_ImpIESetting setting;
        setting.strName = name;
        SetRange(setting);
        m_result[name] = setting;
    }
    for (const CString& name : m_checkedNames) {
        auto previous = m_prevSettings.find(name);
        // A setting chosen before is reused as it stands, range included, under the leaf's name.
        if (previous != m_prevSettings.end()) {
            m_result[name] = previous->second;
            continue;
        }
        struct_ImpIESetting setting;
        setting.strName = ElementName(name);
        SetRange(setting);
        m_result[name] = setting;
    }
}

bool CSelImportDialog::IsSelected(HTREEITEM item) const {
    return item && StateOf(m_tree, item) != kUnchecked;
}

// Returns 1 to let the page close. The first top-level item is taken as TD-SCDMA and its next
// sibling as GSM; any state other than kUnchecked counts as selected. With only GSM ticked, the
// TD-SCDMA question is asked, and No keeps the page open.
int CSelImportDialog::CanClose() {
    HTREEITEM td = m_tree.GetRootItem();
    HTREEITEM gsm = td ? m_tree.GetNextSiblingItem(td) : nullptr;
    const bool tdSelected = IsSelected(td), gsmSelected = IsSelected(gsm);
    const char* question = nullptr;
    if (!tdSelected)
        question = gsmSelected
                       ? "没有选择导入TD-SCDMA的IE，文件打开后将不导入任何TD-SCDMA的IE，是否继续？"
                       : "没有选择导入IE，文件打开后将不导入任何IE，是否继续？";
    else if (!gsmSelected)
        question = "没有选择导入GSM的IE，文件打开后将不导入任何GSM的IE，是否继续？";
    if (!question) return 1;
    return LogioMessageBox(question, MB_YESNO) == IDYES ? 1 : 0;
}

void CSelImportDialog::OnSelChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    // Any selection change marks the page modified.
    SetModified();
}

// Saves the current ticks, not the last loaded template. Cancelling the file dialog changes
// nothing.
void CSelImportDialog::OnSaveTemplate() {
    CFileDialog dlg(FALSE, "xml", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTemplateFilter,
                    this);
    if (dlg.DoModal() != IDOK) return;
    m_templateSelection.clear();
    m_checkedNames.clear();
    GatherChecked();
    for (const CString& leaf : m_checkedNames) {
        const CString element = ElementName(leaf);
        if (!element.IsEmpty()) m_templateSelection[leaf] = element;
    }
    const CString path = dlg.GetPathName();
    if (!WriteTemplate(path, m_templateSelection))
        LogioMessageBox(CString::Formatted("保存模板文件失败: %s", path), MB_ICONERROR);
}

void CSelImportDialog::OnLoadTemplate() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    kTemplateFilter, this);
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    ImportTemplateRead read;
    // On any failure m_templateSelection keeps its earlier content, and the tree is still rebuilt
    // from it below.
    if (!ReadTemplate(path, read)) {
        LogioMessageBox(CString::Formatted("读取模板文件失败: %s", read.error), MB_ICONWARNING);
    } else if (!read.isTemplate) {
        LogioMessageBox(CString::Formatted("不是参数选择模板: %s", path), MB_ICONWARNING);
    } else {
        m_templateSelection = read.selection;
        if (!read.skipped.empty()) {
            CString text = CString::Formatted("模板文件 %s 中以下内容已跳过:", path);
            for (const CString& line : read.skipped) text += "\n" + line;
            LogioMessageBox(text, MB_ICONWARNING);
        }
    }
    // With m_firstOpen at 0, the rebuilt tree takes its ticks from the template. A template with
    // no valid entries leaves the selection empty, so the file's check attributes apply.
    m_firstOpen = 0;
    // Clearing m_inserted lets the once-shown names be added again to the new tree.
    m_inserted.clear();
    m_tree.DeleteAllItems();
    m_ready = 0;
    BuildTree();
}

// Reads a template from text instead of a file. It returns false only when the text does not
// parse; a different root gives true with isTemplate false.
bool CSelImportDialog::ParseTemplate(const CString& text, ImportTemplateRead& out) {
    out = ImportTemplateRead();
    CMarkupMSXML xml;
    if (!xml.SetDoc(text)) {
        out.error = xml.GetError();
        return false;
    }
    ReadTemplateDoc(xml, out);
    return true;
}

bool CSelImportDialog::ReadTemplate(const CString& path, ImportTemplateRead& out) {
    // out is reset first, so no result of an earlier read survives.
    out = ImportTemplateRead();
    CMarkupMSXML xml;
    if (!xml.Load(path)) {
        out.error = xml.GetError();
        return false;
    }
    ReadTemplateDoc(xml, out);
    return true;
}

bool CSelImportDialog::WriteTemplate(const CString& path,
                                     const std::map<CString, CString>& selection, CString* error) {
    CMarkupMSXML xml;
    xml.AddElem(kTemplateElement);
    xml.IntoElem();
    // The map writes entries sorted by leaf. On the first failed entry the file is not saved.
    for (const auto& [leaf, element] : selection) {
        if (!xml.AddElem(kTemplateEntry, leaf) || !xml.AddAttrib("name", element)) {
            if (error) *error = "cannot write the entry " + leaf;
            return false;
        }
    }
    xml.OutOfElem();
    if (xml.Save(path)) return true;
    if (error) *error = xml.GetError();
    return false;
}
