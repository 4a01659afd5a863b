#include "ProjectStreams.h"

#include <cstdio>

#include "Commands.h"
#include "logio/facade/IOManager.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "platform/FileOpen.h"
#include "platform/Path.h"

// A path that is empty or already has a log file in the manager is skipped. Only the paths created
// here are returned, and the callers in this file ignore that set.
std::set<CString> RegisterProjectFiles() {
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    std::set<CString> registered;
    auto known = [&](const CString& path) {
        if (path.IsEmpty() || manager->FindLogfile(path)) return;
        manager->CreateLogfile(path);
        registered.insert(path);
    };
    for (const auto& [path, log] : g_project.GetNTLog().GetLogFiles()) known(path);
    for (const auto& [name, txt] : g_project.GetTxtFiles()) known(txt.GetTxtPath());
    return registered;
}

// Each known message is recognised by its prefix only (rfind at position 0), so any details after
// it do not matter. An unrecognised message ends the command as it is. A recognised one is printed
// on stderr first, and then the English line ends the command.
void FailProject(const std::string& dir, const CString& error) {
    const std::string text = error.GetString();
    auto starts = [&](const char* prefix) { return text.rfind(prefix, 0) == 0; };
    std::string english;
    if (starts("不是工程目录"))
        english = "not a project folder: " + dir + " (create one with: logio project init " + dir + ")";
    else if (starts("工程已存在"))
        english = "a project already exists in " + dir + " (see it with: logio project show " + dir +
                  ", or choose another folder)";
    else if (starts("无法创建工程目录"))
        english = "cannot create the project folder " + dir +
                  " (check that its parent exists and is writable)";
    else if (starts("无法创建工程数据库"))
        english = "cannot create the project database in " + dir + " (check that the folder is writable)";
    else if (starts("无法打开工程数据库"))
        english = "cannot open the project database in " + dir + " (check its permissions)";
    else if (starts("工程数据库格式不对"))
        english = "the project database in " + dir +
                  " is not one this logio reads (make a new project with: logio project init)";
    else if (starts("保存工程失败") || starts("无法创建目录") || starts("无法为"))
        english = "the project in " + dir +
                  " was not saved (check free space and that the folder is writable)";
    else if (starts("数据库错误") || starts("合并平均设置已损坏"))
        english = "the project database in " + dir + " is damaged (logio project check " + dir + ")";
    if (english.empty()) Fail(text);
    std::fprintf(stderr, "logio: %s\n", text.c_str());
    Fail(english);
}

// The manager is cleared before the project opens, so no log left from earlier work stands in for
// this project's files.
void OpenProjectForWriting(const std::string& dir, double waitSeconds) {
    CStreamManagerCreator::CreateStreamManager()->Clear();
    CString error;
    if (!g_project.OpenWriter(dir.c_str(), waitSeconds, &error)) FailProject(dir, error);
    RegisterProjectFiles();
}

ProjectStreams::ProjectStreams(const std::string& dir) {
    CStreamManagerCreator::CreateStreamManager()->Clear();
    CString error;
    if (!g_project.Open(dir.c_str(), &error)) FailProject(dir, error);
    RegisterProjectFiles();
}

ProjectStreams::~ProjectStreams() {
    CStreamManagerCreator::CreateStreamManager()->Clear();
    g_project.Close();
}

// Logs are searched before text files, and the first record that names the stream and has a kept
// file wins. A record naming the stream without a kept file is passed over.
bool ProjectStreams::KeptFileOf(const CString& name, CString& file, CString& source) const {
    for (const auto& [path, log] : g_project.GetNTLog().GetLogFiles())
        if (log.GetStreams().count(name) && !log.GetStreamFile().IsEmpty()) {
            file = platform::PathJoin(g_project.GetPath(), log.GetStreamFile());
            source = path;
            return true;
        }
    for (const auto& [n, txt] : g_project.GetTxtFiles())
        if (txt.GetStreams().count(name) && !txt.GetStreamFile().IsEmpty()) {
            file = platform::PathJoin(g_project.GetPath(), txt.GetStreamFile());
            source = txt.GetTxtPath();
            return true;
        }
    return false;
}

