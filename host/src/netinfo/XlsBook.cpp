// .xls workbooks (BIFF in a compound file) through FreeXL, which decodes the
// texts to UTF-8. FreeXL reads past its buffers on some damaged files, so it
// runs in a confined child process per request (XlsReader.h); a child that
// dies, hangs, is stopped by its sandbox or sends something malformed makes
// the file damaged.
#include <fcntl.h>
#include <freexl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

#include "XlsReader.h"
#include "XlsSandbox.h"

namespace netinfo {

// Buffers bytes and flushes each time the buffer fills. After a failed write, further data is
// silently dropped, and the caller sees this at the final Flush.
void XlsAnswer::Put(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0 && !m_failed) {
        if (m_used == sizeof m_buffer && !Flush()) return;
        const size_t n = std::min(size, sizeof m_buffer - m_used);
        std::memcpy(m_buffer + m_used, bytes, n);
        m_used += n;
        bytes += n;
        size -= n;
    }
}

bool XlsAnswer::Flush() {
    size_t done = 0;
    while (done < m_used && !m_failed) {
        // Partial writes and EINTR are retried; any other error marks the answer failed for good.
        const ssize_t n = write(m_fd, m_buffer + done, m_used - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            m_failed = true;
    }
    // Reset even after a failure, so Put does not spin on a full buffer.
    m_used = 0;
    return !m_failed;
}

namespace {

constexpr const char* kDamaged = "the workbook is damaged";
// Child exit statuses, read back by InChild alongside the ones from XlsReader.h.
constexpr int kXlsFreeXlFailed = 3;
constexpr int kXlsAnswerLost = 5;

// The child's side, through FreeXL.

int WriteNames(const void* handle, XlsAnswer& out) {
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return kXlsFreeXlFailed;
    // The cap keeps the index within the unsigned short that FreeXL takes.
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK ||
            !name)
            return kXlsFreeXlFailed;
        const auto len = static_cast<uint32_t>(std::strlen(name));
        // Over-long names fail the request rather than sending a length the parent would refuse.
        if (len > kXlsMaxText) return kXlsFreeXlFailed;
        out.Put(len);
        out.Put(name, len);
    }
    out.Put(kXlsEnd);
    return kXlsAnswered;
}

// Answer layout for rows: each row with values sends its index, its cell count, then for each cell
// the column, 'N' and a double or 'T' with a length and the text. A row index equal to kXlsEnd
// ends the answer.
int WriteRows(const void* handle, int sheet, XlsAnswer& out) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(sheet)) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        return kXlsFreeXlFailed;
    std::vector<FreeXL_CellValue> cells(columns);
    // Row numbers stay below kXlsEnd, so no real row can be taken for the terminator.
    for (unsigned int r = 0; r < rows && r < kXlsEnd; ++r) {
        uint32_t count = 0;
        for (unsigned short c = 0; c < columns; ++c) {
            if (freexl_get_cell_value(handle, r, c, &cells[c]) != FREEXL_OK)
                return kXlsFreeXlFailed;
            // Numbers always count. Text, date and time cells count only when their text is
            // non-empty, and anything else is marked NULL so the second pass skips it.
            const int t = cells[c].type;
            if (t == FREEXL_CELL_INT || t == FREEXL_CELL_DOUBLE ||
                ((t == FREEXL_CELL_TEXT || t == FREEXL_CELL_SST_TEXT || t == FREEXL_CELL_DATE ||
                  t == FREEXL_CELL_DATETIME || t == FREEXL_CELL_TIME) &&
                 cells[c].value.text_value && *cells[c].value.text_value))
                ++count;
            else
                cells[c].type = FREEXL_CELL_NULL;
        }
        // Rows without values are not sent, matching the parent's refusal of a zero count.
        if (count == 0) continue;
        out.Put(r);
        out.Put(count);
        for (unsigned short c = 0; c < columns; ++c) {
            const FreeXL_CellValue& v = cells[c];
            if (v.type == FREEXL_CELL_NULL) continue;
            out.Put(c);
            if (v.type == FREEXL_CELL_INT || v.type == FREEXL_CELL_DOUBLE) {
                // Integers are sent as doubles too, so the parent sees only one numeric kind.
                const double d = v.type == FREEXL_CELL_INT ? v.value.int_value : v.value.double_value;
                out.Put('N');
                out.Put(d);
            } else {
                const auto len = static_cast<uint32_t>(std::strlen(v.value.text_value));
                if (len > kXlsMaxText) return kXlsFreeXlFailed;
                out.Put('T');
                out.Put(len);
                out.Put(v.value.text_value, len);
            }
        }
    }
    out.Put(kXlsEnd);
    return kXlsAnswered;
}

int AnswerWithFreeXl(const char* path, int sheet, XlsAnswer& out) {
    const void* handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK) return kXlsNotAWorkbook;
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK ||
        password == FREEXL_BIFF_OBFUSCATED)
        return kXlsProtected;
    // No freexl_close: the process ends right after.
    return sheet < 0 ? WriteNames(handle, out) : WriteRows(handle, sheet, out);
}

