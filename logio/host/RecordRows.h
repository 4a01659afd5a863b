// Rows for the host's importer of automatic drive-test and China Mobile logs.
// The host reads the records of such a log; logio, which hands an IRecordRows
// to the wrappers' CreateImporter, routes them to their streams and turns them
// into rows exactly as it does for stored logs.
#pragma once

#include "logio/host/ProjectRecords.h"
#include "platform/CString.h"

class CTestdataBase;
class ILogfile;

class IRecordRows {
public:
    virtual ~IRecordRows() = default;
    // Starts a log: its new log object (the streams are added to it), its path
    // and version, the log's date at local midnight in seconds since 1970,
    // the kind of its streams (1 outdoor, 2 indoor) and the IE selection
    // (empty: every IE).
    virtual void Begin(ILogfile* log, const CString& path, int version, double timeOffset,
                       int logKind, const ImpIESettingMap& selection) = 0;
    // One record as read from the log (not yet decoded). A record that belongs
    // to no stream, or does not decode, is dropped.
    virtual void Add(CTestdataBase& record) = 0;
    // Completes the streams and the log object; false when no record made a
    // stream (the log counts as failed and the caller drops it).
    virtual bool End() = 0;
    // Forgets the log after an error, without completing it.
    virtual void Abandon() = 0;
};
