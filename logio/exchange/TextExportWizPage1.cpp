/*
 * Fills a tree with a root item, one branch per loaded log file and, under each, that log's
 * exportable streams, storing each stream pointer as its item's data. Next is enabled only while a
 * stream item is selected, and OnWizardNext keeps that stream for the following page.
 */
#include "logio/exchange/TextExportWizPage1.h"

#include "logio/exchange/ParamTree.h"
#include "logio/host/StreamManager.h"
#include "logio/res/TextExportResources.h"

CTextExportWizPage1::CTextExportWizPage1(const std::map<CString, ILogfile*>& logs)
    : CPropertyPage(IDD_TEXT_EXPORT_PAGE1), m_logs(logs) {
    BindNotify(TVN_SELCHANGED, IDC_EXPORT_TREE,
               [this](NMHDR* h, LRESULT* r) { OnSelChanged(h, r); });
}

BOOL CTextExportWizPage1::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_EXPORT_TREE, this);
    CreateParamTreeImages(m_images);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_tree.DeleteAllItems();
    HTREEITEM root = m_tree.InsertItem("日志文件", PARAMIMAGE_LOGROOT, PARAMIMAGE_LOGROOT);
    for (const auto& [path, log] : m_logs) {
        // A null log is passed over and gets no branch.
        if (!log) continue;
        HTREEITEM logItem =
            m_tree.InsertItem(log->GetName(), PARAMIMAGE_LOGFILE, PARAMIMAGE_LOGFILE, root);
        for (const auto& [name, stream] : log->GetStreams()) {
            // Null streams and paired DOUBLEPROTOCOL streams are left out, so a log whose streams
            // are all skipped shows as an empty branch.
            if (!stream || stream->GetProtocol() == kDoubleProtocol) continue;
            HTREEITEM item = m_tree.InsertItem(stream->GetName(), PARAMIMAGE_STREAM,
                                               PARAMIMAGE_STREAM, logItem);
            // Only stream items are given item data here, and SelectedStream reads that data back
            // as the stream.
            m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(stream));
        }
        m_tree.Expand(logItem, TVE_EXPAND);
    }
    m_tree.Expand(root, TVE_EXPAND);
    return TRUE;
}

IDataStream* CTextExportWizPage1::SelectedStream() const {
    HTREEITEM item = m_tree.GetSelectedItem();
    return item ? reinterpret_cast<IDataStream*>(m_tree.GetItemData(item)) : nullptr;
}

void CTextExportWizPage1::UpdateButtons() {
    if (auto* sheet = dynamic_cast<CPropertySheet*>(GetParent()))
        sheet->SetWizardButtons(SelectedStream() ? PSWIZB_NEXT : 0);
}

BOOL CTextExportWizPage1::OnSetActive() {
    CPropertyPage::OnSetActive();
    UpdateButtons();
    return TRUE;
}

void CTextExportWizPage1::OnSelChanged(NMHDR*, LRESULT* result) {
    *result = 0;
    UpdateButtons();
}

LRESULT CTextExportWizPage1::OnWizardNext() {
    m_stream = SelectedStream();
    // Returning -1 keeps the wizard on this page. m_stream changes only here, so page 2 sees the
    // stream as it was at the last Next.
    return m_stream ? 0 : -1;
}
