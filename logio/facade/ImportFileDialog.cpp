/*
 * Sets up a multi-select log open dialog with a child template and a buffer large enough for many
 * names. The settings button runs the import settings sheet. Its results are kept in the public
 * members, which the caller reads after the dialog's OK.
 */
#include "logio/facade/ImportFileDialog.h"

#include "logio/convert/ImportBinningSetting.h"
#include "logio/exchange/SelImportDialog.h"
#include "logio/facade/ImportWiz.h"
#include "logio/host/Project.h"
#include "logio/res/ImportResources.h"
#include "platform/Path.h"

CImportFileDialog::CImportFileDialog(const CString& filter)
    : CFileDialog(TRUE, nullptr, nullptr,
                  OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, filter, nullptr),
      m_names(kNameBuffer, '\0') {
    // These defaults stand until an OK of the settings sheet replaces them: time binning, max
    // value, time 1, and distance and grid 100.
    m_binning.eBinningType = BINNING_TIME;
    m_binning.eValueType = BINNING_MAX;
    m_binning.nBinningTime = 1;
    m_binning.nBinningDistance = 100;
    m_binning.nGridHeight = 100;
    m_binning.nGridWidth = 100;
    // With OFN_EXPLORER, the template named below is laid out as a child of the Explorer dialog,
    // which is where the settings button comes from.
    m_ofn.Flags |= OFN_ENABLETEMPLATE | OFN_EXPLORER;
    m_ofn.lpTemplateName = IDD_IMPORT_FILE_CHILD;
    m_ofn.lpstrTitle = "选择日志文件";
    m_ofn.lpstrFile = m_names.data();
    m_ofn.nMaxFile = kNameBuffer;
    OnClicked(IDC_IMPORT_SETTINGS, [this] { OnImportSettings(); });
}

void CImportFileDialog::OnImportSettings() {
    CImportWiz sheet(this);
    CSelImportDialog selection;
    selection.SetFirstOpen(m_firstOpen);
    selection.SetPrevSettings(m_selection);
    CImportBinningSetting binning;
    binning.SetEnabled(m_binningEnabled != 0);
    binning.SetSetting(m_binning);
    // The record's own parameters, so that a choice made before shows again.
    binning.SetParams(m_binning.strUEParam, m_binning.strScannerParam);
    sheet.AddPage(&selection);
    sheet.AddPage(&binning);
    sheet.SetSelectionPage(&selection);
    // Cancel leaves the selection, the binning and the enabled flag exactly as they were.
    if (sheet.DoModal() != IDOK) return;
    m_selection = selection.GetResultSettings();
    struct_BinningSetting setting;
    binning.GetSetting(setting);
    m_binning = setting;
    m_binningEnabled = binning.IsEnabled() ? 1 : 0;
    m_firstOpen = 0;
}

void CImportFileDialog::SetInitialDirectory(const CString& dir) {
    m_initialDir = dir;
    // The dialog holds only a pointer, so the text must live in the member. An empty folder gives
    // nullptr, and the dialog then picks its own start folder.
    m_ofn.lpstrInitialDir = m_initialDir.IsEmpty() ? nullptr : m_initialDir.GetString();
}
