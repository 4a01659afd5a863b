#include "logio/convert/ConverterUnit.h"

#include "logio/convert/ImportStreamState.h"
#include "logio/host/Factory.h"
#include "logio/host/HostFunctions.h"
#include "logio/host/Project.h"

namespace {
// Cell keys -1 and -2 seen as unsigned: no serving cell.
constexpr unsigned int kFirstNoCellKey = 0xFFFFFFFEu;
}  // namespace

ConverterUnit::ConverterUnit() { g_sysProject.GetIETable(); }

void ConverterUnit::SetIESelection(const ImpIESettingMap* selection) {
    m_writer.SetSelection(selection);
    m_writer.SetBasicOnly(!selection || selection->empty());
}

double ConverterUnit::SiteDistance(unsigned int cellKey, double longitude, double latitude,
                                   ImportStreamState& stream) {
    if (static_cast<int>(cellKey) != stream.nCachedSiteKey) {
        stream.nCachedSiteKey = static_cast<int>(cellKey);
        // A cell the mapper does not know has no site, whatever the last one had.
        stream.dCachedSiteLongitude = stream.dCachedSiteLatitude = kNoValueD;
        if (m_mapper)
            m_mapper->GetSitePosition(cellKey, stream.dCachedSiteLongitude,
                                      stream.dCachedSiteLatitude);
    }
    if (!IsGeographic(stream.dCachedSiteLongitude, stream.dCachedSiteLatitude)) return kNoValueD;
    return CalDistance(longitude, latitude, stream.dCachedSiteLongitude,
                       stream.dCachedSiteLatitude);
}

double ConverterUnit::DistanceToSite(unsigned int cellKey, double longitude, double latitude,
                                     ImportStreamState& stream) {
    if (cellKey >= kFirstNoCellKey || !IsGeographic(longitude, latitude)) return kNoValueD;
    return SiteDistance(cellKey, longitude, latitude, stream);
}

double ConverterUnit::DistanceToSiteSentinel(unsigned int cellKey, double x, double y,
                                             ImportStreamState& stream) {
    if (cellKey >= kFirstNoCellKey || x == kNoFixSentinel || y == kNoFixSentinel)
        return kNoValueD;
    return SiteDistance(cellKey, x, y, stream);
}

double ConverterUnit::Step(bool valid, double longitude, double latitude,
                           ImportStreamState& stream) {
    if (!valid) {
        stream.dPrevLongitude = stream.dPrevLatitude = kNoValueD;
        return 0;
    }
    double distance = 0;
    if (stream.dPrevLongitude != kNoValueD && stream.dPrevLatitude != kNoValueD) {
        distance = CalDistance(longitude, latitude, stream.dPrevLongitude, stream.dPrevLatitude);
        stream.dLastStepDistance = distance;
    }
    stream.dPrevLongitude = longitude;
    stream.dPrevLatitude = latitude;
    return distance;
}

double ConverterUnit::StepDistance(double longitude, double latitude, ImportStreamState& stream) {
    return Step(IsGeographic(longitude, latitude), longitude, latitude, stream);
}

double ConverterUnit::StepDistanceSentinel(double x, double y, ImportStreamState& stream) {
    return Step(x != kNoFixSentinel && y != kNoFixSentinel, x, y, stream);
}