// Kept files are keyed by full path, so a file holding several asked-for streams is reloaded once.
// m_tried carries this across calls: a file already reloaded or reported missing is not tried
// again.
void ProjectStreams::Load(const std::vector<std::string>& names) {
    // The kept files to reload, with what they were kept for.
    std::map<CString, CString> wanted;
    auto want = [&](const CString& source, const CString& relative) {
        if (relative.IsEmpty()) return;
        const CString path = platform::PathJoin(g_project.GetPath(), relative);
        if (!m_tried.insert(path).second) return;
        wanted[path] = source;
    };
    // An empty list means every kept file, and m_all records that this full load has happened.
    if (names.empty()) {
        m_all = true;
        for (const auto& [path, log] : g_project.GetNTLog().GetLogFiles())
            want(path, log.GetStreamFile());
        for (const auto& [name, txt] : g_project.GetTxtFiles())
            want(txt.GetTxtPath(), txt.GetStreamFile());
    } else {
        for (const std::string& name : names) {
            CString file, source;
            // KeptFileOf returns a full path, and Mid cuts off the project folder and one
            // separator so want can join them again. For example, project /p and file /p/k1.db
            // give Mid(3), which is "k1.db".
            if (KeptFileOf(name.c_str(), file, source))
                want(source, file.Mid(g_project.GetPath().GetLength() + 1));
        }
    }
    std::vector<CString> files;
    for (const auto& [path, source] : wanted) {
        CString reason;
        // An unreadable kept file is reported and kept in m_missing. It is still marked tried, so
        // a later call does not report it again.
        if (!platform::CanRead(path, &reason)) {
            std::fprintf(stderr, "logio: the streams of %s are not kept any more (%s: %s)\n",
                         source.GetString(), path.GetString(), reason.GetString());
            m_missing.push_back(path);
            continue;
        }
        files.push_back(path);
        m_files.push_back(path);
    }
    if (files.empty()) return;

    // The reload refuses a file whose title a loaded log has: the stand-ins
    // for what is not loaded yet step aside while it runs, and come back for
    // whatever stays unloaded.
    IStreamManager* manager = CStreamManagerCreator::CreateStreamManager();
    std::set<CString> standIns;
    for (const auto& [path, log] : manager->GetLogfileNames())
        if (log->GetStreams().empty()) standIns.insert(path);
    for (const CString& path : standIns) manager->RemoveLogfile(path);
    CIOManager io;
    io.RegisterModuleCommunicator(&m_communicator);
    io.OpenImmediateLogFile(files);
    RegisterProjectFiles();

    // Both maps are rebuilt from every log in the manager, including those reloaded by earlier
    // calls. When two logs have a stream of the same name, the one the manager lists last wins.
    m_streams.clear();
    m_logs.clear();
    for (const auto& [path, log] : manager->GetLogfileNames())
        for (const auto& [name, stream] : log->GetStreams()) {
            m_streams[name] = stream;
            m_logs[stream] = log;
        }
}

// After the first full load, m_all keeps later calls from loading again.
const std::map<CString, IDataStream*>& ProjectStreams::Streams() {
    if (!m_all) Load({});
    return m_streams;
}

ILogfile* ProjectStreams::LogOf(const IDataStream* stream) const {
    auto it = m_logs.find(stream);
    return it == m_logs.end() ? nullptr : it->second;
}

// The cache is searched first, then only the kept file recorded for the name, and only then every
// kept file.
IDataStream* ProjectStreams::Find(const std::string& name) {
    const CString key(name.c_str());
    auto it = m_streams.find(key);
    if (it != m_streams.end()) return it->second;
    Load({name});
    it = m_streams.find(key);
    // A stream the records do not name (a project saved before they named
    // every stream) may still be in some kept file.
    if (it == m_streams.end() && !m_all) {
        Load({});
        it = m_streams.find(key);
    }
    return it == m_streams.end() ? nullptr : it->second;
}

// The names come from the project's records plus whatever was reloaded, kept in a set, so they
// print sorted with no duplicates.
std::string ProjectStreams::Names() const {
    std::set<CString> all;
    for (const auto& [path, log] : g_project.GetNTLog().GetLogFiles())
        for (const auto& [name, s] : log.GetStreams()) all.insert(name);
    for (const auto& [n, txt] : g_project.GetTxtFiles())
        for (const auto& [name, s] : txt.GetStreams()) all.insert(name);
    for (const auto& [name, s] : m_streams) all.insert(name);
    std::string names;
    for (const CString& name : all)
        names += (names.empty() ? "" : ", ") + std::string(name.GetString());
    return names.empty() ? "none" : names;
}

// Two failures are told apart. A stream the records place in a kept file that did not yield it
// points to project check with --rows. A stream the project does not know lists the names there
// are.
IDataStream& ProjectStreams::Require(const std::string& name, const char* what) {
    IDataStream* s = Find(name);
    CString file, source;
    if (!s && KeptFileOf(name.c_str(), file, source))
        Fail(std::string(what) + ": the rows of stream " + name + " could not be reloaded from " +
             file.GetString() + " (logio project check " + g_project.GetPath().GetString() +
             " --rows)");
    if (!s)
        Fail(std::string(what) + ": the project keeps no stream " + name + " (it keeps: " +
             Names() + ")");
    return *s;
}
