// The spreadsheet wrappers over the reference host's in-process application.
#include "logio/host/ExcelWrappers.h"

#include <algorithm>
#include <cctype>

#include "XlsxBook.h"
#include "host/xlsx/XlsxApplication.h"

namespace hostxlsx {

namespace {

// Shared by every wrapper: Broken makes each CheckAlive throw, NotRegistered fails the
// registration check, and CannotStart blocks CreateDispatch.
ApplicationState g_state = ApplicationState::Available;
// The running instance, alive while someone holds it.
std::weak_ptr<CApplication> g_running;

// Compared without regard to case in IsClassRegistered.
constexpr const char* kProgId = "Excel.Application";
// Upper bounds on the 1-based row and column that ParseCell accepts.
constexpr long kMaxRows = 1048576;
constexpr long kMaxCols = 16384;

// Every failure reaches callers as a COleDispatchException that carries the message.
[[noreturn]] void Fail(const std::string& what) { throw COleDispatchException(what); }

// Checks that the handle is attached before checking that the application answers, then returns
// the object.
template <class T>
T& Need(const std::shared_ptr<T>& p) {
    if (!p) Fail("the object is not attached");
    CheckAlive();
    return *p;
}

// "AB12" -> row 11, column 27 (0-based).
bool ParseCell(const CString& ref, long& row, long& col) {
    const std::string& s = ref.str();
    size_t i = 0;
    long c = 0;
    // Letters are read as bijective base 26: A is 1, so AB is 1*26+2 = 28, which is column 27 once
    // made 0-based. The bound is checked at each step, so the value cannot overflow.
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
        c = c * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
        if (c > kMaxCols) return false;
        ++i;
    }
    // At least one letter is required and at least one character must follow it.
    if (i == 0 || i == s.size()) return false;
    long r = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        r = r * 10 + (s[i] - '0');
        if (r > kMaxRows) return false;
    }
    // Row 0 does not exist, so a reference such as A0 is refused here.
    if (r == 0) return false;
    row = r - 1;
    col = c - 1;
    return true;
}

}  // namespace

// Sets the state that CheckAlive and the dispatch calls read.
void SetApplicationState(ApplicationState state) { g_state = state; }
ApplicationState GetApplicationState() { return g_state; }

void CheckAlive() {
    if (g_state == ApplicationState::Broken) Fail("the spreadsheet application does not answer");
}

}  // namespace hostxlsx

using namespace hostxlsx;

// CheckAlive runs first, so a Broken state throws instead of returning false.
bool _Application::IsClassRegistered(const CString& progId) {
    CheckAlive();
    return g_state != ApplicationState::NotRegistered && progId.CompareNoCase(kProgId) == 0;
}

// Drops any earlier attachment first, and attaches only if the running instance is still held
// somewhere else.
bool _Application::GetActiveObject(const CString& progId) {
    CheckAlive();
    m_app.reset();
    if (!IsClassRegistered(progId)) return false;
    m_app = g_running.lock();
    return m_app != nullptr;
}

// A new instance is always made, but it becomes the running one only when none is alive, so
// GetActiveObject finds the oldest live instance.
bool _Application::CreateDispatch(const CString& progId) {
    CheckAlive();
    m_app.reset();
    if (!IsClassRegistered(progId) || g_state == ApplicationState::CannotStart) return false;
    m_app = std::make_shared<CApplication>();
    if (g_running.expired()) g_running = m_app;
    return true;
}

void _Application::ReleaseDispatch() { m_app.reset(); }

Workbooks _Application::GetWorkbooks() {
    Need(m_app);
    return Workbooks(m_app);
}

Sheets _Application::GetWorksheets() {
    CApplication& app = Need(m_app);
    // Needs an active workbook, which Workbooks::Add sets.
    if (!app.active) Fail("no workbook is active");
    return Sheets(app.active);
}

Window _Application::GetActiveWindow() {
    CApplication& app = Need(m_app);
    if (!app.active) Fail("no workbook is active");
    return Window(app.active);
}

void _Application::SetVisible(bool visible) { Need(m_app).visible = visible; }
bool _Application::GetVisible() { return Need(m_app).visible; }
void _Application::SetAlertBeforeOverwriting(bool alert) { Need(m_app).alertOverwrite = alert; }
void _Application::SetDisplayAlerts(bool alert) { Need(m_app).displayAlerts = alert; }

// A new book gets three default-named sheets with the first one active, and it becomes the
// application's active book.
_Workbook Workbooks::Add() {
    CApplication& app = Need(m_app);
    auto book = std::make_shared<CWorkbook>();
    for (int i = 0; i < 3; ++i) {
        auto sheet = std::make_shared<CWorksheet>();
        sheet->name = book->NewDefaultName();
        book->sheets.push_back(sheet);
    }
    book->active = book->sheets.front();
    app.books.push_back(book);
    app.active = book;
    return _Workbook(book);
}

// Closed books stay in the list but are not counted.
long Workbooks::GetCount() {
    CApplication& app = Need(m_app);
    return static_cast<long>(std::count_if(app.books.begin(), app.books.end(),
                                           [](const auto& b) { return !b->closed; }));
}

Sheets _Workbook::GetWorksheets() {
    Need(m_book);
    return Sheets(m_book);
}

void _Workbook::SaveAs(const CString& path) { Need(m_book).Save(path.str()); }

// The book stays in the application's list and remains its active book; only its sheets and its
// active sheet are dropped.
void _Workbook::Close() {
    CWorkbook& book = Need(m_book);
    book.closed = true;
    book.sheets.clear();  // drops the temporary files
    book.active.reset();
}

