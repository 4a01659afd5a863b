// The IO manager's text measurement file entries: the import wizard, the
// re-import of a project's text file and the check that it still fits.
#include <memory>

#include "logio/exchange/TextImportWizPage1.h"
#include "logio/exchange/TextImportWizPage2.h"
#include "logio/exchange/TextImportWizPage3.h"
#include "logio/exchange/TextImporter.h"
#include "logio/facade/IOManager.h"
#include "logio/facade/Message.h"
#include "logio/host/HostDefs.h"
#include "logio/host/Project.h"
#include "logio/host/StreamManager.h"
#include "logio/res/LogioResources.h"
#include "platform/Path.h"
#include "platform/TextFile.h"

namespace {

// Registers the text importer's creator once, at static initialisation.
[[maybe_unused]] const bool g_registered = [] {
    CIOManager::SetImporterCreator(IMPORTER_TEXT, []() -> IImporter* { return new CTextImporter; });
    return true;
}();

// Maps the type text chosen on the second page to the importer's code. Text matching neither
// uplink nor scanner counts as downlink.
int StreamTypeOf(const CString& text) {
    if (text == CTextImportWizPage2::kStreamTypes[CTextImporter::TEXT_UPLINK])
        return CTextImporter::TEXT_UPLINK;
    if (text == CTextImportWizPage2::kStreamTypes[CTextImporter::TEXT_SCANNER])
        return CTextImporter::TEXT_SCANNER;
    return CTextImporter::TEXT_DOWNLINK;
}

// Runs the importer; exceptions (memory) end the import as a failure.
int RunImport(CTextImporter& importer, const CString& path, ILogfile** log) {
    // On a std::exception, the logfile partly registered for the path is removed and log is
    // nulled, so the caller sees 0 and reports a failure.
    try {
        return importer.Import(path, log);
    } catch (const std::exception&) {
        CStreamManagerCreator::CreateStreamManager()->RemoveLogfile(path);
        *log = nullptr;
        return 0;
    }
}

// 0 is reported as a failure and -2 as a duplicate name; 1 and other values show nothing.
void ReportResult(int result, const CString& path) {
    if (result == 0)
        LogioMessageBox(CString::Formatted("导入文本文件：%s 失败! \n", path), MB_OK | MB_ICONSTOP);
    else if (result == -2)
        LogioMessageBox(
            CString::Formatted("已有同名文本文件：%s ! \n", platform::PathFileName(path)),
            MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

int CIOManager::ImportTxt() {
    CLogioResourceGuard resources;
    CPropertySheet sheet("文本文件导入向导");
    CTextImportWizPage1 page1;
    CTextImportWizPage2 page2;
    CTextImportWizPage3 page3;
    // The pages are linked to one another before they are added. Only the wizard's Finish leads on
    // to the import.
    page1.SetPages(&page2, &page3);
    page2.SetFirstPage(&page1);
    page3.SetPages(&page1, &page2);
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.AddPage(&page3);
    sheet.SetWizardMode();
    if (sheet.DoModal() != ID_WIZFINISH) return 0;

    auto* importer = dynamic_cast<CTextImporter*>(GetImporterByType(IMPORTER_TEXT));
    if (!importer) return 0;
    const CString path = page1.GetPath();
    // For example, file title run1 and stream name DL give run1_DL, which names both the stream
    // and the project entry.
    const CString fullName = platform::PathTitle(path) + "_" + page2.GetStreamName();
    // A text file whose path the stream manager already holds is refused before the importer is
    // set up.
    if (CStreamManagerCreator::CreateStreamManager()->FindLogfile(path)) {
        LogioMessageBox(CString::Formatted("已有同名文本文件:%s !", platform::PathFileName(path)),
                        MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    const int streamType = StreamTypeOf(page2.GetStreamTypeText());
    importer->SetFullStreamName(fullName);
    importer->SetStreamName(page2.GetStreamName());
    importer->SetDateFormat(page2.GetDateFormat());
    importer->SetSeparator(page2.GetSeparator());
    importer->SetHeadLine(page2.GetHeadLine());
    importer->SetColumnMap(page3.GetColumnMap());
    importer->SetStreamType(streamType);
    ILogfile* log = nullptr;
    const int result = RunImport(*importer, path, &log);
    if (result == 1 && log) {
        CProjectTxtFile record;
        // Keyed by the full path, which OpenTxt is given.
        record.SetTxtName(log->GetPath());
        record.SetTxtPath(log->GetPath());
        record.SetColumnMapIE(page3.GetColumnMap());
        record.SetSeparate(page2.GetSeparator());
        record.SetDataFormat(page2.GetDateFormat());
        record.SetHeadLineIsIgnore(page2.GetHeadLine() != 0);
        record.SetStreamType(streamType);
        CProjectStream stream;
        stream.SetFilterOperator("AND");
        IDataStream* found = nullptr;
        // Takes the stream named fullName, or else the last one iterated. With no streams the
        // protocol stays unset.
        for (const auto& [name, s] : log->GetStreams()) {
            found = s;
            if (s->GetName() == fullName) break;
        }
        if (found) stream.SetProtocol(found->GetProtocol());
        stream.SetStreamName(fullName);
        // The stored type is the importer's data type code for the stream type, not the stream
        // type itself.
        stream.SetStreamType(CString::Formatted("%d", CTextImporter::DataTypeCode(streamType)));
        record.SetStreams({{fullName, stream}});
        g_project.AddTxtFile(record);
        g_project.m_bModified = true;
    }
    ReportResult(result, path);
    return result;
}

// Checks that the file's first line still has a field for the highest mapped column and that the
// record has a stream type. An unreadable or empty first line gives 0.
int CIOManager::MatchTextFiles(std::map<int, CString>& columns, CProjectTxtFile* record,
                               CString path) {
    if (!record) return 0;
    platform::CTextFileReader file;
    CString line;
    if (!file.Open(path) || !file.ReadLine(line) || line.IsEmpty()) return 0;
    const CString separator = record->GetSeparate();
    // A space after each separator turns an empty field into a " " token, so for "a,,b" the line
    // "a, , b" counts 3 fields.
    if (!separator.IsEmpty()) line.Replace(separator, separator + " ");
    int count = 0;
    int pos = 0;
    for (CString token = line.Tokenize(separator, pos); pos >= 0;
         token = line.Tokenize(separator, pos))
        if (!token.IsEmpty()) ++count;
    // For example, columns {0, 3, 5} need at least 6 fields. An empty map needs only more than -1,
    // which any count gives.
    const int highest = columns.empty() ? -1 : columns.rbegin()->first;
    return count > highest && record->GetStreamType() != kNoValue ? 1 : 0;
}

int CIOManager::CheckTxtFile(const CString& name) {
    // The name serves both as the record's key and as the file's path.
    CProjectTxtFile* record = g_project.GetProjectTxtFileByName(name);
    if (!record) return 0;
    std::map<int, CString> columns = record->GetColumnMapIE();
    return MatchTextFiles(columns, record, name);
}

int CIOManager::OpenTxt(const CString& name) {
    CLogioResourceGuard resources;
    if (!platform::PathExists(name)) {
        LogioMessageBox(CString::Formatted("找不到文本文件：%s ，请确认路径! \n", name),
                        MB_OK | MB_ICONEXCLAMATION);
        g_project.RemoveTxtFile(name);
        g_project.m_bModified = true;
        return 0;
    }
    CProjectTxtFile* found = g_project.GetProjectTxtFileByName(name);
    if (!found) return 0;
    // The settings are read from a copy, while the check below is given the project's own record.
    const CProjectTxtFile record = *found;
    std::map<int, CString> columns = record.GetColumnMapIE();
    // The record is removed whatever the answer; OK then runs the whole wizard again.
    if (!MatchTextFiles(columns, found, name)) {
        const int answer = LogioMessageBox("系统检测出原工程中的文本文件有修改是否重新执行导入？",
                                           MB_OKCANCEL | MB_ICONEXCLAMATION);
        g_project.RemoveTxtFile(name);
        g_project.m_bModified = true;
        return answer == IDOK ? ImportTxt() : 0;
    }
    auto* importer = dynamic_cast<CTextImporter*>(GetImporterByType(IMPORTER_TEXT));
    if (!importer || record.GetStreams().empty()) return 0;
    // The stream name is what follows the last underscore, so run1_DL gives DL; a name without an
    // underscore is used whole.
    const CString fullName = record.GetStreams().begin()->second.GetStreamName();
    const int underscore = fullName.ReverseFind('_');
    importer->SetFullStreamName(fullName);
    importer->SetStreamName(underscore >= 0 ? fullName.Mid(underscore + 1) : fullName);
    importer->SetDateFormat(record.GetDataFormat());
    importer->SetSeparator(record.GetSeparate());
    importer->SetHeadLine(record.GetHeadLineIsIgnore() ? 1 : 0);
    importer->SetColumnMap(columns);
    importer->SetStreamType(record.GetStreamType());
    // The protocol the project gave the stream (by its IEs or the user's
    // choice then), unless the caller has chosen one now.
    if (importer->GetProtocolChoice().IsEmpty())
        importer->SetProtocolChoice(record.GetStreams().begin()->second.GetProtocol());
    ILogfile* log = nullptr;
    const int result = RunImport(*importer, name, &log);
    ReportResult(result, name);
    // As with logs, a failure removes the entry and a duplicate (-2) keeps it.
    if (result != 1 && result != -2) {
        g_project.RemoveTxtFile(name);
        g_project.m_bModified = true;
    }
    return result;
}
