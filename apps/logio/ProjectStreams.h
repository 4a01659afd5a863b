// A project as a command has it open, the way a host has it after opening a
// project: its logs and text files known to the host's stream manager by path
// (so the import flows refuse the same title or path again), their streams
// reloaded from the kept files only when the command asks for them.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/streamfile/HostCommunicator.h"
#include "platform/CString.h"

class IDataStream;
class ILogfile;

// Registers every log and text file of the open project (g_project) with the
// stream manager as loaded, without streams; paths already loaded are left
// as they are. The paths registered this way are returned.
std::set<CString> RegisterProjectFiles();

// Ends the command with a project's own message (error, from opening,
// creating or saving the project in dir) followed by an English line that
// says what failed and what to do next.
[[noreturn]] void FailProject(const std::string& dir, const CString& error);

// Opens the project in dir for a command that changes it: the project's
// writer lock (waiting up to waitSeconds for another writer), its logs and
// text files registered as loaded. Ends the command (Fail) when it does not open.
void OpenProjectForWriting(const std::string& dir, double waitSeconds);

class ProjectStreams {
public:
    // Opens the project in dir to read it; ends the command (Fail) when it
    // does not open. Nothing is reloaded yet.
    explicit ProjectStreams(const std::string& dir);
    // Drops the reloaded logs and closes the project.
    ~ProjectStreams();
    ProjectStreams(const ProjectStreams&) = delete;
    ProjectStreams& operator=(const ProjectStreams&) = delete;

    // Reloads the kept files that hold the named streams (every kept file
    // when names is empty), all in one go. A kept file that is missing is
    // reported on stderr and left out.
    void Load(const std::vector<std::string>& names);
    // Every stream, every kept file reloaded.
    const std::map<CString, IDataStream*>& Streams();
    ILogfile* LogOf(const IDataStream* stream) const;
    // The stream of that name (its kept file reloaded when it was not), or null.
    IDataStream* Find(const std::string& name);
    // The stream of that name; ends the command, listing the names there are,
    // when there is none. what names the option in the message ("--stream").
    IDataStream& Require(const std::string& name, const char* what = "--stream");
    // Names of every stream the project records, comma-separated ("none").
    std::string Names() const;
    // The kept files that were reloaded, and those that were missing.
    const std::vector<CString>& Files() const { return m_files; }
    const std::vector<CString>& Missing() const { return m_missing; }

private:
    // The kept file (full path) and the source of the log or text file that
    // records a stream of that name; false when none does.
    bool KeptFileOf(const CString& name, CString& file, CString& source) const;

    CHostModuleCommunicator m_communicator;
    std::map<CString, IDataStream*> m_streams;
    std::map<const IDataStream*, ILogfile*> m_logs;
    std::vector<CString> m_files, m_missing;
    std::set<CString> m_tried;  // kept files asked for, reloaded or not
    bool m_all = false;
};
