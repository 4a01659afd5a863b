// The host's writer of log intermediate files: a log's streams with their
// rows, ready to be reloaded without decoding (CIOManager::OpenImmediateLogFile).
// The layout is in logio/host/StreamFileLayout.h; what the host keeps in the
// header fields logio passes on unread is in host/src/streamfile/FORMAT.
#pragma once

#include <cstdint>

#include "platform/CString.h"

class ILogfile;

namespace streamfile {

// The extension of the files the host keeps (four characters with the dot:
// the reader takes a file's title as its name without the last four).
constexpr const char* kExtension = ".ims";

// What a write could not keep exactly.
struct WriteStats {
    uint64_t rows = 0;
    uint64_t values = 0;
    uint64_t textsShortened = 0;  // cut to the longest length an item holds
    uint64_t valuesDropped = 0;   // IE number too large, or no room left in the row
};

// Writes every stream of the log into a new file at path. The stream names
// must all begin with the file's title and "_" (the reader puts them back in
// front of the names it reads). The file is written beside its target and
// renamed into place, so a failed write leaves an earlier file of that name as
// it was. False with a message in error when nothing was written.
bool WriteStreamFile(const CString& path, ILogfile& log, CString* error = nullptr,
                     WriteStats* stats = nullptr);

}  // namespace streamfile
