// The workbook model behind the spreadsheet wrappers. A worksheet keeps no
// cells in memory: each assigned range is streamed into a temporary file of
// its own as it is assigned, together with the text width of every column;
// SaveAs replays those files row by row into libxlsxwriter's constant-memory
// mode. Column fitting therefore works from the widths gathered while
// streaming, never from the cells.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "logio/host/ExcelWrappers.h"

namespace hostxlsx {

// One assigned range: its cells in row-major order in a temporary file.
struct CBlock {
    long row0 = 0, col0 = 0, rows = 0, cols = 0;
    bool centred = false;
    std::FILE* file = nullptr;
    ~CBlock();
};

struct CAlignedArea {
    long row0, col0, row1, col1;
};

class CWorksheet {
public:
    std::string name;
    std::vector<std::unique_ptr<CBlock>> blocks;
    std::vector<CAlignedArea> centred;
    std::vector<int> widths;  // display width of the widest text per column
    long usedRow1 = -1, usedCol1 = -1;
    long fitCol0 = 0, fitCol1 = -1;  // the fitted columns
    long selRow = 0, selCol = 0;
    bool frozen = false;
    long freezeRow = 0, freezeCol = 0;
};

class CApplication;

class CWorkbook {
public:
    std::vector<std::shared_ptr<CWorksheet>> sheets;
    std::shared_ptr<CWorksheet> active;
    int nextDefaultName = 1;
    bool closed = false;

    std::string NewDefaultName();
    long IndexOf(const CWorksheet* sheet) const;  // -1 when not in the workbook
    void Save(const std::string& path);
};

class CApplication {
public:
    std::vector<std::shared_ptr<CWorkbook>> books;
    std::shared_ptr<CWorkbook> active;
    bool visible = false;
    bool alertOverwrite = true;
    bool displayAlerts = true;
};

// Streams a table into a new block of the sheet at (row0, col0), rows and cols
// at most; records the columns' widths and the used range.
void AssignBlock(CWorksheet& sheet, long row0, long col0, long rows, long cols,
                 const COleSafeArray& table);

// Throws COleDispatchException when the application is broken.
void CheckAlive();

// Display width of a text: two for wide (East Asian) characters, one otherwise.
int TextWidth(const char* text, size_t size);
// True when the text is a plain decimal number that a number cell keeps
// exactly: no blanks, no leading zeros, at most 15 significant digits.
bool IsExactNumber(const std::string& text, double& value);

}  // namespace hostxlsx
