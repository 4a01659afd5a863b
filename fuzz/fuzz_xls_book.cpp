// .xls workbooks: the reader's parent side must turn whatever its child does
// into rows or a refusal that says why.
//
// An input that starts like a compound file goes to FreeXL as a workbook.
// FreeXL's own faults stay in its child: a sanitizer's report there is a
// write the sandbox does not allow, so the child is ended and the parent sees
// a damaged workbook, as a user would.
//
// Any other input is played back by a child of the fuzzer's making: after
// the first byte, one section per request (the sheet names, then sheet 0, 1,
// ...), each a byte saying how the child ends, a length (uint16) and the
// bytes it answers. A child that does not end cleanly must never be taken
// for a sound answer.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "fuzz_sheetbook.h"
#include "host/src/netinfo/XlsReader.h"

namespace {

const uint8_t* g_script = nullptr;
size_t g_scriptSize = 0;

enum Ending {
    kExit,            // with status 0
    kExitWith,        // with the status in the byte's upper bits
    kForbiddenCall,   // a call the filter ends the child for
    kOtherFile,       // an open of another file
    kHang,            // after its answer
    kExitPiecemeal,   // status 0, the answer written a few bytes at a time
    kWriteElsewhere,  // to standard error
    kExitToo,         // status 0
};

struct Section {
    uint8_t ending = kExit;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// The section answering request k (0: the names, k: sheet k-1); a missing
// one ends cleanly without a byte.
Section SectionFor(int k) {
    Section s;
    size_t pos = 0;
    for (int i = 0; i <= k; ++i) {
        if (pos + 3 > g_scriptSize) return Section{};
        s.ending = g_script[pos];
        s.size = std::min<size_t>(g_script[pos + 1] | g_script[pos + 2] << 8, g_scriptSize - pos - 3);
        s.bytes = g_script + pos + 3;
        pos += 3 + s.size;
    }
    return s;
}

bool EndsCleanly(const Section& s) {
    const int how = s.ending % 8;
    return how == kExit || how == kExitPiecemeal || how == kExitToo ||
           (how == kExitWith && s.ending >> 3 == 0);
}

int PlayBack(const char*, int sheet, netinfo::XlsAnswer& out) {
    const Section s = SectionFor(sheet + 1);
    if (s.ending % 8 == kExitPiecemeal) {
        for (size_t i = 0; i < s.size; i += 7) {
            out.Put(s.bytes + i, std::min<size_t>(7, s.size - i));
            out.Flush();
        }
    } else {
        out.Put(s.bytes, s.size);
    }
    out.Flush();
    switch (s.ending % 8) {
    case kExitWith:
        return s.ending >> 3;
    case kForbiddenCall:
        return socket(AF_INET, SOCK_STREAM, 0) >= 0 ? 0 : 1;
    case kOtherFile:
        if (std::FILE* f = std::fopen("/etc/passwd", "rb")) std::fclose(f);
        return 0;
    case kHang:
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    case kWriteElsewhere:
        return write(2, "x", 1) == 1 ? 0 : 1;
    default:
        return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool workbook = data[0] == 0xD0;
    netinfo::XlsReaderOptions options;
    if (workbook) {
        options.timeLimit = std::chrono::seconds(10);
    } else {
        g_script = data + 1;
        g_scriptSize = size - 1;
        options.answer = PlayBack;
        options.timeLimit = std::chrono::milliseconds(100);
    }
    const std::string path = FuzzFilePath(".xls");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (workbook) std::fwrite(data, 1, size, f);
    std::fclose(f);

    CString error;
    auto book = netinfo::OpenXlsBook(CString(path.c_str()), error, options);
    if (book) {
        if (!workbook && !EndsCleanly(SectionFor(0))) __builtin_trap();
        for (int i = 0; i < static_cast<int>(book->SheetNames().size()) && i < 8; ++i) {
            long long last = -1;
            bool stopped = false;
            const bool ok = book->ReadRows(
                i,
                [&](uint32_t row, const std::vector<netinfo::SheetCell>& cells) {
                    if (static_cast<long long>(row) <= last || cells.empty()) __builtin_trap();
                    last = row;
                    for (size_t c = 0; c < cells.size(); ++c)
                        if (cells[c].value.IsEmpty() ||
                            (c > 0 && cells[c].column <= cells[c - 1].column))
                            __builtin_trap();
                    stopped = row >= 100000;
                    return !stopped;
                },
                error);
            if (ok && !stopped && !workbook && !EndsCleanly(SectionFor(i + 1))) __builtin_trap();
            if (!ok && error.IsEmpty()) __builtin_trap();
        }
    } else if (error.IsEmpty()) {
        __builtin_trap();  // a refusal always says why
    }
    std::remove(path.c_str());
    return 0;
}
