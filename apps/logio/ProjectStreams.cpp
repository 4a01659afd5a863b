#include "ProjectStreams.h"

#include <cstdio>

#include "Commands.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "platform/FileOpen.h"
#include "platform/Path.h"

ProjectStreams::ProjectStreams(const std::string& dir) {
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    manager->Clear();
    CString error;
    if (!g_project.Open(dir.c_str(), &error)) Fail(error.GetString());
    auto keep = [&](const CString& source, const CString& relative) {
        if (relative.IsEmpty()) return;
        const CString path = platform::PathJoin(g_project.GetPath(), relative);
        CString reason;
        if (!platform::CanRead(path, &reason)) {
            std::fprintf(stderr, "logio: the streams of %s are not kept any more (%s: %s)\n",
                         source.GetString(), path.GetString(), reason.GetString());
            m_missing.push_back(path);
            return;
        }
        m_files.push_back(path);
    };
    for (const auto& [path, log] : g_project.GetNTLog().GetLogFiles())
        keep(path, log.GetStreamFile());
    for (const auto& [name, txt] : g_project.GetTxtFiles()) keep(txt.GetTxtPath(), txt.GetStreamFile());

    CIOManager io;
    io.RegisterModuleCommunicator(&m_communicator);
    std::vector<CString> files = m_files;
    io.OpenImmediateLogFile(files);
    for (const auto& [path, log] : manager->GetLogfileNames())
        for (const auto& [name, stream] : log->GetStreams()) {
            m_streams[name] = stream;
            m_logs[stream] = log;
        }
}

ProjectStreams::~ProjectStreams() {
    CStreamManagerCreator::CreateStreamManager()->Clear();
    g_project.Close();
}

ILogfile* ProjectStreams::LogOf(const IDataStream* stream) const {
    auto it = m_logs.find(stream);
    return it == m_logs.end() ? nullptr : it->second;
}

IDataStream* ProjectStreams::Find(const std::string& name) const {
    auto it = m_streams.find(CString(name.c_str()));
    return it == m_streams.end() ? nullptr : it->second;
}

std::string ProjectStreams::Names() const {
    std::string names;
    for (const auto& [name, s] : m_streams)
        names += (names.empty() ? "" : ", ") + std::string(name.GetString());
    return names.empty() ? "none" : names;
}

IDataStream& ProjectStreams::Require(const std::string& name, const char* what) const {
    IDataStream* s = Find(name);
    if (!s)
        Fail(std::string(what) + ": the project keeps no stream " + name + " (it keeps: " +
             Names() + ")");
    return *s;
}
