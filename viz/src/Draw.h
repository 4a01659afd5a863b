// The parts of a picture shared by every kind, and the kinds themselves.
#pragma once

#include <string>

#include "Canvas.h"
#include "viz/Plot.h"

namespace viz {

constexpr Rgb kInk{0.13, 0.13, 0.13};
constexpr Rgb kMuted{0.40, 0.40, 0.40};
constexpr Rgb kRule{0.80, 0.80, 0.80};
constexpr double kMargin = 16;
// Where the drawing starts below the two title lines.
constexpr double kTitleBand = 76;
constexpr double kLegendWidth = 250;

// "1,000,000"
std::string CountText(size_t n);
// The IE's name with its unit: "PBCH_RSRP (dBm)".
std::string IELabel(const IERef& ie);
// The stream and IE on the first line; the time span of the rows shown (those
// marked in shown, or all when shown is null) and their count on the second.
void DrawTitle(Canvas& canvas, const PlotData& data, const std::vector<char>* shown,
               size_t count, const char* what);

// Each draws its kind; false with a message when the data cannot make it.
bool DrawMap(Canvas& canvas, const PlotData& data, const Bins& bins, std::string& error);
bool DrawCdf(Canvas& canvas, const PlotData& data, const Bins& bins, std::string& error);
bool DrawHistogram(Canvas& canvas, const PlotData& data, const Bins& bins, std::string& error);
bool DrawTimeline(Canvas& canvas, const PlotData& data, const Bins& bins, std::string& error);

}  // namespace viz
