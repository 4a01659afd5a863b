// The host's spreadsheet application wrappers: an application, its workbooks,
// their worksheets, ranges and the active window, used the way automation
// clients drive a spreadsheet application. The reference host builds real
// workbooks and writes them as .xlsx files (SaveAs).
//
// Every operation of an attached object may throw COleDispatchException; an
// operation of an object that is not attached throws it too.
#pragma once

#include <memory>
#include <stdexcept>

#include "platform/CString.h"
#include "platform/Variant.h"

class COleDispatchException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Vertical alignment of a range's cells.
constexpr long xlVAlignCenter = -4108;

namespace hostxlsx {
class CApplication;
class CWorkbook;
class CWorksheet;
}  // namespace hostxlsx

class Workbooks;
class Sheets;
class Window;

class _Application {
public:
    _Application() = default;
    // True when an application class is registered for the program identifier.
    static bool IsClassRegistered(const CString& progId);
    // Attaches to the running instance; false when none runs.
    bool GetActiveObject(const CString& progId);
    // Starts a new instance; false when it cannot be started.
    bool CreateDispatch(const CString& progId);
    void ReleaseDispatch();
    bool IsAttached() const { return m_app != nullptr; }
    // True when both wrap the same application instance.
    bool IsSameInstance(const _Application& other) const { return m_app == other.m_app; }

    Workbooks GetWorkbooks();
    // The worksheets of the active workbook.
    Sheets GetWorksheets();
    Window GetActiveWindow();
    void SetVisible(bool visible);
    bool GetVisible();
    void SetAlertBeforeOverwriting(bool alert);
    void SetDisplayAlerts(bool alert);

private:
    std::shared_ptr<hostxlsx::CApplication> m_app;
};

class _Workbook {
public:
    _Workbook() = default;
    explicit _Workbook(std::shared_ptr<hostxlsx::CWorkbook> book) : m_book(std::move(book)) {}
    Sheets GetWorksheets();
    // Writes the workbook to path as .xlsx. The file appears whole or not at
    // all: a failed write leaves what was at path before.
    void SaveAs(const CString& path);
    void Close();

private:
    std::shared_ptr<hostxlsx::CWorkbook> m_book;
};

class Workbooks {
public:
    Workbooks() = default;
    explicit Workbooks(std::shared_ptr<hostxlsx::CApplication> app) : m_app(std::move(app)) {}
    // A new workbook of three empty worksheets, made the active one.
    _Workbook Add();
    long GetCount();

private:
    std::shared_ptr<hostxlsx::CApplication> m_app;
};

class Range;

class _Worksheet {
public:
    _Worksheet() = default;
    _Worksheet(std::shared_ptr<hostxlsx::CWorkbook> book, std::shared_ptr<hostxlsx::CWorksheet> sheet)
        : m_book(std::move(book)), m_sheet(std::move(sheet)) {}
    CString GetName();
    // Names must be 1 to 31 characters without []:*?/\ and unique in the workbook.
    void SetName(const CString& name);
    void Activate();
    // The range between two A1-style cells ("A1", "Z65535").
    Range GetRange(const CString& from, const CString& to);
    Range GetUsedRange();

private:
    friend class Sheets;
    std::shared_ptr<hostxlsx::CWorkbook> m_book;
    std::shared_ptr<hostxlsx::CWorksheet> m_sheet;
};

class Sheets {
public:
    Sheets() = default;
    explicit Sheets(std::shared_ptr<hostxlsx::CWorkbook> book) : m_book(std::move(book)) {}
    long GetCount();
    // 1-based.
    _Worksheet GetItem(long index);
    // A new worksheet after the given one (after the last when it is not attached).
    _Worksheet Add(const _Worksheet& after);

private:
    std::shared_ptr<hostxlsx::CWorkbook> m_book;
};

class Range {
public:
    Range() = default;
    Range(std::shared_ptr<hostxlsx::CWorkbook> book, std::shared_ptr<hostxlsx::CWorksheet> sheet,
          long row0, long col0, long row1, long col1)
        : m_book(std::move(book)), m_sheet(std::move(sheet)), m_row0(row0), m_col0(col0),
          m_row1(row1), m_col1(col1) {}
    void SetVerticalAlignment(long alignment);
    // Assigns a table whose shape matches the range's (rows and columns
    // beyond the range are not written, cells beyond the table stay empty).
    void SetValue(const COleSafeArray& table);
    Range GetColumns() { return *this; }
    // Fits the range's columns to their contents.
    void AutoFit();
    // Makes the range's first cell the active sheet's selection.
    void Select();

private:
    std::shared_ptr<hostxlsx::CWorkbook> m_book;
    std::shared_ptr<hostxlsx::CWorksheet> m_sheet;
    long m_row0 = 0, m_col0 = 0, m_row1 = -1, m_col1 = -1;  // 0-based, inclusive
};

class Window {
public:
    Window() = default;
    explicit Window(std::shared_ptr<hostxlsx::CWorkbook> book) : m_book(std::move(book)) {}
    // Freezes the active worksheet's rows above and columns left of its selection.
    void SetFreezePanes(bool freeze);

private:
    std::shared_ptr<hostxlsx::CWorkbook> m_book;
};
