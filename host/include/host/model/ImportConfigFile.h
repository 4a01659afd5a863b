// Saved text import configurations (.imcf): the name, separator, date format,
// title-line flag and column map of a CProjectTxtFile, as the database
// mapper (IDBMapper::SaveTxtConfig, LoadTxtConfig) writes and reads them.
//
// The file is UTF-8 text, one "key=value" per line:
//   logio-imcf 1              first line: the format and its version
//   name=UnknownDevice
//   separator=\t              backslash escapes: \t \r \n \\ and \xHH
//   dateformat=yyyy-mm-dd hh:nn:ss:ms
//   headline=1                1 or 0
//   column.0=RecordTime       one line per mapped column, 0-based
// Empty lines and lines starting with "#" are skipped; unknown keys are
// refused, so a file of another kind is not taken for a configuration.
#pragma once

#include <map>
#include <string>

#include "logio/host/ProjectRecords.h"
#include "platform/CString.h"

namespace hostmodel {

// Writes the five fields of the record through a temporary file; false when
// the file cannot be written (nothing is left half-written).
bool SaveImportConfig(const CString& path, const CProjectTxtFile& record);
// Reads a configuration into the record and fills its column titles from the
// first line of the record's text file (GetTxtPath); false, with error set,
// when the configuration cannot be read.
bool LoadImportConfig(const CString& path, CProjectTxtFile& record, CString* error = nullptr);
// The configuration of a text; false, with error set, when it is not one.
bool ParseImportConfig(const std::string& text, CProjectTxtFile& record, CString* error = nullptr);
CString FormatImportConfig(const CProjectTxtFile& record);
// The column titles of a text file: its first line split at the separator,
// each title trimmed.
std::map<int, CString> ReadColumnTitles(const CString& textPath, const CString& separator);

}  // namespace hostmodel
