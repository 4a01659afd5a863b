/*
 * Runs the two-page wizard, reads the mapped columns of every data row from the chosen sheet,
 * checks cell or custom code-group data, and stores the rows through the mapper. Import copies the
 * final choices from the second page into members and calls GetNetInfoFromExcel to fill m_rows. It
 * then runs the check for the element type. A check returning -3 leaves the sheet row and column
 * name in m_badRow and m_badName for ReportBadValue. The mapping and the rows are cleared after
 * every run that reaches Finish.
 */
#include "logio/netinfo/NetInfoImporter.h"

#include <cmath>
#include <map>
#include <set>

#include "logio/facade/Message.h"
#include "logio/host/Factory.h"
#include "logio/netinfo/NetInfoImportWizPage1.h"
#include "logio/netinfo/NetInfoImportWizPage2.h"
#include "logio/res/LogioResources.h"
#include "platform/WaitCursor.h"
#include "platform/ui/PropertySheet.h"

namespace {

constexpr const char* kFormatError = "导入文件的格式错误，请检查后重新导入！";

bool IsNull(const COleVariant& v) { return v.vt() == VT_NULL || v.vt() == VT_EMPTY; }

// A number without fraction, or a text that reads as one ("12345" typed as
// text is common in cell lists); anything else is not a cell identity.
bool WholeNumber(const COleVariant& v, long long& out) {
    double d = 0;
    // The bound keeps the value inside the long long range before the cast. For example, 12345.0
    // or the text "12345" gives 12345, while 12.5, an empty cell or non-numeric text gives false.
    if (IsNull(v) || !v.ToDouble(d) || !std::isfinite(d) || d != std::floor(d) ||
        std::fabs(d) > 9.0e18)
        return false;
    out = static_cast<long long>(d);
    return true;
}

int IndexOf(const std::vector<CString>& list, const char* name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

bool AllNull(const std::vector<COleVariant>& row) {
    for (const COleVariant& v : row)
        if (!IsNull(v)) return false;
    return true;
}

// Rows stand below the title row: row i is sheet row i + 2.
int SheetRow(size_t index) { return static_cast<int>(index) + 2; }

}  // namespace

CNetInfoImporter::CNetInfoImporter() { m_type = IMPORTER_NETINFO; }

int CNetInfoImporter::Import(const CString&, ILogfile**) {
    CLogioResourceGuard resources;
    CPropertySheet sheet("网元数据导入向导");
    CNetInfoImportWizPage1 page1;
    CNetInfoImportWizPage2 page2;
    page2.SetFirstPage(&page1);
    sheet.AddPage(&page1);
    sheet.AddPage(&page2);
    sheet.SetWizardMode();
    // Cancelling the wizard returns 0 and leaves the members untouched.
    if (sheet.DoModal() != ID_WIZFINISH) return 0;

    m_elementType = page2.GetElementType();
    m_params = page2.GetParams();
    m_columns = page2.GetColumns();
    m_attributes = page2.GetAttributes();
    m_path = page2.GetPath();
    m_fileKind = page2.GetFileKind();
    m_protocol = page2.GetProtocol();
    m_sheetName = page2.GetSheetName();

    int result = 0;
    if (m_fileKind != NETINFO_FILE_SHEET) {
        result = 0;
    } else if (GetNetInfoFromExcel() != 1) {
        // Damage found only past the title row (or a member too large to
        // inflate) is refused as the wizard refuses a file it cannot open.
        AfxMessageBox(kFormatError);
        result = 0;
    } else {
        int check = 1;
        if (m_elementType == NETINFO_CUSTOM_CPI_GROUP) {
            // The flag is true when nothing is mapped or CellParameterID is not the first
            // parameter; it picks the fallback column order inside the check.
            check = IsValidCustomCPIGroupData(m_params.empty() || m_params.front() != "CellParameterID");
            static const std::map<int, const char*> kGroupMessages{
                {0, "自定义扰码组数据非法,扰码必须为0-127之间的整数,扰码组编号必须为大于0的整数!"},
                {-1, "自定义扰码组数据非法,一个扰码对应了多个扰码组!"},
                {-2, "自定义扰码组数据不完整,扰码或扰码组对应的值不能为空!!"}};
            // Results 1 and -3 have no entry here; -3 is reported below.
            if (const auto it = kGroupMessages.find(check); it != kGroupMessages.end())
                LogioMessageBox(it->second, MB_OK | MB_ICONSTOP);
        } else if (m_elementType == NETINFO_CELL) {
            check = IsValidCellData();
            if (check == 0)
                LogioMessageBox("小区数据非法, 有重复小区, 请核查小区表!", MB_OK | MB_ICONSTOP);
        }
        // Element types other than cells and code groups skip checking; only a check result of 1
        // goes on to storage.
        if (check == -3) ReportBadValue();
        if (check == 1) {
            const int stored =
                m_mapper->ImportNetInfoRows(m_elementType, m_protocol, m_params, m_attributes, m_rows);
            // Success returns the element type code; any other mapper result is returned as it is.
            result = stored == 1 ? m_elementType : stored;
        }
    }
    m_columns.clear();
    m_params.clear();
    m_attributes.clear();
    m_rows.clear();
    return result;
}

int CNetInfoImporter::GetNetInfoFromExcel() {
    CWaitCursor wait;
    m_rows.clear();
    m_mapper->OpenWorkbook(m_path);
    const int result = m_mapper->ReadSheetRows(m_sheetName, m_protocol, m_columns, m_rows);
    m_mapper->CloseWorkbook();
    return result;
}

void CNetInfoImporter::ReportBadValue() const {
    LogioMessageBox(CString::Formatted("第%d行的%s不是整数，请核查后重新导入！", m_badRow, m_badName),
                    MB_OK | MB_ICONSTOP);
}

int CNetInfoImporter::IsValidCellData() {
    // Only TD-SCDMA and GSM cells are checked; LTE cells always pass.
    if (m_protocol != PROTOCOL_TDSCDMA && m_protocol != PROTOCOL_GSM) return 1;
    const bool gsm = m_protocol == PROTOCOL_GSM;
    const int ci = IndexOf(m_params, "CI");
    const int lac = gsm ? IndexOf(m_params, "LAC") : -1;
    if (ci < 0 || (gsm && lac < 0)) return 1;  // the wizard requires both; nothing to compare
    std::set<long long> seen;
    // TD-SCDMA CIs must be unique across the whole sheet, GSM CIs only within their LAC. LAC 10 CI
    // 1 and LAC 11 CI 1 both pass, but a second LAC 10 CI 1 returns 0.
    std::map<long long, std::set<long long>> seenPerLac;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const std::vector<COleVariant>& row = m_rows[r];
        if (AllNull(row)) continue;  // a blank line between the cells
        long long ciValue = 0, lacValue = 0;
        // Records the sheet row and the column name for ReportBadValue and yields -3.
        const auto bad = [&](const char* name) {
            m_badRow = SheetRow(r);
            m_badName = name;
            return -3;
        };
        if (!WholeNumber(row[static_cast<size_t>(ci)], ciValue)) return bad("CI");
        if (gsm && !WholeNumber(row[static_cast<size_t>(lac)], lacValue)) return bad("LAC");
        if (gsm) {
            if (!seenPerLac[lacValue].insert(ciValue).second) return 0;
        } else if (!seen.insert(ciValue).second) {
            return 0;
        }
    }
    return 1;
}

