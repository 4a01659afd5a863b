// The workbook model: streamed blocks and the .xlsx writer.
#include "XlsxBook.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace hostxlsx {

namespace {

// Each cell record in a block file starts with one tag byte. kEmpty has nothing after it, kNumber
// is followed by an 8-byte double, kBool by one byte, and kText by a uint32 length and then that
// many bytes. Everything is in host byte order, since only this process reads the files back.
enum CellTag : unsigned char { kEmpty = 0, kNumber = 1, kText = 2, kBool = 3 };

// Starting value for the leftmost column in WriteSheetCells; the col0 of any block lowers it.
constexpr long kMaxCols = 16384;
// The byte test runs before the slower TextWidth test in AssignBlock, because the || stops at the
// first true side.
constexpr size_t kMaxTextBytes = 32767 * 4;  // the cell limit, in UTF-8 bytes at most
constexpr int kMaxColumnWidth = 255;
// Each block file gets a 1 MiB full buffer, so the one-byte fputc and fgetc calls seldom reach the
// system.
constexpr size_t kFileBuffer = 1 << 20;

[[noreturn]] void Fail(const std::string& what) { throw COleDispatchException(what); }

// mkstemp makes a unique file from the template, and unlinking it at once leaves only the open
// stream. Its data therefore goes away when CBlock's destructor closes it, on error paths as well.
// TMPDIR is used when it is set and not empty.
std::FILE* OpenTempFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/logio-xlsx-XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) Fail("cannot create a temporary file: " + std::string(std::strerror(errno)));
    unlink(tmpl.c_str());
    std::FILE* f = fdopen(fd, "w+b");
    if (!f) {
        close(fd);
        Fail("cannot open a temporary file");
    }
    std::setvbuf(f, nullptr, _IOFBF, kFileBuffer);
    return f;
}

// Number text as a spreadsheet shows it in a general-format cell.
int NumberWidth(double v) {
    char buf[32];
    // "%.15g" drops trailing zeros, so 0.1 gives "0.1" (width 3) and 1e20 gives "1e+20" (width 5).
    // A failed snprintf still counts as one column.
    int n = std::snprintf(buf, sizeof buf, "%.15g", v);
    return n > 0 ? n : 1;
}

// One column slot of WriteSheetCells' row buffer. A bool keeps 1 or 0 in number. After each row
// only the tag is reset.
struct CCell {
    CellTag tag = kEmpty;
    bool centred = false;
    double number = 0;
    std::string text;
};

void ReadExact(std::FILE* f, void* out, size_t size) {
    // A zero size returns at once. A short read throws, because the records would no longer line
    // up.
    if (size && std::fread(out, 1, size, f) != size) Fail("a temporary file of the workbook was cut short");
}

}  // namespace

CBlock::~CBlock() {
    if (file) std::fclose(file);
}

