// CStreamFileImporter: rebuilds a log from a log intermediate file, its
// streams and rows stored ready-made, through the host's module communicator.
#pragma once

#include <cstdint>
#include <map>

#include "logio/facade/Importer.h"
#include "platform/CString.h"

class IModuleCommunicator;
class IDataStream;

class CStreamFileImporter : public CImporter {
public:
    explicit CStreamFileImporter(IModuleCommunicator* communicator);
    ~CStreamFileImporter() override;

    // 1 when the file was read (also when it cannot be opened at all), 0 when
    // it is not an intermediate file, has another version, or the host gives
    // no log. The log pointer is not used.
    int Import(const CString& path, ILogfile** logfile) override;

private:
    struct FileView;
    IDataStream* ReadStreamBlock(FileView& file, uint64_t offset);
    void Finish();

    IModuleCommunicator* m_communicator;
    std::map<CString, IDataStream*> m_streams;  // by device name; the host owns them
};
