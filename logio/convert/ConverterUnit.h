// Base of the record converter and its units: the IE writer, the site mapper
// and the position operations shared by every record family.
#pragma once

#include <cmath>
#include <vector>

#include "logio/convert/IEWriter.h"
#include "logio/netinfo/NetInfoTypes.h"

class CTestdataBase;
class IDBMapper;
struct ImportStreamState;

class ConverterUnit {
public:
    // Loads the system IE table when it is not yet: rows take the field
    // types (and whether a value is a text) from it.
    ConverterUnit();
    ConverterUnit(const ConverterUnit&) = delete;
    ConverterUnit& operator=(const ConverterUnit&) = delete;
    virtual ~ConverterUnit() = default;

    // Hands the selection to the writer; an empty selection means basic-only.
    virtual void SetIESelection(const ImpIESettingMap* selection);
    // Metres from the fix to the site of the cell, -255 when either is unknown.
    virtual double DistanceToSite(unsigned int cellKey, double longitude, double latitude,
                                  ImportStreamState& stream);
    // The same where only x or y equal to -1 marks a missing fix.
    virtual double DistanceToSiteSentinel(unsigned int cellKey, double x, double y,
                                          ImportStreamState& stream);
    // Metres from the stream's previous fix; 0 for a first fix or a missing one.
    virtual double StepDistance(double longitude, double latitude, ImportStreamState& stream);
    virtual double StepDistanceSentinel(double x, double y, ImportStreamState& stream);

    void SetMapper(IDBMapper* mapper) { m_mapper = mapper; }
    IDBMapper* GetMapper() const { return m_mapper; }
    void SetSiteDistance(bool on) { m_siteDistance = on; }
    bool GetSiteDistance() const { return m_siteDistance; }
    int GetNetworkMode() const { return m_networkMode; }
    void SetNetworkMode(int mode) { m_networkMode = mode; }
    IEWriter& Writer() { return m_writer; }
    const IEWriter& Writer() const { return m_writer; }

    static bool IsGeographic(double longitude, double latitude) {
        return std::abs(longitude) <= 180 && std::abs(latitude) <= 90;
    }
    // The sentinel of a missing fix in logs that mark it so.
    static constexpr double kNoFixSentinel = -1.0;

protected:
    // Row time from the record, and the stream's first and last time.
    void SetTimeSpan(CMemDataRow* row, double seconds, ImportStreamState& stream);
    // 2379 and 2380 as floats (-255 when invalid) and the stream's extent.
    // sentinelFix: x or y equal to -1 is the only missing fix.
    void WriteCoordinates(double longitude, double latitude, bool sentinelFix,
                          ImportStreamState& stream);
    // The standard header of a test record's row; siteNeedsSelection: 2387
    // also needs to be selected.
    void WriteStandardHeader(CMemDataRow* row, const CTestdataBase& record,
                             const CTestdataBase* cumulative, ImportStreamState& stream,
                             bool sentinelFix, bool siteNeedsSelection);
    // A record that starts a new segment: the IEs the stream used so far (and
    // the step distance starts over); empty otherwise.
    static std::vector<int> BeginSegment(const CTestdataBase& record, ImportStreamState& stream);
    // The first row of a segment gets the empty value of every number IE the
    // stream used before and the row lacks.
    void CompleteSegment(CMemDataRow* row, const std::vector<int>& before);

    bool m_siteDistance = false;
    IDBMapper* m_mapper = nullptr;
    // Whose cells the serving cell keys name: the TD serving-cell block's CI,
    // or an LTE unit's cell identity.
    int m_siteProtocol = PROTOCOL_TDSCDMA;
    int m_networkMode = 2;
    IEWriter m_writer;

private:
    double SiteDistance(unsigned int cellKey, double longitude, double latitude,
                        ImportStreamState& stream);
    double Step(bool valid, double longitude, double latitude, ImportStreamState& stream);
};
