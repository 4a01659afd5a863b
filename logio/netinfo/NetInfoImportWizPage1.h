// First step of the network-element import wizard: the protocol, the kind of
// data and the spreadsheet file.
#pragma once

#include "logio/netinfo/NetInfoTypes.h"
#include "platform/CString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/PropertySheet.h"

class CNetInfoImportWizPage1 : public CPropertyPage {
public:
    CNetInfoImportWizPage1();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    const CString& GetPath() const { return m_path; }
    int GetFileKind() const { return m_fileKind; }
    int GetProtocol() const { return m_protocol; }
    int GetElementType() const { return m_elementType; }

    // The kind of a file from the text after the last point, compared exactly.
    static int FileKindOf(const CString& path);
    // Why Next refuses these choices, as its message; null when it does not.
    // The buttons and the combo boxes keep the path set and the type known,
    // so only the kind of file is refused in practice.
    static const char* NextRefusal(const CString& path, int fileKind, int elementType);

private:
    void OnBrowse();
    void OnProtocolChanged();
    void OnTypeChanged();
    void DeriveCodes();
    void SetButtons(DWORD flags);

    CString m_protocolText = "TD-SCDMA";
    CString m_typeText = "小区";
    CString m_path;
    int m_fileKind = NETINFO_FILE_UNKNOWN;
    int m_protocol = PROTOCOL_TDSCDMA;
    int m_elementType = NETINFO_CELL;
    CComboBox m_protocolBox;
    CComboBox m_typeBox;
};
