// The .xls reader's two sides. FreeXL reads past its buffers on damaged files,
// so it never runs in the importing process: for each request a child process
// opens the workbook, gives up every right but reading that file and writing
// to its pipe (XlsSandbox.h), and answers; the parent checks every byte of
// the answer and how the child ended.
//
// The answer to the sheet names: per sheet a length (uint32) and the name's
// UTF-8 bytes. To one sheet's rows: per row that has cells its number and
// cell count (uint32 each), then per cell its column (uint16), a kind ('N'
// number, 'T' text) and the value (a double, or a length and bytes). Both
// end with kXlsEnd; integers in the machine's order, as both sides are one
// program.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/netinfo/SheetBook.h"

namespace netinfo {

constexpr uint32_t kXlsEnd = 0xFFFFFFFFu;
constexpr uint32_t kXlsMaxText = 1u << 20;

// Exit statuses of the child with a meaning of their own; any other end
// (another status, a signal, the sandbox's verdict, the time limit) makes the
// workbook damaged.
enum XlsChildStatus {
    kXlsAnswered = 0,
    kXlsNotAWorkbook = 2,
    kXlsProtected = 4,
    kXlsNoSandbox = 7,  // the child could not confine itself, so it read nothing
};

// Buffered writes to the child's pipe.
class XlsAnswer {
public:
    explicit XlsAnswer(int fd) : m_fd(fd) {}
    void Put(const void* data, size_t size);
    template <class T>
    void Put(const T& value) {
        Put(&value, sizeof value);
    }
    // False when some byte could not be written (the parent went away).
    bool Flush();

private:
    int m_fd;
    bool m_failed = false;
    size_t m_used = 0;
    unsigned char m_buffer[1 << 15];
};

struct XlsReaderOptions {
    // Runs in the child, inside the sandbox, with the workbook at path
    // already open for it: answers the request (sheet < 0: the sheet names,
    // else that sheet's rows) on out and returns the child's exit status.
    // Null: FreeXL.
    int (*answer)(const char* path, int sheet, XlsAnswer& out) = nullptr;
    // A child still busy after this is stuck.
    std::chrono::milliseconds timeLimit{std::chrono::minutes(2)};
};

// OpenXlsBook with another child or time limit (tests, fuzzing).
std::unique_ptr<ISheetBook> OpenXlsBook(const CString& path, CString& error,
                                        const XlsReaderOptions& options);

}  // namespace netinfo
