// The host's module communicator: rebuilds logs from log intermediate files
// that logio reads back (CIOManager::OpenImmediateLogFile) into the host's
// stream manager.
#pragma once

#include <vector>

#include "logio/host/ModuleCommunicator.h"

class CHostModuleCommunicator : public IModuleCommunicator {
public:
    struct Link {
        IDataStream* doubleStream;
        IDataStream* tdStream;
        IDataStream* gsmStream;
    };

    // The log is registered under the path of the log or text file the
    // project kept this file for; for a file the project does not list, under
    // the source path the file names, else under the file's own path. Null
    // when a log of that path is loaded already.
    ILogfile* CreateLogForFile(const CString& path) override;
    void InitLogFromFile(ILogfile* log, const unsigned char* fileHeader,
                         const unsigned char* streamTable) override;
    IDataStream* CreateFileStream(const CString& path, const CString& name, int type) override;
    IDataStream* CreateFileDoubleStream(const CString& path, const CString& name) override;
    void InitStreamFromFile(IDataStream* stream, const unsigned char* streamHeader) override;
    void AddRows(IDataStream* stream, std::vector<CMemDataRow*>& rows) override;
    void AddMergedRows(IDataStream* stream, std::vector<CMergeDataRow_2M>& rows) override;
    // Remembers which streams a double-protocol stream was made of.
    void LinkProtocolStreams(IDataStream* doubleStream, IDataStream* tdStream,
                             IDataStream* gsmStream) override;

    const std::vector<Link>& GetLinks() const { return m_links; }

private:
    std::vector<Link> m_links;
};
