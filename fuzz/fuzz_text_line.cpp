// Lines of text measurement files through the splitting rule, the time-text
// parser (its fixed layouts checked against its general rules) and
// ParseLine. The first byte picks the separator, the second the date format;
// the rest is the line.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "logio/exchange/TextImporter.h"
#include "logio/exchange/TimeText.h"
#include "logio/host/HostDefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const char* const kSeparators[] = {"\t", ",", ";", "-", ":", ".", " ", "|", ""};
    const char* separator = kSeparators[data[0] % std::size(kSeparators)];
    const int format = static_cast<int>(data[1] % (TIMEFMT_COUNT + 1)) - 1;
    const std::string line(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::vector<std::string_view> fields;
    const CString sep = CTextImporter::EffectiveSeparator(separator);
    CTextImporter::SplitLine(line, sep.str(), fields, true);
    if (fields.empty()) __builtin_trap();
    for (std::string_view f : fields) {
        if (!f.empty() &&
            (f.data() < line.data() || f.data() + f.size() > line.data() + line.size()))
            __builtin_trap();
        const double t = ParseTimeSeconds(f, format);
        if (t != kNoValueD && !std::isfinite(t)) __builtin_trap();
        // The word-at-a-time number readers read as the plain ones, whatever
        // bytes follow the field.
        std::string padded(f);
        const char* const lineEnd = line.data() + line.size();
        padded.append(f.empty() ? lineEnd : f.data() + f.size(), lineEnd);
        padded.append(timetext::kPadding, data[1] & 0x80 ? '5' : ',');
        const std::string_view view(padded.data(), f.size());
        if (LeadingIntegerPadded(view) != LeadingInteger(f)) __builtin_trap();
        const double d = LeadingDoublePadded(view), plain = LeadingDouble(f);
        if (!(d == plain || (std::isnan(d) && std::isnan(plain))) ||
            std::signbit(d) != std::signbit(plain))
            __builtin_trap();
        // The fixed layouts' short road must end where the general rules do.
        double fixed = 0;
        if (timetext::ParseFixedLayout(f, format, nullptr, fixed) &&
            fixed != timetext::ParseTimeSecondsGeneral(f, format, nullptr))
            __builtin_trap();
    }

    // Every memory type and a time column; the IE table comes from the
    // build's Config folder.
    static CTextImporter* importer = [] {
        auto* i = new CTextImporter;
        return i;
    }();
    importer->SetSeparator(separator);
    importer->SetDateFormat(TimeTextFormatName(format));
    importer->SetColumnMap({{0, "RecordTime"},
                            {1, "Longitude"},
                            {2, "RxLev"},
                            {3, "GSM_LAC"},
                            {4, "RecordText"},
                            {5, "MeasList_Detected_0"}});
    if (!importer->PrepareColumns()) return 0;
    double tmin = kNoValueD, tmax = kNoValueD;
    std::unique_ptr<CMemDataRow> row(importer->ParseLine(line.c_str(), 1, &tmin, &tmax));
    // A line of fewer than six fields is refused whole.
    if (row && (row->GetIECount() > 5 || row->GetFilterCount() != row->GetIECount()))
        __builtin_trap();
    const auto& refused = importer->GetRefusals();
    if (refused.first.size() > CTextImporter::Refusals::kKept) __builtin_trap();
    if (tmin > tmax) __builtin_trap();
    return 0;
}
