// Records from JSON lines and readers of converted rows, for the tests of the
// record families.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "host/logstore/RecordJson.h"
#include "logio/convert/RecordConverter.h"

namespace convert_rows {

// The record of one JSON line.
inline std::unique_ptr<CTestdataBase> Record(const std::string& line) {
    auto r = std::make_unique<CTestdataBase>();
    logstore::LogHeader header;
    logstore::JsonLineKind kind;
    std::string error;
    EXPECT_TRUE(logstore::ParseJsonLine(line, header, *r, kind, error)) << error << "\n" << line;
    return r;
}

// The row's number value of the IE; nothing when the row lacks it.
inline std::optional<int> Int(const CMemDataRow& row, int ie) {
    int v = 0;
    if (!RowInt(row, ie, v)) return std::nullopt;
    return v;
}
inline std::optional<float> Float(const CMemDataRow& row, int ie) {
    float v = 0;
    if (!RowFloat(row, ie, v)) return std::nullopt;
    return v;
}
inline std::optional<std::string> Text(const CMemDataRow& row, int ie) {
    CString t;
    if (!row.GetIEValueText(ie, t)) return std::nullopt;
    return std::string(t.GetString());
}

// The IE numbers of the row; each must occur once.
inline std::set<int> Ids(const CMemDataRow& row) {
    std::set<int> ids;
    for (int i = 0; i < row.GetIECount(); ++i)
        EXPECT_TRUE(ids.insert(row.GetParamID(i)).second) << "IE " << row.GetParamID(i) << " twice";
    return ids;
}

}  // namespace convert_rows