int CNetInfoImporter::IsValidCustomCPIGroupData(bool codeSecond) {
    int code = IndexOf(m_params, "CellParameterID");
    int group = IndexOf(m_params, "CustomCPIGroupID");
    // If either name is unmapped, the fallback reads the code from column 1 and the group from
    // column 0 when codeSecond is set, and the reverse otherwise.
    if (code < 0 || group < 0) {
        code = codeSecond ? 1 : 0;
        group = codeSecond ? 0 : 1;
    }
    std::map<long long, int> codes;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const std::vector<COleVariant>& row = m_rows[r];
        // A row too short to hold either column counts as incomplete.
        if (row.size() <= static_cast<size_t>(std::max(code, group))) return -2;
        const COleVariant& codeValue = row[static_cast<size_t>(code)];
        const COleVariant& groupValue = row[static_cast<size_t>(group)];
        // Exactly one of the two being empty makes the row incomplete (-2); both empty is a blank
        // line.
        if (IsNull(codeValue) != IsNull(groupValue)) return -2;
        if (IsNull(codeValue)) continue;  // a blank line
        long long c = 0, g = 0;
        if (!WholeNumber(codeValue, c) || !WholeNumber(groupValue, g)) {
            m_badRow = SheetRow(r);
            // The code is tested first, so a row where both values are bad reports
            // CellParameterID.
            m_badName = !WholeNumber(codeValue, c) ? "CellParameterID" : "CustomCPIGroupID";
            return -3;
        }
        // Range failures return 0 before any duplicate check; for example, a group of 0 or a code
        // of 128 fails here.
        if (g <= 0 || c < 0 || c > 127) return 0;
        ++codes[c];
    }
    // Any code seen in more than one row fails, even if every row gives it the same group: code 5
    // in two rows gives -1.
    for (const auto& [c, count] : codes)
        if (count > 1) return -1;
    return 1;
}