// FreeXL converts texts from the workbook's code page through iconv, which
// loads each converter from disk on first use; a confined child can no
// longer do that. So this process loads every converter FreeXL may ask for,
// once, and keeps them: the children find them loaded.
void LoadFreeXlConverters() {
    // Loaded once per process, in the parent, before any fork; each child inherits the converters
    // already open.
    static std::once_flag once;
    std::call_once(once, [] {
        static const char* const kCodes[] = {
            "UTF-16LE", "ASCII",  "CP437",  "CP720",  "CP737",  "CP775",  "CP850",   "CP852",
            "CP855",    "CP857",  "CP858",  "CP860",  "CP861",  "CP862",  "CP863",   "CP864",
            "CP865",    "CP866",  "CP869",  "CP874",  "CP932",  "CP936",  "CP949",   "CP950",
            "CP1250",   "CP1251", "CP1252", "CP1253", "CP1254", "CP1255", "CP1256",  "CP1257",
            "CP1258",   "CP1361", "MacRoman"};
        // Never freed, not even at exit: they stay reachable, not leaked.
        static iconv_t* const kept = new iconv_t[std::size(kCodes)];
        for (size_t i = 0; i < std::size(kCodes); ++i) kept[i] = iconv_open("UTF-8", kCodes[i]);
    });
}

// The child: opens the workbook, confines itself, answers. Returns its exit
// status.
int ChildMain(const char* path, int sheet, int out, const XlsReaderOptions& options) {
    // The file is opened before confinement, and its descriptor is handed to the sandbox.
    const int book = open(path, O_RDONLY | O_CLOEXEC);
    if (book < 0) return kXlsNotAWorkbook;
    if (!EnterXlsSandbox(book, out, path)) return kXlsNoSandbox;
    XlsAnswer answer(out);
    // options.answer, when set, replaces FreeXL as the answering function.
    int status = (options.answer ? options.answer : AnswerWithFreeXl)(path, sheet, answer);
    // An answer that was produced but could not be fully written becomes kXlsAnswerLost, which the
    // parent reports as damage.
    if (!answer.Flush() && status == kXlsAnswered) status = kXlsAnswerLost;
    return status;
}

// The parent's side: the child's answer, read against the time limit.
class ChildPipe {
public:
    // A 64 KiB buffer; every read, however deep in the answer, counts against the one deadline.
    ChildPipe(int fd, std::chrono::steady_clock::time_point deadline)
        : m_fd(fd), m_deadline(deadline), m_buffer(1 << 16) {}

    bool Read(void* data, size_t size) {
        auto* bytes = static_cast<unsigned char*>(data);
        while (size > 0) {
            // Refills only when the buffer is used up. A failed refill, whether from the deadline,
            // end of pipe or an error, fails the read.
            if (m_pos == m_len && !Fill()) return false;
            const size_t n = std::min(size, m_len - m_pos);
            std::memcpy(bytes, m_buffer.data() + m_pos, n);
            m_pos += n;
            bytes += n;
            size -= n;
        }
        return true;
    }
    template <class T>
    bool Get(T& value) {
        return Read(&value, sizeof value);
    }
    bool GetText(uint32_t len, std::string& text) {
        if (len > kXlsMaxText) return false;
        text.resize(len);
        return Read(text.data(), len);
    }
    // True when the answer ends here: the pipe closes (the child is ending)
    // with no byte more, in time.
    bool AtEnd() { return m_pos == m_len && !Fill() && m_closed; }

private:
    bool Fill() {
        using namespace std::chrono;
        for (;;) {
            // The remaining time is recomputed on each pass, so retries after EINTR or a timeout
            // never extend the deadline.
            const auto left = duration_cast<milliseconds>(m_deadline - steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            const int ready =
                poll(&p, 1, static_cast<int>(std::min<long long>(left.count() + 1, 60000)));
            if (ready < 0 && errno != EINTR) return false;
            if (ready <= 0) continue;
            const ssize_t n = read(m_fd, m_buffer.data(), m_buffer.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                // Only a clean end of pipe counts as closed; a read error leaves m_closed false.
                m_closed = n == 0;
                return false;
            }
            m_pos = 0;
            m_len = static_cast<size_t>(n);
            return true;
        }
    }

    int m_fd;
    std::chrono::steady_clock::time_point m_deadline;
    std::vector<unsigned char> m_buffer;
    size_t m_pos = 0, m_len = 0;
    bool m_closed = false;
};

// Runs one request in a child and hands its answer to read; false with error
// when either side fails.
bool InChild(const CString& path, int sheet, const XlsReaderOptions& options,
             const std::function<bool(ChildPipe&)>& read, CString& error) {
    // The converters are needed only when FreeXL itself will answer.
    if (!options.answer) LoadFreeXlConverters();
    int fds[2];
    // O_CLOEXEC keeps these descriptors out of any program that other threads start by exec.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "cannot start the workbook reader";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    // Pending stdio output is flushed so the child does not inherit and write out a second copy.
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
        // No destructors, no atexit: nothing of the parent's runs here.
        _exit(ChildMain(path.GetString(), sheet, fds[1], options));
    }
    // The parent drops its write end so that the child's exit shows as end of pipe.
    close(fds[1]);
    bool ok = false;
    {
        ChildPipe in(fds[0], deadline);
        // The answer must be complete and also followed by the pipe's close before the deadline.
        ok = read(in) && in.AtEnd();
    }
    close(fds[0]);
    // Stopped early, malformed, or out of time: a child still running has
    // nothing more to say. One that closed its pipe is already ending.
    if (!ok) kill(pid, SIGKILL);
    int status = 0;
    // Waiting reaps the child in every case and retries on EINTR.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const bool exited = WIFEXITED(status);
    const int code = exited ? WEXITSTATUS(status) : -1;
    // Success needs both a well-formed answer and a child that exited with kXlsAnswered; a killed
    // child falls through to the messages.
    if (ok && exited && code == kXlsAnswered) return true;
    // An error already set is kept; otherwise the exit status picks the message, and anything
    // unrecognised is called damage.
    if (error.IsEmpty()) {
        if (exited && code == kXlsNotAWorkbook)
            error = "not a workbook (no readable .xls file)";
        else if (exited && code == kXlsProtected)
            error = "the workbook is protected by a password";
        else if (exited && code == kXlsNoSandbox)
            error = "cannot start the workbook reader";
        else
            error = kDamaged;
    }
    return false;
}

