// The host application's side of intermediate-file import: it implements this
// interface and registers it with the IO manager, which rebuilds logs from
// log intermediate files through it.
#pragma once

#include <vector>

#include "platform/CString.h"

class ILogfile;
class IDataStream;
class CMemDataRow;
struct CMergeDataRow_2M;

class IModuleCommunicator {
public:
    virtual ~IModuleCommunicator() = default;
    // A new log for the file at path (its full path), or null.
    virtual ILogfile* CreateLogForFile(const CString& path) = 0;
    // The file header (528 bytes) and the stream table (136 bytes) as the
    // file holds them.
    virtual void InitLogFromFile(ILogfile* log, const unsigned char* fileHeader,
                                 const unsigned char* streamTable) = 0;
    // A new stream of the file, owned by the caller until a log takes it; null
    // when the host makes none.
    virtual IDataStream* CreateFileStream(const CString& path, const CString& name, int type) = 0;
    virtual IDataStream* CreateFileDoubleStream(const CString& path, const CString& name) = 0;
    // The stream header (664 bytes) as the file holds it.
    virtual void InitStreamFromFile(IDataStream* stream, const unsigned char* streamHeader) = 0;
    // The stream takes the rows over.
    virtual void AddRows(IDataStream* stream, std::vector<CMemDataRow*>& rows) = 0;
    virtual void AddMergedRows(IDataStream* stream, std::vector<CMergeDataRow_2M>& rows) = 0;
    // The double-protocol stream of a handset and the two it was made from.
    virtual void LinkProtocolStreams(IDataStream* doubleStream, IDataStream* tdStream,
                                     IDataStream* gsmStream) = 0;
};
