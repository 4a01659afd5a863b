// Second step of the network-element import wizard: the sheet, and the
// mapping of its columns onto element parameters or names of the user's own.
#pragma once

#include <map>
#include <vector>

#include "logio/host/UiServices.h"
#include "logio/netinfo/NetInfoTypes.h"
#include "platform/CString.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"

class IDBMapper;
class CNetInfoImportWizPage1;

class CNetInfoImportWizPage2 : public CPropertyPage {
public:
    CNetInfoImportWizPage2();
    void SetFirstPage(CNetInfoImportWizPage1* page1) { m_page1 = page1; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;

    const std::vector<CString>& GetColumns() const { return m_columns; }
    const std::vector<CString>& GetParams() const { return m_params; }
    const std::vector<CString>& GetAttributes() const { return m_attributes; }
    int GetFileKind() const { return m_fileKind; }
    int GetProtocol() const { return m_protocol; }
    int GetElementType() const { return m_elementType; }
    const CString& GetPath() const { return m_path; }
    const CString& GetSheetName() const { return m_sheetName; }
    int GetSelectedRow() const { return m_selectedRow; }
    // The parameters offered for the element type and protocol of the sheet.
    const std::vector<CString>& GetOffered() const { return m_offered; }

    // The first required parameter the mapping lacks, as its message; "" when
    // none is missing.
    static CString MissingParameter(int type, int protocol, const std::vector<CString>& params);
    // Why Finish refuses a mapping, as its message; "" when it does not. With
    // Finish disabled while nothing is mapped, and a sheet always named once
    // loaded, only a missing parameter is refused in practice.
    static CString FinishRefusal(int type, int protocol, const std::vector<CString>& columns,
                                 const std::vector<CString>& params,
                                 const std::vector<CString>& attributes, const CString& sheet);

private:
    bool PrerequisitesMet();
    int LoadSheet(IDBMapper* mapper, const CString& sheet);
    void OnSheetChanged();
    void OnRowChanged(NMHDR* header, LRESULT* result);
    void OnMap();
    void OnClear();
    void OnCustom();
    void RemoveMapping(int index);
    void UpdateButtons();

    CNetInfoImportWizPage1* m_page1 = nullptr;
    IDBMapper* m_mapper;
    std::vector<CString> m_columns;
    std::vector<CString> m_params;
    std::vector<CString> m_attributes;
    int m_fileKind = NETINFO_FILE_UNKNOWN;
    int m_protocol = PROTOCOL_NONE;
    int m_elementType = NETINFO_NONE;
    CString m_path;
    CString m_sheetName;
    std::vector<CString> m_headers;
    std::map<CString, CString> m_headerAttributes;
    std::vector<CString> m_offered;
    std::vector<CString> m_offeredAttributes;
    CListCtrl m_list;
    int m_selectedRow = -1;
    CXTipComboBox m_sheets;
    bool m_loaded = false;
};
