// IE values read from the rows a stream holds (the rows the project reloads),
// as numbers: NaN wherever a row has no value.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "viz/Bins.h"
#include "viz/Stats.h"

class CMemDataRow;
class IDataStream;

namespace viz {

// An IE of the open project's table that can be counted and drawn.
struct IERef {
    int number = -1;
    std::string name;
    std::string unit;  // "" when the table gives none
    double min = 0, max = 0;
    bool hasRange = false;  // the table gives both ends of a valid range
};

// The numeric IE a user names, by name or number, in g_project's table; false
// with a message when there is none or it holds texts.
bool FindIE(const std::string& text, IERef& ie, std::string& error);
// Whether the stream lists the IE among the IEs it carries.
bool Carries(const IDataStream& stream, const IERef& ie);
// The numeric IEs the stream carries, in its order, the record time left out.
std::vector<IERef> NumericIEs(const IDataStream& stream);

// Bins of round width over the IE's valid range in the table; over the
// values' own range (s) when the table gives none.
Bins DefaultBins(const IERef& ie, const Summary& s);

// Values of the IEs for every row, in row order: columns[k][r] is ies[k] in
// row r. One pass over each row's values, whatever the number of IEs; the
// first value of an IE in a row counts. The no-value code -255 reads as NaN.
std::vector<std::vector<double>> ReadColumns(const std::map<int, CMemDataRow*>& rows,
                                             std::span<const int> ies);
// The same, keeping only the values there are (no NaN): columns[k] holds the
// values of ies[k] in row order, as many as rows carry one.
std::vector<std::vector<double>> ReadPresentValues(const std::map<int, CMemDataRow*>& rows,
                                                   std::span<const int> ies);
// Record times of the rows, in row order (NaN for the no-value code).
std::vector<double> ReadTimes(const std::map<int, CMemDataRow*>& rows);
// A record time as local text ("2024-03-05 09:00:05.658"); times of day
// (files that give no date) as "09:00:05.658"; "none" for NaN.
std::string TimeText(double seconds);

}  // namespace viz
