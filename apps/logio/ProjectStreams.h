// The streams a project keeps: the project opened as g_project and every
// intermediate file it lists reloaded through CIOManager::OpenImmediateLogFile
// into the host's stream manager. Commands that need rows start here.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/streamfile/HostCommunicator.h"
#include "platform/CString.h"

class IDataStream;
class ILogfile;

class ProjectStreams {
public:
    // Opens the project in dir and reloads its kept streams; ends the
    // command (Fail) when the project does not open. A kept file that is
    // missing is reported on stderr and left out.
    explicit ProjectStreams(const std::string& dir);
    // Drops the reloaded logs and closes the project.
    ~ProjectStreams();
    ProjectStreams(const ProjectStreams&) = delete;
    ProjectStreams& operator=(const ProjectStreams&) = delete;

    // Every reloaded stream by name, and the log it belongs to.
    const std::map<CString, IDataStream*>& Streams() const { return m_streams; }
    ILogfile* LogOf(const IDataStream* stream) const;
    // The stream of that name, or null.
    IDataStream* Find(const std::string& name) const;
    // The stream of that name; ends the command, listing the names there are,
    // when there is none. what names the option in the message ("--stream").
    IDataStream& Require(const std::string& name, const char* what = "--stream") const;
    // Names of every stream, comma-separated ("none" when there are none).
    std::string Names() const;
    // The kept files that were reloaded, and those that were missing.
    const std::vector<CString>& Files() const { return m_files; }
    const std::vector<CString>& Missing() const { return m_missing; }

private:
    CHostModuleCommunicator m_communicator;
    std::map<CString, IDataStream*> m_streams;
    std::map<const IDataStream*, ILogfile*> m_logs;
    std::vector<CString> m_files, m_missing;
};
