// .xls workbooks (BIFF in a compound file) through FreeXL, which decodes the
// texts to UTF-8. FreeXL reads past its buffers on some damaged files, so it
// never runs in this process: a child process opens the file and streams the
// sheet names or one sheet's rows back through a pipe; a child that dies,
// hangs or sends something malformed makes the file damaged.
#include <freexl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "host/netinfo/SheetBook.h"

namespace netinfo {
namespace {

constexpr unsigned kChildSeconds = 120;  // a child that takes longer is stuck
constexpr uint32_t kEnd = 0xFFFFFFFFu;
constexpr uint32_t kMaxText = 1u << 20;
constexpr const char* kDamaged = "the workbook is damaged";

// The child's side: writes to out, returns its exit status.
int WriteNames(const void* handle, std::FILE* out) {
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) return 3;
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK ||
            !name)
            return 3;
        const auto len = static_cast<uint32_t>(std::strlen(name));
        if (len > kMaxText) return 3;
        std::fwrite(&len, sizeof len, 1, out);
        std::fwrite(name, 1, len, out);
    }
    std::fwrite(&kEnd, sizeof kEnd, 1, out);
    return 0;
}

// Rows as: row number, cell count, then per cell its column, a kind (N
// number, T text) and the value (a double, or a length and bytes).
int WriteRows(const void* handle, int sheet, std::FILE* out) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(sheet)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return 3;
    std::vector<FreeXL_CellValue> cells(columns);
    for (unsigned int r = 0; r < rows && r < kEnd; ++r) {
        uint32_t count = 0;
        for (unsigned short c = 0; c < columns; ++c) {
            if (freexl_get_cell_value(handle, r, c, &cells[c]) != FREEXL_OK) return 3;
            const int t = cells[c].type;
            if (t == FREEXL_CELL_INT || t == FREEXL_CELL_DOUBLE ||
                ((t == FREEXL_CELL_TEXT || t == FREEXL_CELL_SST_TEXT || t == FREEXL_CELL_DATE ||
                  t == FREEXL_CELL_DATETIME || t == FREEXL_CELL_TIME) &&
                 cells[c].value.text_value && *cells[c].value.text_value))
                ++count;
            else
                cells[c].type = FREEXL_CELL_NULL;
        }
        if (count == 0) continue;
        std::fwrite(&r, sizeof r, 1, out);
        std::fwrite(&count, sizeof count, 1, out);
        for (unsigned short c = 0; c < columns; ++c) {
            const FreeXL_CellValue& v = cells[c];
            if (v.type == FREEXL_CELL_NULL) continue;
            std::fwrite(&c, sizeof c, 1, out);
            if (v.type == FREEXL_CELL_INT || v.type == FREEXL_CELL_DOUBLE) {
                const double d = v.type == FREEXL_CELL_INT ? v.value.int_value : v.value.double_value;
                std::fputc('N', out);
                std::fwrite(&d, sizeof d, 1, out);
            } else {
                const auto len = static_cast<uint32_t>(std::strlen(v.value.text_value));
                if (len > kMaxText) return 3;
                std::fputc('T', out);
                std::fwrite(&len, sizeof len, 1, out);
                std::fwrite(v.value.text_value, 1, len, out);
            }
        }
    }
    std::fwrite(&kEnd, sizeof kEnd, 1, out);
    return 0;
}