// Decodes UTF-8 by its lead byte alone. A lead byte with too few bytes after it, or a stray
// continuation byte, counts as a one-column character of its own. For example, U+4E2D as three
// bytes yields cp 0x4E2D, inside 0x2E80..0xA4CF, so its width is 2.
int TextWidth(const char* text, size_t size) {
    int width = 0;
    for (size_t i = 0; i < size;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xF0 && i + 3 < size + 0) {
            len = 4;
            cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                 (text[i + 3] & 0x3Fu);
        } else if (c >= 0xE0 && i + 2 < size) {
            len = 3;
            cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
        } else if (c >= 0xC0 && i + 1 < size) {
            len = 2;
            cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
        }
        // Hangul, CJK, full-width forms and the like take two columns.
        bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                    (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                    (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                    (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
        width += wide ? 2 : 1;
        i += len;
    }
    return width;
}

// Accepts an optional '-', digits, an optional '.' with digits, and an optional exponent. At least
// one mantissa digit is needed, so ".5" and "5." pass, but "." and "+5" fail.
bool IsExactNumber(const std::string& text, double& value) {
    const char* p = text.c_str();
    const char* s = p;
    if (*s == '-') ++s;
    const char* intStart = s;
    while (*s >= '0' && *s <= '9') ++s;
    size_t intDigits = static_cast<size_t>(s - intStart);
    // "0" and "0.5" still pass, since only two or more integer digits starting with zero are
    // refused.
    if (intDigits > 1 && *intStart == '0') return false;  // "007" would lose its zeros
    size_t fracDigits = 0;
    if (*s == '.') {
        ++s;
        const char* f = s;
        while (*s >= '0' && *s <= '9') ++s;
        fracDigits = static_cast<size_t>(s - f);
    }
    if (intDigits + fracDigits == 0) return false;
    if (*s == 'e' || *s == 'E') {
        ++s;
        if (*s == '+' || *s == '-') ++s;
        if (!(*s >= '0' && *s <= '9')) return false;
        while (*s >= '0' && *s <= '9') ++s;
    }
    // Anything after the number, such as a blank or a unit, keeps the value a text.
    if (*s != '\0') return false;
    // Significant digits: leading zeros of "0.000123" do not count.
    size_t significant = 0;
    bool started = false;
    // Trailing zeros count: "1.50" has 3 significant digits, and so does "0.000123".
    for (const char* q = intStart; q < s && *q != 'e' && *q != 'E'; ++q) {
        if (*q == '.') continue;
        if (*q != '0') started = true;
        if (started) ++significant;
    }
    if (significant > 15) return false;
    char* end = nullptr;
    // strtod sets errno only on failure, so errno is cleared first. ERANGE also covers underflow,
    // so "1e-400" stays text.
    errno = 0;
    double v = std::strtod(p, &end);
    if (errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

void AssignBlock(CWorksheet& sheet, long row0, long col0, long rows, long cols,
                 const COleSafeArray& table) {
    // A table smaller than rows by cols shrinks the block to the table's size. An empty result
    // adds no block.
    rows = std::min(rows, table.Rows());
    cols = std::min(cols, table.Cols());
    if (rows <= 0 || cols <= 0) return;
    auto block = std::make_unique<CBlock>();
    block->row0 = row0;
    block->col0 = col0;
    block->rows = rows;
    block->cols = cols;
    // The whole block is centred when its top-left cell lies in any centred area.
    for (const CAlignedArea& a : sheet.centred)
        if (a.row0 <= row0 && a.col0 <= col0 && a.row1 >= row0 && a.col1 >= col0) block->centred = true;
    block->file = OpenTempFile();
    std::FILE* f = block->file;
    // New columns start at width 0, so widths[c] below indexes the block's own columns.
    if (static_cast<long>(sheet.widths.size()) < col0 + cols) sheet.widths.resize(col0 + cols, 0);
    int* widths = sheet.widths.data() + col0;
    long lastRow = -1, lastCol = -1;
    for (long r = 0; r < rows; ++r) {
        for (long c = 0; c < cols; ++c) {
            const COleVariant& v = table.GetElement(r, c);
            VARTYPE_ vt = v.vt();
            int width = 0;
            if (vt == VT_I4 || vt == VT_I8 || vt == VT_R8) {
                double d = 0;
                v.ToDouble(d);
                std::fputc(kNumber, f);
                std::fwrite(&d, sizeof d, 1, f);
                width = NumberWidth(d);
            } else if (vt == VT_BOOL) {
                CString s = v.ToString();
                // A bool is true when its text is "1" or "true" in any case. 4 and 5 are the
                // widths of TRUE and FALSE.
                bool b = s == "1" || s.CompareNoCase("true") == 0;
                std::fputc(kBool, f);
                std::fputc(b ? 1 : 0, f);
                width = b ? 4 : 5;
            } else if (vt == VT_EMPTY || vt == VT_NULL) {
                std::fputc(kEmpty, f);
                continue;
            } else {
                CString s = v.ToString();
                const std::string& text = s.str();
                double d = 0;
                if (text.empty()) {
                    std::fputc(kEmpty, f);
                    continue;
                }
                if (IsExactNumber(text, d)) {
                    std::fputc(kNumber, f);
                    std::fwrite(&d, sizeof d, 1, f);
                    // The width is that of the text as given, so "-1.50" counts 5.
                    width = static_cast<int>(text.size());
                } else {
                    // On this throw the local unique_ptr closes the unfinished block's file, and
                    // the sheet gets no block. Column widths already raised stay raised.
                    if (text.size() > kMaxTextBytes || TextWidth(text.data(), text.size()) > 32767)
                        Fail("a text is longer than a cell holds");
                    uint32_t len = static_cast<uint32_t>(text.size());
                    std::fputc(kText, f);
                    std::fwrite(&len, sizeof len, 1, f);
                    std::fwrite(text.data(), 1, len, f);
                    width = TextWidth(text.data(), text.size());
                }
            }
            widths[c] = std::max(widths[c], width);
            // lastRow ends as the last row holding a non-empty cell. lastCol ends as the rightmost
            // such column in any row.
            lastRow = r;
            lastCol = std::max(lastCol, c);
        }
    }
    // Write errors from the calls above show up here through fflush or the stream's error flag.
    if (std::fflush(f) != 0 || std::ferror(f)) Fail("cannot write a temporary file of the workbook");
    std::rewind(f);
    if (lastRow >= 0) {
        sheet.usedRow1 = std::max(sheet.usedRow1, row0 + lastRow);
        sheet.usedCol1 = std::max(sheet.usedCol1, col0 + lastCol);
    }
    sheet.blocks.push_back(std::move(block));
}

// The counter moves on at every try, and the match ignores case. With "sheet1" present and the
// counter at 1, the result is "Sheet2" and the counter ends at 3.
std::string CWorkbook::NewDefaultName() {
    for (;;) {
        std::string name = "Sheet" + std::to_string(nextDefaultName++);
        bool used = false;
        for (const auto& s : sheets)
            if (CString(s->name.c_str()).CompareNoCase(name.c_str()) == 0) used = true;
        if (!used) return name;
    }
}

long CWorkbook::IndexOf(const CWorksheet* sheet) const {
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i].get() == sheet) return static_cast<long>(i);
    return -1;
}

namespace {

// Replays the sheet's blocks in row order. Blocks that share rows are read in
// step; a later assignment wins over an earlier one, as it does in a sheet.
void WriteSheetCells(lxw_worksheet* ws, lxw_format* centre, CWorksheet& sheet) {
    std::vector<CBlock*> pending;
    long minCol = kMaxCols, maxCol = -1;
    for (auto& b : sheet.blocks) {
        // Every file is rewound here, so the sheet can be saved more than once.
        std::rewind(b->file);
        pending.push_back(b.get());
        minCol = std::min(minCol, b->col0);
        maxCol = std::max(maxCol, b->col0 + b->cols - 1);
    }
    if (pending.empty()) return;
    std::vector<CBlock*> order = pending;  // assignment order
    // stable_sort keeps assignment order among blocks that start on the same row.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const CBlock* a, const CBlock* b) { return a->row0 < b->row0; });
    std::vector<CCell> row(static_cast<size_t>(maxCol - minCol + 1));
    std::vector<CBlock*> active;
    size_t next = 0;
    long r = pending.front()->row0;
    // Each pass emits one row r, in strictly ascending order, as libxlsxwriter's constant-memory
    // mode needs. When no block covers r, r jumps to the next block's first row.
    while (next < pending.size() || !active.empty()) {
        if (active.empty()) r = std::max(r, pending[next]->row0);
        bool added = false;
        while (next < pending.size() && pending[next]->row0 == r) {
            active.push_back(pending[next++]);
            added = true;
        }
        // Active blocks stay in assignment order, so a later block's cell, empty ones included,
        // overwrites an earlier one. Example: block A covers rows 0..2 and cols 0..1, and block B
        // (assigned later) covers row 1, col 1. Row 1 then takes B's cell at col 1, and B drops
        // out after row 1.
        if (added)
            std::stable_sort(active.begin(), active.end(), [&](const CBlock* a, const CBlock* b) {
                return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
            });
        // lo and hi start inverted and narrow to the active blocks' columns, so only those slots
        // are written.
        long lo = maxCol, hi = minCol - 1;
        for (CBlock* b : active) {
            // Each active block yields exactly its next row, which is cols records read in
            // sequence.
            for (long c = 0; c < b->cols; ++c) {
                CCell& cell = row[static_cast<size_t>(b->col0 + c - minCol)];
                int tag = std::fgetc(b->file);
                if (tag == EOF) Fail("a temporary file of the workbook was cut short");
                cell.tag = static_cast<CellTag>(tag);
                cell.centred = b->centred;
                if (tag == kNumber) {
                    ReadExact(b->file, &cell.number, sizeof cell.number);
                } else if (tag == kBool) {
                    int v = std::fgetc(b->file);
                    cell.number = v == 1 ? 1 : 0;
                } else if (tag == kText) {
                    uint32_t len = 0;
                    ReadExact(b->file, &len, sizeof len);
                    cell.text.resize(len);
                    ReadExact(b->file, cell.text.data(), len);
                }
            }
            lo = std::min(lo, b->col0);
            hi = std::max(hi, b->col0 + b->cols - 1);
        }
        for (long c = lo; c <= hi; ++c) {
            CCell& cell = row[static_cast<size_t>(c - minCol)];
            lxw_format* fmt = cell.centred ? centre : nullptr;
            lxw_row_t xr = static_cast<lxw_row_t>(r);
            lxw_col_t xc = static_cast<lxw_col_t>(c);
            lxw_error err = LXW_NO_ERROR;
            switch (cell.tag) {
                case kNumber: err = worksheet_write_number(ws, xr, xc, cell.number, fmt); break;
                case kBool: err = worksheet_write_boolean(ws, xr, xc, cell.number != 0, fmt); break;
                case kText: err = worksheet_write_string(ws, xr, xc, cell.text.c_str(), fmt); break;
                default: break;
            }
            if (err != LXW_NO_ERROR) Fail(std::string("cannot write a cell: ") + lxw_strerror(err));
            // Resetting the tag means the next row does not repeat this value.
            cell.tag = kEmpty;
        }
        // A block drops out once its last row, row0 + rows - 1, has been emitted.
        std::erase_if(active, [r](const CBlock* b) { return b->row0 + b->rows - 1 <= r; });
        ++r;
    }
}

}  // namespace

void CWorkbook::Save(const std::string& path) {
    if (path.empty()) Fail("no file name for the workbook");
    // The file is written under a temporary name beside path and renamed over path only after a
    // clean close. Any failure therefore leaves an earlier file at path as it was.
    std::string tmp = path + ".partXXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) Fail("cannot write " + path + ": " + std::strerror(errno));
    // umask can be read only by setting it, so it is restored at once. fchmod then turns mkstemp's
    // 0600 into the mode a new file would normally get.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    // Closed because workbook_new_opt opens the file by name.
    close(fd);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(tmp.c_str(), &options);
    if (!wb) {
        unlink(tmp.c_str());
        Fail("cannot write " + path);
    }
    try {
        lxw_format* centre = workbook_add_format(wb);
        format_set_align(centre, LXW_ALIGN_VERTICAL_CENTER);
        for (auto& sheet : sheets) {
            lxw_worksheet* ws = workbook_add_worksheet(wb, sheet->name.c_str());
            if (!ws) Fail("cannot add the worksheet " + sheet->name);
            // A column whose widest content is 12 gets width 13, and the width is capped at 255.
            // Columns at width 0, or outside fitCol0..fitCol1, keep the default.
            for (long c = sheet->fitCol0; c <= sheet->fitCol1 && c < static_cast<long>(sheet->widths.size()); ++c) {
                int w = sheet->widths[static_cast<size_t>(c)];
                if (w == 0) continue;
                double width = std::min(kMaxColumnWidth, w + 1);
                worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
            }
            // Panes, activation and widths are all set before the sheet's first cell is written.
            if (sheet->frozen)
                worksheet_freeze_panes(ws, static_cast<lxw_row_t>(sheet->freezeRow),
                                       static_cast<lxw_col_t>(sheet->freezeCol));
            if (sheet == active) worksheet_activate(ws);
            WriteSheetCells(ws, centre, *sheet);
        }
    } catch (...) {
        // The workbook is closed to free it, then the partial file is removed and the exception is
        // passed on.
        workbook_close(wb);
        unlink(tmp.c_str());
        throw;
    }
    lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        unlink(tmp.c_str());
        Fail("cannot write " + path + ": " + lxw_strerror(err));
    }
    // tmp lies in path's directory, so rename replaces path in one step. errno is saved because
    // unlink may change it.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int e = errno;
        unlink(tmp.c_str());
        Fail("cannot write " + path + ": " + std::strerror(e));
    }
}

}  // namespace hostxlsx
