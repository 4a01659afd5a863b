// The preview of a text file's first lines in a list, shared by the second
// and third page of the text import wizard.
#pragma once

#include <map>
#include <vector>

#include "platform/CString.h"

class CListCtrl;

using TextPreviewRows = std::vector<std::map<int, CString>>;

// Splits each line at the separator as the importer does, without trimming.
TextPreviewRows SplitPreviewLines(const std::vector<CString>& lines, const CString& separator);
// The width of each of n preview columns before they are fitted to their
// texts: 80 pixels, or 30000 / n when 80 * n would pass 30000.
int PreviewColumnWidth(int columns);
// Fills the list: columns "列 1" ... of the widest line, one row per line,
// each column as wide as its widest text plus 10 pixels.
void FillPreviewList(CListCtrl& list, const TextPreviewRows& rows);
