// Opening a user's file. A path may name a named pipe, a device or a
// directory: a plain open would wait for a pipe's writer (or reader) for
// ever, and a device such as /dev/zero never ends. These helpers open without
// waiting, look at what was opened and refuse anything that is not a regular
// file.
#pragma once

#include <cstdio>

#include "platform/CString.h"

namespace platform {

// Why a file could not be opened for reading.
enum class OpenFailure {
    None,
    Missing,     // no such file (or a folder on the way is missing)
    Denied,      // no permission to read it
    NotRegular,  // a directory, named pipe, device or socket
    Other,       // any other error of the system
};

struct OpenResult {
    int fd = -1;  // blocking, close-on-exec; -1 on failure
    OpenFailure failure = OpenFailure::None;
    CString reason;  // for people, without the path: "no such file", ...
    explicit operator bool() const { return fd >= 0; }
};

// Opens a regular file for reading; the caller closes the descriptor.
OpenResult OpenForReading(const CString& path);

// The same as a stream ("rb"); null with the reason in *reason. The caller
// closes it with fclose.
std::FILE* OpenStreamForReading(const CString& path, CString* reason = nullptr);

// Creates path for writing, or empties the regular file that is there; an
// existing named pipe, device or directory is refused without waiting for a
// reader. The descriptor is blocking and close-on-exec.
OpenResult OpenForWriting(const CString& path);

// True when path is a regular file that can be opened for reading; checks
// without reading, for callers that hand the path on to other readers.
bool CanRead(const CString& path, CString* reason = nullptr);

}  // namespace platform