// Runs body(handle, out) in a child on the opened file and hands the pipe's
// reading end to read; false with error when either side fails.
bool InChild(const CString& path, const std::function<int(const void*, std::FILE*)>& body,
             const std::function<bool(std::FILE*)>& read, CString& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "cannot start the workbook reader";
        return false;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        error = "cannot start the workbook reader";
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        alarm(kChildSeconds);
        std::FILE* out = fdopen(fds[1], "wb");
        const void* handle = nullptr;
        int status = 2;
        unsigned int password = 0;
        if (out && freexl_open(path.GetString(), &handle) == FREEXL_OK) {
            status = freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
                             password != FREEXL_BIFF_OBFUSCATED
                         ? body(handle, out)
                         : 4;
        }
        if (out && std::fflush(out) != 0 && status == 0) status = 5;
        _exit(status);  // no destructors, no freexl_close: nothing of the parent's runs here
    }
    close(fds[1]);
    std::FILE* in = fdopen(fds[0], "rb");
    bool ok = in && read(in);
    if (in)
        std::fclose(in);  // a child still writing gets SIGPIPE
    else
        close(fds[0]);
    int status = 0;
    if (!ok) kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool exited = WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : -1;
    if (ok && exited && code == 0) return true;
    if (error.IsEmpty()) {
        if (exited && code == 2)
            error = "not a workbook (no readable .xls file)";
        else if (exited && code == 4)
            error = "the workbook is protected by a password";
        else
            error = kDamaged;
    }
    return false;
}

template <class T>
bool Get(std::FILE* in, T& value) {
    return std::fread(&value, sizeof value, 1, in) == 1;
}

bool GetText(std::FILE* in, uint32_t len, std::string& text) {
    if (len > kMaxText) return false;
    text.resize(len);
    return len == 0 || std::fread(text.data(), 1, len, in) == len;
}

class XlsBook : public ISheetBook {
public:
    bool Open(const CString& path, CString& error) {
        m_path = path;
        return InChild(
            path, WriteNames,
            [&](std::FILE* in) {
                std::string name;
                for (uint32_t len = 0; Get(in, len);) {
                    if (len == kEnd) return true;
                    if (!GetText(in, len, name)) return false;
                    m_names.emplace_back(name);
                }
                return false;
            },
            error);
    }

    const std::vector<CString>& SheetNames() const override { return m_names; }

    bool ReadRows(int sheet, const RowHandler& onRow, CString& error) override {
        if (sheet < 0 || sheet >= static_cast<int>(m_names.size())) {
            error = "no such sheet";
            return false;
        }
        bool stopped = false;
        const bool ok = InChild(
            m_path, [sheet](const void* h, std::FILE* out) { return WriteRows(h, sheet, out); },
            [&](std::FILE* in) {
                std::vector<SheetCell> cells;
                std::string text;
                long long last = -1;
                for (uint32_t row = 0; Get(in, row);) {
                    if (row == kEnd) return true;
                    uint32_t count = 0;
                    if (static_cast<long long>(row) <= last || !Get(in, count) || count > 0xFFFF)
                        return false;
                    last = row;
                    cells.clear();
                    for (uint32_t i = 0; i < count; ++i) {
                        unsigned short column = 0;
                        const int kind = Get(in, column) ? std::fgetc(in) : EOF;
                        if (kind == 'N') {
                            double d = 0;
                            if (!Get(in, d)) return false;
                            cells.emplace_back();
                            cells.back().column = column;
                            cells.back().value = COleVariant(d);
                        } else if (kind == 'T') {
                            uint32_t len = 0;
                            if (!Get(in, len) || !GetText(in, len, text)) return false;
                            cells.emplace_back();
                            cells.back().column = column;
                            cells.back().value = COleVariant(CString(text));
                        } else {
                            return false;
                        }
                    }
                    if (!onRow(row, cells)) {
                        stopped = true;
                        return false;
                    }
                }
                return false;
            },
            error);
        if (stopped) {
            error.Empty();
            return true;
        }
        if (!ok && error.IsEmpty()) error = kDamaged;
        return ok;
    }

private:
    CString m_path;
    std::vector<CString> m_names;
};

}  // namespace

std::unique_ptr<ISheetBook> OpenXlsBook(const CString& path, CString& error) {
    auto book = std::make_unique<XlsBook>();
    if (!book->Open(path, error)) return nullptr;
    return book;
}

}  // namespace netinfo
