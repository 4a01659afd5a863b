// Spreadsheet export: tables and subjects into worksheets of a new workbook.
#include "logio/exchange/ExcelExporter.h"

#include <dirent.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_set>

#include "logio/facade/IOManager.h"
#include "logio/facade/Message.h"
#include "logio/host/DTTime.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Subject.h"

namespace {

// The COM class name used to find a running spreadsheet application or start a new one.
constexpr const char* kProgId = "Excel.Application";
// Matched case-insensitively against a process's comm name to find the instance this export
// started.
constexpr const char* kExcelProcessName = "EXCEL.EXE";
// Cells in this column holding a number of seconds are rewritten as date-time text.
constexpr const char* kRecordTimeColumn = "RecordTime";
// Cell text that is written as an empty cell instead.
constexpr const char* kNoValueText = "-255";
// Sheet name used by the single-subject export and by WriteExcelFile.
constexpr const char* kSingleSheetName = "导出数据";
constexpr const char* kFailureText =
    "导出数据失败，请减少导出数据量再重试，若问题仍然存在，建议重启软件！";
// Each worksheet holds this many records, with the repeated title row filling its last row.
constexpr long kRecordsPerSheet = CExcelExporter::kMaxSheetRows - 1;  // beside the title row
constexpr int kRecordTimeFormat = CDTTime::DT_DATETIME;                // 126

// Registers the exporter with the facade when logio is loaded.
const bool g_registered = (CIOManager::SetExporterCreator(
                               EXPORTER_EXCEL, []() -> IExporter* { return new CExcelExporter; }),
                           true);

// True only when the whole text is a number: "12.5" passes, while "12x" and "" fail.
bool ParseNumber(const CString& text, double& value) {
    const char* s = text.GetString();
    char* end = nullptr;
    value = std::strtod(s, &end);
    return end != s && *end == '\0';
}

// The title row and every record of a subject, values as text.
template <class Data>
bool Arrange(Data* data, std::vector<CString>& columns, COleSafeArray& table) {
    if (!data) return false;
    long rows = std::max(0, data->GetRowCount());
    long cols = static_cast<long>(columns.size());
    table.Create(rows + 1, cols);
    for (long c = 0; c < cols; ++c) table.PutElement(0, c, COleVariant(columns[static_cast<size_t>(c)]));
    if (rows == 0) return true;
    // The data is locked only while its rows are walked. An empty subject returns before locking.
    data->Lock();
    bool onRow = data->MoveFirst();
    for (long r = 1; r <= rows && onRow; ++r) {
        for (long c = 0; c < cols; ++c) {
            const CString& column = columns[static_cast<size_t>(c)];
            CString value = data->GetValueText(column);
            if (value == kNoValueText) {
                value.Empty();
            } else if (column == kRecordTimeColumn && !value.IsEmpty()) {
                double seconds = 0;
                // Text that is not a number, or that equals kNoValueD, is left as it is.
                if (ParseNumber(value, seconds) && seconds != kNoValueD)
                    value = CDTTime(seconds).ToString(kRecordTimeFormat);
            }
            table.PutElement(r, c, COleVariant(value));
        }
        onRow = data->MoveNext();
    }
    data->Unlock();
    return true;
}

}  // namespace

CExcelExporter::CExcelExporter() {
    (void)g_registered;
    m_type = EXPORTER_EXCEL;
}

CExcelExporter::~CExcelExporter() = default;

// Splits a table of rows (title included) into worksheet row counts. With M = kMaxSheetRows, M
// rows (M - 1 records) stay one part. M + 1 rows give q = 1 and parts {M, 2}: a full sheet, then
// the title plus the last record.
std::vector<long> CExcelExporter::CaculateArray(long rows) {
    long q = rows >= 2 ? (rows - 2) / kRecordsPerSheet : 0;
    if (q == 0) return {rows};
    std::vector<long> parts(static_cast<size_t>(q), kMaxSheetRows);
    parts.push_back(rows - q * kRecordsPerSheet);
    return parts;
}

