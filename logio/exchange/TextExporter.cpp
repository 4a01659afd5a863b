// Text export: the interactive export through the wizard and the writer of
// the text file.
#include "logio/exchange/TextExporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "logio/exchange/ParamTree.h"
#include "logio/exchange/TextExportWizPage1.h"
#include "logio/exchange/TextExportWizPage2.h"
#include "logio/exchange/TextExportWizPage3.h"
#include "logio/facade/IOManager.h"
#include "logio/facade/Message.h"
#include "logio/host/DTTime.h"
#include "logio/host/HostDefs.h"
#include "logio/host/IENumbers.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "platform/Path.h"
#include "platform/WaitCursor.h"
#include "platform/ui/PropertySheet.h"

namespace {

constexpr const char* kWizardCaption = "文本文件导出向导";
constexpr const char* kEmptyValue = " ";
constexpr const char* kLineEnd = "\r\n";
constexpr int kTimeFormat = CDTTime::DT_DATETIME_MS;  // 127
constexpr size_t kFlushAt = 1 << 20;

const bool g_registered = (CIOManager::SetExporterCreator(
                               EXPORTER_TEXT, []() -> IExporter* { return new CTextExporter; }),
                           true);

// The decimal value of a value text as the C library reads it: leading
// blanks skipped, the longest number at the front, 0 when there is none.
double DecimalValue(const CString& text) {
    const char* first = text.GetString();
    const char* last = first + text.GetLength();
    while (first != last && (*first == ' ' || *first == '\t')) ++first;
    if (first != last && *first == '+') ++first;
    double value = 0;
    if (std::from_chars(first, last, value).ec != std::errc()) return 0;
    return value;
}

// A file written beside its target and renamed over it once complete.
class CReplacingFile {
public:
    explicit CReplacingFile(const CString& target) : m_target(target) {}
    ~CReplacingFile() { Abandon(); }
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    bool Open() {
        const platform::PathParts parts = platform::SplitPath(m_target);
        // Only a regular file is replaced: never a folder, a device or a pipe.
        struct stat st {};
        const bool exists = ::stat(m_target, &st) == 0;
        if (parts.fileName.IsEmpty() || (exists && !S_ISREG(st.st_mode))) return false;
        std::string temp = (parts.directory + "." + parts.fileName + ".XXXXXX").str();
        m_fd = ::mkstemp(temp.data());
        if (m_fd < 0) return false;
        m_temp = temp;
        // The mode a new file would get, or the one of the file it replaces.
        mode_t mode;
        if (exists) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        ::fchmod(m_fd, mode);
        return true;
    }
    // Writes everything or marks the file failed.
    void Write(const char* data, size_t size) {
        while (m_ok && size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                m_ok = false;
            } else {
                data += n;
                size -= static_cast<size_t>(n);
            }
        }
    }
    // Closes and puts the file in place; false, with nothing changed at the
    // target, when any write, the close or the rename failed.
    bool Commit() {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) m_ok = false;
        if (m_ok && std::rename(m_temp.c_str(), m_target) != 0) m_ok = false;
        if (m_ok) m_temp.clear();
        return m_ok;
    }

private:
    void Abandon() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (!m_temp.empty()) ::unlink(m_temp.c_str());
        m_temp.clear();
    }

    CString m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_ok = true;
};

// The time column's texts, as CDTTime(seconds).ToString(127) prints them.
// Rows come many to a minute, so the date, hour and minute are taken from
// CDTTime once a minute and only seconds and milliseconds are printed per
// row; a minute whose first and last second do not read as one steady
// minute (a clock change inside it) is printed row by row.
class CTimeText {
public:
    void Append(double seconds, std::string& out) {
        if (!CDTTime(seconds).IsValid()) {
            out += kNoValueText;
            return;
        }
        // Milliseconds rounded first, as CDTTime does: 59.9996 is the next minute.
        const auto totalMs = static_cast<int64_t>(std::llround(seconds * 1000.0));
        int64_t whole = totalMs / 1000, ms = totalMs % 1000;
        if (ms < 0) {
            ms += 1000;
            --whole;
        }
        int64_t minute = whole / 60, second = whole % 60;
        if (second < 0) {
            second += 60;
            --minute;
        }
        if (minute != m_minute || !m_known) Learn(minute);
        if (!m_steady) {
            out += CDTTime(seconds).ToString(kTimeFormat).str();
            return;
        }
        out += m_prefix;
        const char text[] = {static_cast<char>('0' + second / 10), static_cast<char>('0' + second % 10),
                             '.', static_cast<char>('0' + ms / 100),
                             static_cast<char>('0' + ms / 10 % 10), static_cast<char>('0' + ms % 10)};
        out.append(text, sizeof text);
    }

private:
    // "YYYY-MM-DD hh:mm:" of the minute, when both its ends print it.
    void Learn(int64_t minute) {
        m_known = true;
        m_minute = minute;
        const double start = static_cast<double>(minute) * 60.0;
        const CString first = CDTTime(start).ToString(kTimeFormat);
        const CString last = CDTTime(start + 59.0).ToString(kTimeFormat);
        constexpr int kPrefix = 17, kLength = 23;
        m_steady = first.GetLength() == kLength && last.GetLength() == kLength &&
                   first.Left(kPrefix) == last.Left(kPrefix) &&
                   first.Mid(kPrefix) == "00.000" && last.Mid(kPrefix) == "59.000";
        m_prefix = first.Left(kPrefix).str();
    }

