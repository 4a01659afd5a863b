// The host's factory: data mappers over the open project's database, and
// decoders for stored logs.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Variant.h"

class CProjectTxtFile;

// Data access for importers and exporters, over the open project's database.
class IDBMapper {
public:
    virtual ~IDBMapper() = default;

    // Network-element spreadsheets. Results are 1 success, 0 failure. A
    // mapper that cannot read spreadsheets fails every call.
    // Opens the workbook for the calls below, until CloseWorkbook.
    virtual int OpenWorkbook(CString path) {
        (void)path;
        return 0;
    }
    // Sheet names, in workbook order.
    virtual int GetSheetNames(std::vector<CString>& names) {
        names.clear();
        return 0;
    }
    // The texts of the sheet's first row in column order, and for each its
    // attribute (the column type its values suggest, "" for no values).
    virtual int GetSheetHeaders(CString sheet, std::vector<CString>& headers,
                                std::map<CString, CString>& attributes) {
        (void)sheet;
        headers.clear();
        attributes.clear();
        return 0;
    }
    // The parameters offered for a kind of element (1 RNC ... 6 scrambling-code
    // group) and protocol (1 TD-SCDMA, 2 GSM, 7 LTE), with their attributes.
    virtual int GetNetInfoParams(int type, int protocol, std::vector<CString>& names,
                                 std::vector<CString>& attributes) {
        (void)type, (void)protocol;
        names.clear();
        attributes.clear();
        return 0;
    }
    // The rows below the sheet's first, one value per listed column title, in
    // list order; an empty cell is a null value. Row i stands in sheet row i + 2.
    virtual int ReadSheetRows(CString sheet, int protocol, const std::vector<CString>& columns,
                              std::vector<std::vector<COleVariant>>& rows) {
        (void)sheet, (void)protocol, (void)columns;
        rows.clear();
        return 0;
    }
    // Stores the rows as the project's elements of that kind and protocol,
    // replacing what it held of them, all or nothing.
    virtual int ImportNetInfoRows(int type, int protocol, const std::vector<CString>& params,
                                  const std::vector<CString>& attributes,
                                  const std::vector<std::vector<COleVariant>>& rows) {
        (void)type, (void)protocol, (void)params, (void)attributes, (void)rows;
        return 0;
    }
    virtual void CloseWorkbook() {}
    // Why the last of these calls failed, for the user; "" when unknown.
    virtual CString GetLastErrorText() const { return ""; }

    // True when the project database has the table.
    virtual bool HasTable(const CString& table) = 0;
    // Longitude and latitude of the site of a cell of the protocol
    // (ProtocolTypeEnum); both stay -255 (and the result is false) when the
    // cell is unknown. A key names a cell within its protocol only: a
    // TD-SCDMA CI may well equal a GSM CI or an LTE cell identity.
    virtual bool GetSitePosition(int protocol, unsigned int cellKey, double& longitude,
                                 double& latitude) = 0;
    // Records (or moves) the site of a cell; false when no project is open.
    virtual bool SetSitePosition(unsigned int cellKey, double longitude, double latitude) = 0;
    // Saves the name, separator, date format, title-line flag and column map
    // of a text import configuration; false when the file cannot be written.
    virtual bool SaveTxtConfig(const CString& path, const CProjectTxtFile& record) = 0;
    // Loads a saved configuration into the record, then its column titles
    // from the record's text file (GetTxtPath); false, with error set when
    // given, when the file is no configuration.
    virtual bool LoadTxtConfig(const CString& path, CProjectTxtFile& record, CString* error) = 0;
};

class IDecoder;

class CFactory {
public:
    static CFactory* Instance();
    // A new mapper; the factory keeps and frees it, callers never release it.
    IDBMapper* CreateDBMapper();
    // A new decoder of stored records; the caller owns it.
    IDecoder* CreateDecoder();

private:
    std::vector<std::unique_ptr<IDBMapper>> m_mappers;
};
