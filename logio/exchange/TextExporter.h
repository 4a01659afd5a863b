// CTextExporter: one data stream of a loaded log into a delimited text file,
// one line per record, chosen through the three-step export wizard.
#pragma once

#include <map>
#include <vector>

#include "logio/facade/Importer.h"
#include "platform/CString.h"

class IDataStream;

// The accepted range of one exported parameter; -255 in both bounds is no limit.
struct struct_ExpIELimit {
    CString strName;
    double dMin = -255;
    double dMax = -255;
};
using ExpIELimitMap = std::map<CString, struct_ExpIELimit>;

// What the last wizard step collects.
struct struct_TextExportSetting {
    CString strPath;
    CString strSeparator = "\t";
    int nTitle = 1;  // a title line of column names
    int nUnit = 0;   // the names followed by their units in parentheses
    int nFill = 0;   // the stream's filled values instead of the plain ones
    ExpIELimitMap limits;
};

class CTextExporter : public CExporter {
public:
    CTextExporter();
    ~CTextExporter() override;

    // The data-handing exports belong to the spreadsheet exporter: 0.
    int Export(CString file, std::vector<COleSafeArray>& sheets, std::vector<CString>& names) override;
    int Export(CString file, std::vector<ISubject*> subjects, std::vector<CString>& sheetNames,
               std::vector<std::vector<CString>>& columns) override;
    int Export(CString file, ISubject* subject, std::vector<CString>& columns) override;
    int Export(CString file, ISubject* subject) override;
    // The wizard, then the file: 1 written, 0 cancelled or failed (with a
    // message after Finish).
    int Export() override;

    // The columns of an export of the chosen names: RecordTime, Longitude,
    // Latitude, the names, Distance, TimeStamp.
    static std::vector<CString> ExportColumns(const std::vector<CString>& names);
    // Writes the stream's records to setting.strPath; 1 when the whole file
    // is in place, else 0. The file is written beside its target and renamed
    // over it at the end, so a failure leaves an earlier file of that name
    // as it was and no partial file behind.
    static int WriteTextFile(IDataStream* stream, const std::vector<CString>& names,
                             const struct_TextExportSetting& setting);
};
