/*
 * Turns text lines into a preview grid. SplitPreviewLines maps each field index to its text, and
 * FillPreviewList rebuilds a list control from those maps. Each column starts at
 * PreviewColumnWidth's share and is then fitted to its widest text.
 */
#include "logio/exchange/TextPreview.h"

#include <algorithm>

#include "logio/exchange/TextImporter.h"
#include "platform/ui/ListCtrl.h"

namespace {
constexpr int kColumnWidth = 80;
constexpr int kTotalWidth = 30000;
constexpr int kPadding = 10;
}  // namespace

TextPreviewRows SplitPreviewLines(const std::vector<CString>& lines, const CString& separator) {
    TextPreviewRows rows;
    // The separator is resolved once before the loop, and a line with n fields yields keys 0 to
    // n-1.
    const CString sep = CTextImporter::EffectiveSeparator(separator);
    std::vector<std::string_view> fields;
    for (const CString& line : lines) {
        CTextImporter::SplitLine(line.str(), sep.str(), fields, false);
        std::map<int, CString> row;
        for (size_t i = 0; i < fields.size(); ++i) row[static_cast<int>(i)] = CString(fields[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

int PreviewColumnWidth(int columns) {
    // The product is taken in long long so a huge count cannot overflow: for 500 columns, 80 * 500
    // = 40000 exceeds 30000, giving 60, while zero or negative counts get 80.
    return columns > 0 && static_cast<long long>(kColumnWidth) * columns > kTotalWidth
               ? kTotalWidth / columns
               : kColumnWidth;
}

void FillPreviewList(CListCtrl& list, const TextPreviewRows& rows) {
    list.DeleteAllItems();
    while (list.GetHeaderCtrl()->GetItemCount() > 0) list.DeleteColumn(0);
    int columns = 0;
    for (const auto& row : rows) columns = std::max(columns, static_cast<int>(row.size()));
    const int width = PreviewColumnWidth(columns);
    for (int i = 0; i < columns; ++i)
        list.InsertColumn(i, CString::Formatted("列 %d", i + 1), LVCFMT_LEFT, width);
    for (size_t r = 0; r < rows.size(); ++r) {
        const int item = list.InsertItem(static_cast<int>(r), CString());
        for (const auto& [column, text] : rows[r]) list.SetItemText(item, column, text);
    }
    for (int i = 0; i < columns; ++i) {
        int widest = 0;
        for (const auto& row : rows) {
            const auto it = row.find(i);
            if (it != row.end()) widest = std::max(widest, list.GetStringWidth(it->second));
        }
        // A column that no row fills ends at 10 pixels, replacing the width it was inserted with.
        list.SetColumnWidth(i, widest + kPadding);
    }
}