class XlsBook : public ISheetBook {
public:
    explicit XlsBook(const XlsReaderOptions& options) : m_options(options) {}

    // One child lists the sheet names, and the path is kept so each later ReadRows can start a
    // child of its own.
    bool Open(const CString& path, CString& error) {
        m_path = path;
        return InChild(
            path, -1, m_options,
            [&](ChildPipe& in) {
                std::string name;
                // The names end at kXlsEnd; a pipe that ends before it fails the open.
                for (uint32_t len = 0; in.Get(len);) {
                    if (len == kXlsEnd) return true;
                    if (!in.GetText(len, name)) return false;
                    m_names.emplace_back(name);
                }
                return false;
            },
            error);
    }

    const std::vector<CString>& SheetNames() const override { return m_names; }

    // Every call runs its own child that reopens the file, so nothing about the sheet is kept
    // between calls.
    bool ReadRows(int sheet, const RowHandler& onRow, CString& error) override {
        if (sheet < 0 || sheet >= static_cast<int>(m_names.size())) {
            error = "no such sheet";
            return false;
        }
        bool stopped = false;
        const bool ok = InChild(
            m_path, sheet, m_options,
            [&](ChildPipe& in) {
                std::vector<SheetCell> cells;
                std::string text;
                long long last = -1;
                for (uint32_t row = 0; in.Get(row);) {
                    if (row == kXlsEnd) return true;
                    // Whatever the child sends must keep the promises of
                    // ReadRows: rows and columns in order, no empty row or
                    // cell.
                    uint32_t count = 0;
                    // Rows must rise strictly from -1, so row 0 is allowed once, and the count
                    // must be between 1 and the number of columns an unsigned short can index.
                    if (static_cast<long long>(row) <= last || !in.Get(count) || count == 0 ||
                        count > 0xFFFF)
                        return false;
                    last = row;
                    cells.clear();
                    for (uint32_t i = 0; i < count; ++i) {
                        unsigned short column = 0;
                        char kind = 0;
                        // Columns must rise strictly within a row.
                        if (!in.Get(column) || (i > 0 && column <= cells.back().column) ||
                            !in.Get(kind))
                            return false;
                        if (kind == 'N') {
                            double d = 0;
                            if (!in.Get(d)) return false;
                            cells.emplace_back();
                            cells.back().column = column;
                            cells.back().value = COleVariant(d);
                        } else if (kind == 'T') {
                            uint32_t len = 0;
                            // Empty text is refused, since the child never sends it.
                            if (!in.Get(len) || len == 0 || !in.GetText(len, text)) return false;
                            cells.emplace_back();
                            cells.back().column = column;
                            cells.back().value = COleVariant(CString(text));
                        } else {
                            return false;
                        }
                    }
                    // The handler asking to stop ends the answer early; InChild then kills the
                    // child and records damage, which is cleared below.
                    if (!onRow(row, cells)) {
                        stopped = true;
                        return false;
                    }
                }
                return false;
            },
            error);
        // A stop requested by the caller counts as success even though the child was killed.
        if (stopped) {
            error.Empty();
            return true;
        }
        // Any remaining failure without a message is reported as damage.
        if (!ok && error.IsEmpty()) error = kDamaged;
        return ok;
    }

private:
    XlsReaderOptions m_options;
    CString m_path;
    std::vector<CString> m_names;
};

}  // namespace

std::unique_ptr<ISheetBook> OpenXlsBook(const CString& path, CString& error,
                                        const XlsReaderOptions& options) {
    auto book = std::make_unique<XlsBook>(options);
    if (!book->Open(path, error)) return nullptr;
    return book;
}

// Runs with default options, so FreeXL answers and the default time limit applies.
std::unique_ptr<ISheetBook> OpenXlsBook(const CString& path, CString& error) {
    return OpenXlsBook(path, error, XlsReaderOptions{});
}

}  // namespace netinfo