    bool m_known = false;
    bool m_steady = false;
    int64_t m_minute = 0;
    std::string m_prefix;
};

struct ExportColumn {
    int ie;
    bool limited;
    double lo, hi;
};

}  // namespace

CTextExporter::CTextExporter() {
    (void)g_registered;
    m_type = EXPORTER_TEXT;
}

CTextExporter::~CTextExporter() = default;

int CTextExporter::Export(CString, std::vector<COleSafeArray>&, std::vector<CString>&) { return 0; }

int CTextExporter::Export(CString, std::vector<ISubject*>, std::vector<CString>&,
                          std::vector<std::vector<CString>>&) {
    return 0;
}

int CTextExporter::Export(CString, ISubject*, std::vector<CString>&) { return 0; }

int CTextExporter::Export(CString, ISubject*) { return 0; }

int CTextExporter::Export() {
    const std::map<CString, ILogfile*> logs = m_streamManager->GetLogfileNames();
    CPropertySheet sheet(kWizardCaption);
    CTextExportWizPage1 page1(logs);
    CTextExportWizPage2 page2(&page1);
    CTextExportWizPage3 page3;
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.AddPage(&page3);
    sheet.SetWizardMode();
    INT_PTR answer = IDCANCEL;
    try {
        answer = sheet.DoModal();
    } catch (const CParamTreeError&) {
        // The user has been told; the wizard ends.
        return 0;
    }
    if (answer != ID_WIZFINISH) return 0;

    struct_TextExportSetting setting = page3.GetSetting();
    setting.limits = page2.GetLimits();
    const int result = WriteTextFile(page1.GetStream(), page2.GetChosenNames(), setting);
    if (result == 1) {
        LogioMessageBox("导出文本文件成功!", MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    LogioMessageBox("导出文本文件失败!", MB_OK | MB_ICONSTOP);
    return result;
}

std::vector<CString> CTextExporter::ExportColumns(const std::vector<CString>& names) {
    std::vector<CString> columns = names;
    columns.push_back("Distance");
    columns.push_back("TimeStamp");
    for (const char* fixed : {"Latitude", "Longitude"})
        if (std::find(columns.begin(), columns.end(), CString(fixed)) == columns.end())
            columns.insert(columns.begin(), fixed);
    columns.insert(columns.begin(), "RecordTime");
    return columns;
}

int CTextExporter::WriteTextFile(IDataStream* stream, const std::vector<CString>& names,
                                 const struct_TextExportSetting& setting) {
    if (!stream) return 0;
    CWaitCursor wait;
    CReplacingFile file(setting.strPath);
    if (!file.Open()) return 0;

    const std::vector<CString> names2 = ExportColumns(names);
    const std::string& separator = setting.strSeparator.str();
    std::string out;
    out.reserve(kFlushAt + 4096);

    if (setting.nTitle) {
        for (size_t i = 0; i < names2.size(); ++i) {
            if (i) out += separator;
            if (setting.nUnit)
                out += CString::Formatted("%s(%s)", names2[i],
                                          g_project.GetIEUnitByIEName(names2[i]))
                           .str();
            else
                out += names2[i].str();
        }
        out += kLineEnd;
    }

    std::vector<ExportColumn> columns;
    columns.reserve(names2.size());
    for (const CString& name : names2) {
        ExportColumn c{g_project.GetIEID(name), false, 0, 0};
        if (auto it = setting.limits.find(name); it != setting.limits.end()) {
            c.limited = true;
            c.lo = it->second.dMin;
            c.hi = it->second.dMax;
        }
        columns.push_back(c);
    }

    std::unique_ptr<IRecordCursor> cursor = stream->OpenCursor();
    // An empty stream has no record to write a line for.
    if (cursor && cursor->First()) {
        CString value;
        CTimeText times;
        const bool oneChar = separator.size() == 1;
        for (bool last = false; !last; cursor->Step(1)) {
            for (size_t i = 0; i < columns.size(); ++i) {
                const ExportColumn& c = columns[i];
                if (setting.nFill)
                    cursor->GetFilledValueText(c.ie, value);
                else
                    cursor->GetValueText(c.ie, value);
                if (!i) {
                } else if (oneChar) {
                    out.push_back(separator[0]);
                } else {
                    out += separator;
                }
                // A gap stays a gap, limited or not.
                if (value.IsEmpty()) {
                    out += kEmptyValue;
                    continue;
                }
                if (c.limited && value != kNoValueText) {
                    const double v = DecimalValue(value);
                    if (v < c.lo || v > c.hi) {
                        out += kNoValueText;
                        continue;
                    }
                }
                if (c.ie == kIERecordTime)
                    times.Append(DecimalValue(value), out);
                else
                    out += value.str();
            }
            out += kLineEnd;
            last = cursor->IsEnd();
            if (out.size() >= kFlushAt) {
                file.Write(out.data(), out.size());
                out.clear();
            }
        }
    }
    file.Write(out.data(), out.size());
    return file.Commit() ? 1 : 0;
}
