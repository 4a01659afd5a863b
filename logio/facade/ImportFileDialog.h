// The log file dialog of the interactive import: several logs at once, and
// the "导入设置(&I)" button of its child template that leads to the import
// settings (the IEs to import and the merge-averaging).
#pragma once

#include "logio/host/ProjectRecords.h"
#include "platform/ui/FileDialog.h"

class CImportFileDialog : public CFileDialog {
public:
    // The name buffer holds this many characters.
    static constexpr DWORD kNameBuffer = 65535;

    explicit CImportFileDialog(const CString& filter);
    void SetInitialDirectory(const CString& dir);
    // The "导入设置(&I)" button: the import settings sheet; its OK replaces
    // the selection and the merge-averaging setting, Cancel keeps them.
    void OnImportSettings();

    ImpIESettingMap m_selection;
    int m_firstOpen = 1;
    int m_binningEnabled = 0;
    struct_BinningSetting m_binning;
    CString m_ueParams;
    CString m_scannerParams;

private:
    std::vector<char> m_names;
    CString m_initialDir;
};