// Example: col 0 gives "A", col 25 gives "Z", and col 26 gives n = 27, which yields "AA".
CString CExcelExporter::ColumnLetters(long col) {
    // Bijective base 26: A..Z, AA..ZZ, AAA..
    std::string letters;
    for (long n = col + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return CString(letters.c_str());
}

// Returns 1 with started 0 when it attaches to a running instance, and 1 with started 1 when it
// creates one. It returns 0 after telling the user why, including on any exception.
int CExcelExporter::GetExcelApplication(_Application& app, int& started) {
    app.ReleaseDispatch();
    started = 0;
    try {
        if (!_Application::IsClassRegistered(kProgId)) {
            LogioMessageBox("不能打开Excel,请检查是否安装！");
            return 0;
        }
        if (app.GetActiveObject(kProgId)) return 1;
        if (!app.CreateDispatch(kProgId)) {
            LogioMessageBox("不能打开Excel,请检查是否安装正确！");
            return 0;
        }
        started = 1;
        return 1;
    } catch (...) {
        app.ReleaseDispatch();
        LogioMessageBox("获取Excel应用程序指针失败，请确认Excel已正确安装！", MB_ICONSTOP);
        return 0;
    }
}

// For each worksheet, fits the used columns and freezes panes at B2, so row 1 and column A stay in
// view. It then returns to the first sheet.
void CExcelExporter::AutoFit(_Application& app) {
    Sheets sheets = app.GetWorksheets();
    long count = sheets.GetCount();
    for (long i = 1; i <= count; ++i) {
        _Worksheet sheet = sheets.GetItem(i);
        sheet.Activate();
        sheet.GetUsedRange().GetColumns().AutoFit();
        sheet.GetRange("B2", "B2").Select();
        app.GetActiveWindow().SetFreezePanes(true);
    }
    if (count > 0) sheets.GetItem(1).Activate();
}

// Resets the sheet counter: the first table goes to worksheet 1 of the new workbook.
bool CExcelExporter::OpenWorkbook(_Application& app) {
    m_book = app.GetWorkbooks().Add();
    m_sheets = m_book.GetWorksheets();
    m_sheetNumber = 1;
    return true;
}

void CExcelExporter::FinishWorkbook(_Application& app, const CString& file) {
    AutoFit(app);
    app.SetVisible(true);
    // With alerts off, SaveAs overwrites an existing file without asking the user.
    app.SetAlertBeforeOverwriting(false);
    app.SetDisplayAlerts(false);
    // Written where the user would have saved it; closed to free what it holds.
    m_book.SaveAs(file);
    m_book.Close();
    // The book and sheets are emptied so that a later ShowFailure or export starts without them.
    m_book = _Workbook();
    m_sheets = Sheets();
}

// Closing may throw when no workbook is open, so that error is swallowed before the message is
// shown.
void CExcelExporter::ShowFailure() {
    try {
        m_book.Close();
    } catch (...) {
    }
    m_book = _Workbook();
    m_sheets = Sheets();
    LogioMessageBox(kFailureText);
}

_Worksheet CExcelExporter::SheetAtNumber() {
    // A table never finds more than one worksheet missing: add it at the end,
    // so that the tables keep their order and names.
    while (m_sheets.GetCount() < m_sheetNumber) m_sheets.Add(m_sheets.GetItem(m_sheets.GetCount()));
    return m_sheets.GetItem(m_sheetNumber);
}

// Copies the title row, then partRows - 1 records starting at firstRecord, into a part of partRows
// + 1 rows.
void CExcelExporter::SplitSafeArray(const COleSafeArray& table, long firstRecord, long partRows,
                                    COleSafeArray& part) {
    long cols = table.GetUBound(2) + 1;
    part.Create(partRows + 1, cols);
    for (long c = 0; c < cols; ++c) FillSafeArray(part, 0, c, table.GetElement(0, c));
    for (long r = 1; r < partRows; ++r)
        for (long c = 0; c < cols; ++c) FillSafeArray(part, r, c, table.GetElement(firstRecord + r - 1, c));
}

void CExcelExporter::FillSafeArray(COleSafeArray& table, long row, long col, const COleVariant& value) {
    table.PutElement(row, col, value);
}

// Writes one table at m_sheetNumber. A table needing several sheets adds sheets and advances
// m_sheetNumber itself, naming them name_1, name_2 and so on. Callers then advance it once more
// for the next table.
void CExcelExporter::WriteMultiSheetFile(const COleSafeArray& table) {
    long rows = table.GetUBound(1) + 1;
    long cols = table.GetUBound(2) + 1;
    if (cols == 0 || rows == 0) {  // nothing to write, but the worksheet is still the table's
        // From the third table on, a worksheet is added at the table's numbered sheet before that
        // sheet is named.
        if (m_sheetNumber >= 3) m_sheets.Add(SheetAtNumber());
        SheetAtNumber().SetName(m_sheetName);
        return;
    }
    std::vector<long> parts = CaculateArray(rows);
    CString last = ColumnLetters(cols - 1);
    if (parts.size() == 1) {
        if (m_sheetNumber >= 3) m_sheets.Add(SheetAtNumber());
        _Worksheet sheet = SheetAtNumber();
        sheet.SetName(m_sheetName);
        CString to;
        // The range runs from A1 to the last column letter and row count, for example "C10" for 3
        // columns and 10 rows.
        to.Format("%s%d", last, static_cast<int>(rows));
        Range range = sheet.GetRange("A1", to);
        range.SetVerticalAlignment(xlVAlignCenter);
        range.SetValue(table);
        return;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        long size = parts[k];
        // One part at a time: the sheet streams what it is given, so a part
        // can go before the next is made.
        COleSafeArray part;
        // Part k starts after the k * kRecordsPerSheet records already written, plus 1 to skip the
        // title row.
        SplitSafeArray(table, static_cast<long>(k) * kRecordsPerSheet + 1, size, part);
        CString name;
        name.Format("%s_%d", m_sheetName, static_cast<int>(k + 1));
        _Worksheet sheet;
        if (k == 0) {
            sheet = SheetAtNumber();
        } else {
            sheet = m_sheets.Add(SheetAtNumber());
            ++m_sheetNumber;
        }
        sheet.SetName(name);
        CString to;
        to.Format("%s%d", last, static_cast<int>(size + 1));
        Range range = sheet.GetRange("A1", to);
        range.SetVerticalAlignment(xlVAlignCenter);
        range.SetValue(part);
    }
}

// Creates its own instance without the registration check, writes one sheet named
// kSingleSheetName, and saves it. An empty table still saves an empty sheet.
void CExcelExporter::WriteExcelFile(const COleSafeArray& table, const CString& file) {
    _Application app;
    if (!app.CreateDispatch("excel.application")) {
        LogioMessageBox("Couldn't start Excel and get Application object.");
        return;
    }
    app.SetVisible(true);
    _Workbook book = app.GetWorkbooks().Add();
    _Worksheet sheet = book.GetWorksheets().GetItem(1);
    sheet.SetName(kSingleSheetName);
    long rows = table.GetUBound(1) + 1;
    long cols = table.GetUBound(2) + 1;
    if (rows > 0 && cols > 0) {
        CString to;
        to.Format("%s%d", ColumnLetters(cols - 1), static_cast<int>(rows));
        Range range = sheet.GetRange("A1", to);
        range.SetVerticalAlignment(xlVAlignCenter);
        range.SetValue(table);
    }
    book.SaveAs(file);
    book.Close();
}

// Lists every numeric /proc entry. It returns 0 only when /proc cannot be opened, and 1 even if no
// entry is found.
int CExcelExporter::GetCurSysProcessIDList(std::list<int>& ids) {
    ids.clear();
    DIR* dir = opendir("/proc");
    if (!dir) return 0;
    while (dirent* e = readdir(dir)) {
        char* end = nullptr;
        long id = std::strtol(e->d_name, &end, 10);
        if (end != e->d_name && *end == '\0' && id > 0) ids.push_back(static_cast<int>(id));
    }
    closedir(dir);
    return 1;
}

// Returns 1 with the first process whose id was not in the earlier list and whose comm line
// matches kExcelProcessName. It returns 0 otherwise.
int CExcelExporter::GetNewExcelAppProcessID(const std::list<int>& ids, int& id) {
    std::unordered_set<int> known(ids.begin(), ids.end());
    std::list<int> now;
    if (!GetCurSysProcessIDList(now)) return 0;
    for (int candidate : now) {
        if (known.count(candidate)) continue;
        std::ifstream comm("/proc/" + std::to_string(candidate) + "/comm");
        std::string name;
        if (!std::getline(comm, name)) continue;
        if (CString(name.c_str()).CompareNoCase(kExcelProcessName) == 0) {
            id = candidate;
            return 1;
        }
    }
    return 0;
}

bool CExcelExporter::ArrangeExcelData(IRecordsetData* data, std::vector<CString>& columns,
                                      COleSafeArray& table) {
    return Arrange(data, columns, table);
}

bool CExcelExporter::ArrangeExcelData(IMemoryData* data, std::vector<CString>& columns,
                                      COleSafeArray& table) {
    return Arrange(data, columns, table);
}

bool CExcelExporter::WriteSubject(ISubject* subject, std::vector<CString>& columns) {
    if (!subject) return false;
    COleSafeArray table;
    // The data kind picks the cast. A cast that yields null makes Arrange return false.
    bool arranged = IsRecordsetKind(subject->GetDataKind())
                        ? ArrangeExcelData(dynamic_cast<IRecordsetData*>(subject), columns, table)
                        : ArrangeExcelData(dynamic_cast<IMemoryData*>(subject), columns, table);
    if (!arranged) return false;
    WriteMultiSheetFile(table);
    return true;
}

int CExcelExporter::Export(CString file, std::vector<COleSafeArray>& sheets, std::vector<CString>& names) {
    std::list<int> ids;
    // The snapshot is taken before the application is fetched, so a process that appears
    // afterwards can be told apart as the one started for this export.
    int listed = GetCurSysProcessIDList(ids);
    _Application app;
    int started = 0;
    int excelProcess = 0;
    bool found = false;
    try {
        if (!GetExcelApplication(app, started)) return 0;
        // Every table needs a name, so a missing one ends in the failure path.
        if (names.size() < sheets.size()) throw COleDispatchException("a table has no name");
        OpenWorkbook(app);
        if (listed) found = GetNewExcelAppProcessID(ids, excelProcess) == 1;
        for (size_t i = 0; i < sheets.size(); ++i) {
            m_sheetName = names[i];
            WriteMultiSheetFile(sheets[i]);
            ++m_sheetNumber;
        }
        FinishWorkbook(app, file);
        return 1;
    } catch (...) {
        // Only a process started for this export is ended, never one we attached to.
        if (found && started) kill(excelProcess, SIGKILL);
        ShowFailure();
        return 0;
    }
}

int CExcelExporter::Export(CString file, std::vector<ISubject*> subjects, std::vector<CString>& sheetNames,
                           std::vector<std::vector<CString>>& columns) {
    // While m_batch is set, each single-subject Export call writes into this workbook instead of
    // opening its own.
    m_batch = 1;
    _Application app;
    int started = 0;
    if (!GetExcelApplication(app, started)) {
        m_batch = 0;
        return 0;
    }
    int result = 1;
    try {
        if (sheetNames.size() < subjects.size() || columns.size() < subjects.size())
            throw COleDispatchException("a subject has no name or no columns");
        OpenWorkbook(app);
        for (size_t i = 0; i < subjects.size(); ++i) {
            m_sheetName = sheetNames[i];
            // The nested call takes the m_batch path, writes the subject at m_sheetNumber, and
            // returns 1 only when the subject could be arranged.
            if (Export(file, subjects[i], columns[i]) != 1) throw COleDispatchException("a subject cannot be read");
            ++m_sheetNumber;
        }
        FinishWorkbook(app, file);
    } catch (...) {
        ShowFailure();
        result = 0;
    }
    m_batch = 0;
    return result;
}

int CExcelExporter::Export(CString file, ISubject* subject, std::vector<CString>& columns) {
    // The subject is written at the batch's current sheet. The caller counts sheets and reports
    // any failure.
    if (m_batch) return WriteSubject(subject, columns) ? 1 : 0;  // failures go to the batch
    _Application app;
    int started = 0;
    try {
        COleSafeArray table;
        if (!subject) throw COleDispatchException("no subject");
        // The data is arranged before the application is fetched, so an unreadable subject fails
        // without starting the application.
        bool arranged = IsRecordsetKind(subject->GetDataKind())
                            ? ArrangeExcelData(dynamic_cast<IRecordsetData*>(subject), columns, table)
                            : ArrangeExcelData(dynamic_cast<IMemoryData*>(subject), columns, table);
        if (!arranged) throw COleDispatchException("the subject is not of its kind");
        if (!GetExcelApplication(app, started)) return 0;
        OpenWorkbook(app);
        m_sheetName = kSingleSheetName;
        m_sheetNumber = 1;
        WriteMultiSheetFile(table);
        FinishWorkbook(app, file);
        return 1;
    } catch (...) {
        ShowFailure();
        return 0;
    }
}

// This overload and the one below always return 0, the failure value.
int CExcelExporter::Export(CString, ISubject*) { return 0; }

int CExcelExporter::Export() { return 0; }