long Sheets::GetCount() { return static_cast<long>(Need(m_book).sheets.size()); }

// The index is 1-based: with 3 sheets only 1 to 3 are valid.
_Worksheet Sheets::GetItem(long index) {
    CWorkbook& book = Need(m_book);
    if (index < 1 || index > static_cast<long>(book.sheets.size()))
        Fail("subscript out of range: worksheet " + std::to_string(index));
    return _Worksheet(m_book, book.sheets[static_cast<size_t>(index - 1)]);
}

// Without `after` the new sheet is appended; otherwise it goes right after that sheet. Either way
// it becomes the active sheet.
_Worksheet Sheets::Add(const _Worksheet& after) {
    CWorkbook& book = Need(m_book);
    long at = static_cast<long>(book.sheets.size());
    if (after.m_sheet) {
        long i = book.IndexOf(after.m_sheet.get());
        if (i < 0) Fail("the worksheet is not in this workbook");
        at = i + 1;
    }
    auto sheet = std::make_shared<CWorksheet>();
    sheet->name = book.NewDefaultName();
    book.sheets.insert(book.sheets.begin() + at, sheet);
    book.active = sheet;
    return _Worksheet(m_book, sheet);
}

CString _Worksheet::GetName() { return CString(Need(m_sheet).name.c_str()); }

// A name must have 1 to 31 characters, contain none of []:*?/\, not start or end with an
// apostrophe, and differ without regard to case from every other sheet's name; renaming a sheet to
// its own name is allowed.
void _Worksheet::SetName(const CString& name) {
    CWorksheet& sheet = Need(m_sheet);
    CWorkbook& book = Need(m_book);
    const std::string& s = name.str();
    // Length in characters, not bytes.
    size_t chars = 0;
    // Counts only the bytes that are not UTF-8 continuation bytes, so the 8-byte name "Données"
    // counts as 7 characters.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++chars;
    if (chars == 0 || chars > 31 || s.find_first_of("[]:*?/\\") != std::string::npos ||
        s.front() == '\'' || s.back() == '\'')
        Fail("not a valid worksheet name: " + s);
    for (const auto& other : book.sheets)
        if (other.get() != &sheet && name.CompareNoCase(other->name.c_str()) == 0)
            Fail("the worksheet name is taken: " + s);
    sheet.name = s;
}

void _Worksheet::Activate() {
    Need(m_sheet);
    Need(m_book).active = m_sheet;
}

// The corners are put in order, so "C5" to "A1" gives rows 0 to 4 and columns 0 to 2.
Range _Worksheet::GetRange(const CString& from, const CString& to) {
    Need(m_sheet);
    long r0, c0, r1, c1;
    if (!ParseCell(from, r0, c0) || !ParseCell(to, r1, c1))
        Fail("not a cell reference: " + from.str() + ":" + to.str());
    return Range(m_book, m_sheet, std::min(r0, r1), std::min(c0, c1), std::max(r0, r1), std::max(c0, c1));
}

// Runs from A1 to the last used cell; clamping at 0 makes an empty sheet give A1.
Range _Worksheet::GetUsedRange() {
    CWorksheet& sheet = Need(m_sheet);
    return Range(m_book, m_sheet, 0, 0, std::max(0L, sheet.usedRow1), std::max(0L, sheet.usedCol1));
}

void Range::SetVerticalAlignment(long alignment) {
    CWorksheet& sheet = Need(m_sheet);
    CAlignedArea area{m_row0, m_col0, m_row1, m_col1};
    // Centring records the area; any other alignment removes only the recorded areas lying wholly
    // inside this range, so areas that only partly overlap it stay.
    if (alignment == xlVAlignCenter) {
        sheet.centred.push_back(area);
    } else {
        std::erase_if(sheet.centred, [&](const CAlignedArea& a) {
            return a.row0 >= area.row0 && a.col0 >= area.col0 && a.row1 <= area.row1 && a.col1 <= area.col1;
        });
    }
}

void Range::SetValue(const COleSafeArray& table) {
    AssignBlock(Need(m_sheet), m_row0, m_col0, m_row1 - m_row0 + 1, m_col1 - m_col0 + 1, table);
}

void Range::AutoFit() {
    CWorksheet& sheet = Need(m_sheet);
    // fitCol1 below fitCol0 means nothing has been recorded yet; otherwise the span grows to cover
    // both, so columns 2 to 4 followed by 6 to 7 give 2 to 7.
    if (sheet.fitCol1 < sheet.fitCol0) {
        sheet.fitCol0 = m_col0;
        sheet.fitCol1 = m_col1;
    } else {
        sheet.fitCol0 = std::min(sheet.fitCol0, m_col0);
        sheet.fitCol1 = std::max(sheet.fitCol1, m_col1);
    }
}

void Range::Select() {
    CWorksheet& sheet = Need(m_sheet);
    // Allowed only on the active sheet; it records the range's top-left cell, which SetFreezePanes
    // reads.
    if (Need(m_book).active != m_sheet) Fail("select is only possible on the active worksheet");
    sheet.selRow = m_row0;
    sheet.selCol = m_col0;
}

void Window::SetFreezePanes(bool freeze) {
    CWorkbook& book = Need(m_book);
    if (!book.active) Fail("no worksheet is active");
    CWorksheet& sheet = *book.active;
    // Panes freeze only when the selection is not A1, but the freeze cell is copied in every case,
    // including when unfreezing.
    sheet.frozen = freeze && (sheet.selRow > 0 || sheet.selCol > 0);
    sheet.freezeRow = sheet.selRow;
    sheet.freezeCol = sheet.selCol;
}
