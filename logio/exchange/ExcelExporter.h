// CExcelExporter: tables and data subjects into a new spreadsheet workbook,
// one worksheet per table, written to the file the export names.
#pragma once

#include <list>
#include <vector>

#include "logio/facade/Importer.h"
#include "logio/host/ExcelWrappers.h"
#include "platform/CString.h"
#include "platform/Variant.h"

class IMemoryData;
class IRecordsetData;

class CExcelExporter : public CExporter {
public:
    CExcelExporter();
    ~CExcelExporter() override;

    // One worksheet (or several for a long table) per table, named by names.
    // 1 when the workbook was written, 0 otherwise (with a message).
    int Export(CString file, std::vector<COleSafeArray>& sheets, std::vector<CString>& names) override;
    // One worksheet per subject with its columns.
    int Export(CString file, std::vector<ISubject*> subjects, std::vector<CString>& sheetNames,
               std::vector<std::vector<CString>>& columns) override;
    // One subject: on its own a workbook of its own with the worksheet "导出数据";
    // inside a several-subject export a worksheet of the running workbook.
    int Export(CString file, ISubject* subject, std::vector<CString>& columns) override;
    int Export(CString file, ISubject* subject) override;
    int Export() override;

    // Fits every worksheet's columns and freezes its title row and first column.
    void AutoFit(_Application& app);
    // 1 with app attached (started set to 1 when a new instance was started
    // for this export), 0 after telling the user why there is none.
    int GetExcelApplication(_Application& app, int& started);

    // Part sizes of a table of n rows (title included), each at most
    // kMaxSheetRows rows and each repeating the title row.
    static std::vector<long> CaculateArray(long rows);
    // Letters of the column with 0-based index col ("A", "Z", "AA", ...).
    static CString ColumnLetters(long col);

    static constexpr long kMaxSheetRows = 65535;

private:
    bool ArrangeExcelData(IRecordsetData* data, std::vector<CString>& columns, COleSafeArray& table);
    bool ArrangeExcelData(IMemoryData* data, std::vector<CString>& columns, COleSafeArray& table);
    void SplitSafeArray(const COleSafeArray& table, long firstRecord, long partRows, COleSafeArray& part);
    void WriteMultiSheetFile(const COleSafeArray& table);
    void WriteExcelFile(const COleSafeArray& table, const CString& file);
    void FillSafeArray(COleSafeArray& table, long row, long col, const COleVariant& value);
    int GetCurSysProcessIDList(std::list<int>& ids);
    int GetNewExcelAppProcessID(const std::list<int>& ids, int& id);

    // Adds a workbook to the application and takes its sheets.
    bool OpenWorkbook(_Application& app);
    // Fits, shows and writes the workbook to file.
    void FinishWorkbook(_Application& app, const CString& file);
    // The worksheet of the current sheet number, added at the end when the
    // workbook has run out of worksheets.
    _Worksheet SheetAtNumber();
    bool WriteSubject(ISubject* subject, std::vector<CString>& columns);
    void ShowFailure();

    int m_batch = 0;
    Sheets m_sheets;
    int m_sheetNumber = 0;
    CString m_sheetName;
    _Workbook m_book;
};
