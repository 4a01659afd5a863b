// The tables a project answers its IE and event queries from: its own, or
// the system tables loaded on first use from the installed configuration.
#include <cstdio>

#include "host/tables/IETable.h"
#include "logio/host/MemDataRow.h"
#include "logio/host/Project.h"
#include "platform/Module.h"
#include "platform/Path.h"

namespace {
// File names are joined to the configuration directory passed to LoadTables.
constexpr const char* kIETableFile = "IETable.txt";
constexpr const char* kEventTableFile = "EventTable.txt";
}  // namespace

// Installing a table of IEs also rebuilds the global g_memDataType, so each IE number maps to the
// memory type the new table gives; tables without IEs leave the old types in place.
void CProject::SetTables(const CSystemTables& tables) {
    m_tables = tables;
    if (!tables.ies) return;
    g_memDataType.Clear();
    for (const IEInfo& ie : tables.ies->All())
        g_memDataType.SetType(ie.number, static_cast<MemTableFieldTypeEnum>(ie.memType));
}

// Both tables must load; if either fails, error holds the reason and m_tables is left as it was.
bool CProject::LoadTables(const CString& configDir, CString* error) {
    auto ies = std::make_shared<CIETable>();
    auto events = std::make_shared<CEventTable>();
    if (!ies->Load(platform::PathJoin(configDir, kIETableFile), error)) return false;
    if (!events->Load(platform::PathJoin(configDir, kEventTableFile), error)) return false;
    SetTables({ies, events});
    return true;
}

const CSystemTables& CProject::Tables() const {
    // A project with its own IE table answers from it; any other project defers to g_sysProject.
    if (m_tables.ies) return m_tables;
    if (this != &g_sysProject) return g_sysProject.Tables();
    // The system tables load on first use from the installed configuration.
    static bool tried = false;
    if (!tried) {
        tried = true;
        CString error;
        if (!g_sysProject.LoadTables(platform::GetConfigDirectory(), &error)) {
            std::fprintf(stderr, "%s\n", error.GetString());
            g_sysProject.m_tables = {std::make_shared<CIETable>(), std::make_shared<CEventTable>()};
        }
    }
    return m_tables;
}

const CIETable* CProject::GetIETable() const { return Tables().ies.get(); }
const CEventTable* CProject::GetEventTable() const { return Tables().events.get(); }

int CProject::GetIEID(const CString& name) const {
    const IEInfo* ie = GetIETable()->FindByName(name);
    // Unknown names give kNoValue rather than a number.
    return ie ? ie->number : kNoValue;
}

CString CProject::GetIEName(int number) const {
    const IEInfo* ie = GetIETable()->FindByNumber(number);
    return ie ? ie->name : CString();
}

CString CProject::GetEventName(int number) const {
    const EventInfo* e = GetEventTable()->FindByNumber(number);
    return e ? e->name : CString();
}

// The memory type comes straight from the IE table, whichever table Tables chose.
int CProject::GetIEMemType(int number) const { return GetIETable()->MemType(number); }

const IEInfo* CProject::GetIEByName(const CString& name) const {
    return GetIETable()->FindByName(name);
}

CString CProject::GetIEUnitByIEName(const CString& name) const {
    const IEInfo* ie = GetIETable()->FindByName(name);
    return ie ? ie->unit : CString();
}

bool CProject::GetIEValueRangeByName(const CString& name, double& maxValue,
                                     double& minValue) const {
    const IEInfo* ie = GetIETable()->FindByName(name);
    if (!ie) return false;
    maxValue = ie->maxValue;
    minValue = ie->minValue;
    return true;
}
