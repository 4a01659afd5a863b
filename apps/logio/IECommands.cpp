// logio ie list|show
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Commands.h"
#include "host/tables/IETable.h"
#include "logio/host/Project.h"

namespace {

// Ends the command when the system table is missing or empty, so callers may use the returned
// reference directly.
const CIETable& Table() {
    const CIETable* table = g_sysProject.GetIETable();
    if (!table || table->All().empty()) Fail("IE 表为空或无法加载");
    return *table;
}

void PrintIE(const IEInfo& ie) {
    // Fixed-width columns: number, name, type and unit (with "-" for no unit), then the range or
    // "-", then the group.
    std::printf("%-6d %-32s type %d  unit %-6s range ", ie.number, ie.name.GetString(), ie.memType,
                ie.unit.IsEmpty() ? "-" : ie.unit.GetString());
    if (ie.HasRange())
        std::printf("[%g, %g]", ie.minValue, ie.maxValue);
    else
        std::printf("-");
    std::printf("  %s\n", ie.group.GetString());
}

}  // namespace

void AddIECommands(CLI::App& app) {
    auto* ie = app.add_subcommand("ie", "The system IE table");
    ie->require_subcommand(1);
    // Static because the callbacks read it after parsing has finished.
    static std::string filter;
    auto* list =
        ie->add_subcommand("list", "List every IE (optionally those whose name contains TEXT)");
    list->add_option("TEXT", filter, "Part of the name");
    list->callback([] {
        int shown = 0;
        for (const IEInfo& info : Table().All()) {
            // A plain substring test on the name; with no TEXT, every IE is printed and counted.
            if (!filter.empty() && info.name.Find(filter.c_str()) < 0) continue;
            PrintIE(info);
            ++shown;
        }
        std::printf("%d IE\n", shown);
    });
    static std::string key;
    auto* show = ie->add_subcommand("show", "Show one IE by name or number");
    show->add_option("NAME|NUMBER", key, "IE name or number")->required();
    show->callback([] {
        const CIETable& table = Table();
        char* end = nullptr;
        errno = 0;
        // The key counts as a number only when strtol consumed all of it, so "12a" is looked up as
        // a name.
        const long number = std::strtol(key.c_str(), &end, 10);
        const bool numeric = !key.empty() && end && *end == '\0';
        // A number beyond int is no IE (cast, 4294969675 would be 2379).
        const bool inRange = errno != ERANGE && number >= INT_MIN && number <= INT_MAX;
        const IEInfo* info = !numeric ? table.FindByName(key.c_str())
                             : inRange ? table.FindByNumber(static_cast<int>(number))
                                       : nullptr;
        if (!info) Fail("未知的 IE: " + key);
        PrintIE(*info);
    });
}
