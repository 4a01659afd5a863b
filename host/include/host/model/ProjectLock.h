// The locks of a project folder, kept in one file beside project.db
// ("project.lock") with two ranges of open-file-description locks:
//  - the writer's byte: held exclusively for the whole run of whatever
//    changes the project, so that two writers never interleave;
//  - the readers' byte: held shared by everyone who has read the project's
//    records and may still open the kept files they name. A writer deletes
//    kept files only while it can hold this byte exclusively, so a reader
//    never finds a file of its records gone.
// The kernel lets go of both when a process ends, killed or not.
#pragma once

#include "platform/CString.h"

class CProjectLock {
public:
    static constexpr const char* kFileName = "project.lock";

    CProjectLock() = default;
    ~CProjectLock() { Release(); }
    CProjectLock(const CProjectLock&) = delete;
    CProjectLock& operator=(const CProjectLock&) = delete;

    // The writer's lock of the project in dir. Another writer holding it is
    // waited for up to waitSeconds (0: not at all); then false, with a
    // message naming the holder's process in error.
    bool AcquireWriter(const CString& dir, double waitSeconds, CString* error);
    // A shared hold on the readers' byte (waits for a writer's brief
    // deletion to end). True without a hold where the folder has no lock
    // file and none can be made (a read-only project nobody writes).
    bool AcquireReader(const CString& dir);
    // The readers' byte exclusively, without waiting; false while anyone
    // else reads. ShareReaders goes back to the shared hold.
    bool TryExcludeReaders();
    void ShareReaders();
    void Release();

    bool HoldsWriter() const { return m_writer; }

    // The process id and command that hold the writer's lock of dir, as the
    // holder wrote them ("" when nobody holds it).
    static CString Holder(const CString& dir);

private:
    bool OpenFile(const CString& dir, bool create);
    int m_fd = -1;
    bool m_writer = false;
    bool m_reader = false;
};
