// Data subjects: tables the host hands to exporters. A subject is read row by
// row, each value as text under its column name.
#pragma once

#include "platform/CString.h"

// Kind of a subject's data. Recordset kinds (2, 4, 6) are IRecordsetData,
// every other kind is IMemoryData.
enum SubjectDataKindEnum : int {
    SUBJECT_STREAM = 1,        // a data stream's rows
    SUBJECT_TABLE = 2,         // a table of the project database
    SUBJECT_NETINFO = 4,       // network elements of the project database
    SUBJECT_QUERY = 6,         // the result of a query on the project database
};

inline bool IsRecordsetKind(int kind) {
    return kind == SUBJECT_TABLE || kind == SUBJECT_NETINFO || kind == SUBJECT_QUERY;
}

class ISubject {
public:
    virtual ~ISubject() = default;
    virtual int GetDataKind() const = 0;
};

// The operations both subject kinds offer. Lock before reading rows, unlock
// after; MoveFirst and MoveNext return false when there is no such row.
class ISubjectRows : public ISubject {
public:
    virtual int GetRowCount() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual bool MoveFirst() = 0;
    virtual bool MoveNext() = 0;
    // The current row's value in the named column; "-255" when the row has
    // none, "" for a column the subject does not know.
    virtual CString GetValueText(const CString& column) = 0;
};

// Rows held in memory (a data stream).
class IMemoryData : public ISubjectRows {};

// Rows of a database recordset.
class IRecordsetData : public ISubjectRows {};

class IDataStream;
struct sqlite3;

// The host's subjects over its own data; the caller owns them. A stream's
// columns are its IE names and "RecordTime" (the row's time in seconds).
IMemoryData* CreateStreamSubject(IDataStream* stream);
// A table of a database, its columns the table's; null when db holds no such
// table.
IRecordsetData* CreateTableSubject(sqlite3* db, const CString& table);
