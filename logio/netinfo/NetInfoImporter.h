// CNetInfoImporter: network-element data (cells, neighbour relations,
// scrambling-code groups) from a spreadsheet into the project, through the
// import wizard, the checks below and the host's data mapper.
#pragma once

#include <vector>

#include "logio/facade/Importer.h"
#include "logio/netinfo/NetInfoTypes.h"
#include "platform/CString.h"
#include "platform/Variant.h"

class CNetInfoImporter : public CImporter {
public:
    CNetInfoImporter();
    CNetInfoImporter(const CNetInfoImporter&) = default;
    CNetInfoImporter& operator=(const CNetInfoImporter&) = default;
    ~CNetInfoImporter() override = default;

    // Runs the wizard and the import; path and logfile are not used. 0 when
    // the wizard is cancelled, the file is no spreadsheet, reading or a check
    // fails; else the store's result, its 1 given as the element type (3 to 6).
    int Import(const CString& path, ILogfile** logfile) override;
    // The protocol of the last import whose wizard was finished (0 before).
    int GetProtocolType() const { return m_protocol; }

    // The checks, on the mapping and rows set below; public for tests.
    // 1 when no cell is there twice, 0 on a duplicate, -3 when a CI or LAC is
    // no whole number (BadRow/BadName say where).
    int IsValidCellData();
    // 1 valid, 0 a code or group out of range, -1 a code in several rows, -2 a
    // row with only one of the two values, -3 a value that is no whole number.
    int IsValidCustomCPIGroupData(bool codeSecond);
    void SetData(int protocol, std::vector<CString> params, std::vector<std::vector<COleVariant>> rows) {
        m_protocol = protocol;
        m_params = std::move(params);
        m_rows = std::move(rows);
    }
    // The sheet row (counting the title row as 1) and the parameter of the
    // value that is no whole number.
    int BadRow() const { return m_badRow; }
    const CString& BadName() const { return m_badName; }

private:
    int GetNetInfoFromExcel();
    // Refuses the value that is no whole number, naming its row.
    void ReportBadValue() const;

    std::vector<CString> m_columns;
    std::vector<CString> m_params;
    std::vector<CString> m_attributes;
    CString m_path;
    int m_fileKind = NETINFO_FILE_UNKNOWN;
    int m_elementType = NETINFO_NONE;
    int m_protocol = PROTOCOL_NONE;
    CString m_sheetName;
    std::vector<std::vector<COleVariant>> m_rows;
    int m_badRow = 0;
    CString m_badName;
};
