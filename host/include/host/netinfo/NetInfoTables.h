// The network-element tables of the open project (g_project), for listing.
#pragma once

#include <functional>
#include <vector>

#include "platform/CString.h"

namespace netinfo {

struct NetInfoTableInfo {
    CString name;       // tbl_Cell, tbl_Cell_GSM, ...
    int type = 0;       // 1 RNC ... 6 scrambling-code group
    int protocol = 0;   // 1 TD-SCDMA, 2 GSM, 7 LTE; 0 for RNCs and NodeBs
    std::vector<CString> columns;
    long long rows = 0;
};

// The element tables the project holds, of one protocol when protocol is not 0.
std::vector<NetInfoTableInfo> ListNetInfoTables(int protocol = 0);
// Calls onRow with the texts of every row of the table, in stored order
// (empty values as ""); false when the table cannot be read.
bool ForEachNetInfoRow(const CString& table,
                       const std::function<void(const std::vector<CString>&)>& onRow);

}  // namespace netinfo
