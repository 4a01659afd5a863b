/*
 * Builds a table of cell sites from the project's cell tables and picks the site serving each
 * measurement row. Load reads each table of type 3 that has longitude and latitude columns, packs
 * each row's identity columns into keys and hands them to AddCell, which groups cells into sites
 * by site name or, without one, by position. Serving reads the identity IEs of each row, looks
 * them up by key in a fixed order and keeps the nearest site within kMaxServingMetres of the row's
 * fix. The first kind of identity that yields a site decides.
 */
#include "viz/Sites.h"

#include <cmath>
#include <cstdlib>

#include "host/netinfo/NetInfoTables.h"
#include "logio/host/IENumbers.h"
#include "viz/Plot.h"
#include "viz/StreamValues.h"

namespace viz {
namespace {

// IEs of a row naming its serving cell, beyond those of IENumbers.h.
constexpr int kIECellID = 146;  // TD-SCDMA
constexpr int kIETdLAC = 144;
constexpr int kIEBCCH = 31701;  // GSM
constexpr int kIEBSIC = 31705;
constexpr int kIEECI = 33358;  // LTE
constexpr int kIEEARFCN = 33362;
constexpr int kIEPCI = 33363;

// Metres per degree along a great circle on a sphere of this radius; east-west differences are
// scaled by cos(latitude) where this is used.
constexpr double kMetresPerDegree = 6371008.8 * M_PI / 180;

// Accepts only text that is wholly a finite number: "12.5" gives 12.5, while "12a", an empty text
// and "inf" are refused.
bool Number(const CString& text, double& v) {
    if (text.IsEmpty()) return false;
    char* end = nullptr;
    v = std::strtod(text.GetString(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

}  // namespace

// The kind goes into the top four bits and a and b into 30 bits each after masking, so
// MakeKey(kEci, 1001) is kEci << 60 | 1001 << 30 with a zero low part.
uint64_t SiteTable::MakeKey(KeyKind kind, int64_t a, int64_t b) {
    return static_cast<uint64_t>(kind) << 60 | (static_cast<uint64_t>(a) & 0x3FFFFFFF) << 30 |
           (static_cast<uint64_t>(b) & 0x3FFFFFFF);
}

void SiteTable::AddCell(const std::string& siteName, const std::string& cellName, double lon,
                        double lat, double azimuth, const std::vector<uint64_t>& keys) {
    char at[64];
    // Cells without a site name are grouped by position printed to six decimals, so unnamed cells
    // at the same point form one site.
    std::snprintf(at, sizeof at, "@%.6f,%.6f", lon, lat);
    const std::string key = siteName.empty() ? at : siteName;
    // emplace leaves an existing entry alone, so it->second is the index of the site already known
    // by this key, or of the one appended next.
    auto [it, added] = m_byName.emplace(key, static_cast<int>(sites.size()));
    if (added) sites.push_back({siteName, lon, lat, {}});
    Site& site = sites[static_cast<size_t>(it->second)];
    // An unnamed site takes the names of its cells joined by '/', e.g. "A-1/A-2".
    if (siteName.empty() && !cellName.empty())
        site.name += (site.name.empty() ? "" : "/") + cellName;
    site.sectors.push_back({cellName, azimuth});
    for (uint64_t k : keys) {
        auto& list = m_byKey[k];
        // Only the last entry is compared, so consecutive cells of one site that share a key add
        // that site once.
        if (list.empty() || list.back() != it->second) list.push_back(it->second);
    }
}

bool SiteTable::Load(std::string& error) {
    for (const netinfo::NetInfoTableInfo& table : netinfo::ListNetInfoTables()) {
        // Tables of any other type are skipped without error.
        if (table.type != 3) continue;
        // Column lookup ignores case and gives -1 when the header is absent.
        auto column = [&](const char* name) {
            for (size_t i = 0; i < table.columns.size(); ++i)
                if (table.columns[i].CompareNoCase(name) == 0) return static_cast<int>(i);
            return -1;
        };
        const int lonAt = column("Longitude"), latAt = column("Latitude");
        // A table without both position columns cannot place a site and is skipped.
        if (lonAt < 0 || latAt < 0) continue;
        const int siteAt = column("SiteName"), cellAt = column("CellName"), azAt = column("Azimuth");
        struct KeyColumns {
            KeyKind kind;
            int a, b;  // b < 0: a alone
        };
        std::vector<KeyColumns> keyColumns;
        // A key kind is used only when all its columns exist; a null b makes a one-column key.
        auto keyOf = [&](KeyKind kind, const char* a, const char* b) {
            const int ia = column(a), ib = b ? column(b) : -1;
            if (ia >= 0 && (!b || ib >= 0)) keyColumns.push_back({kind, ia, b ? ib : -1});
        };
        // The protocol number picks which identity columns are looked for; the last branch covers
        // every protocol other than 7 and 2.
        if (table.protocol == 7) {
            keyOf(kEci, "ECellID", nullptr);
            keyOf(kEarfcnPci, "EARFCN", "PCI");
        } else if (table.protocol == 2) {
            keyOf(kLacCi, "LAC", "CI");
            keyOf(kCi, "CI", nullptr);
            keyOf(kBcchBsic, "BCCH", "BSIC");
        } else {
            keyOf(kLacCi, "LAC", "CI");
            keyOf(kCi, "CI", nullptr);
            keyOf(kUarfcnCpi, "UARFCN", "CellParameterID");
        }
        const bool read = netinfo::ForEachNetInfoRow(table.name, [&](const std::vector<CString>& v) {
            double lon, lat, az = NAN;
            // Rows whose position is not a pair of numbers or fails IsValidFix are dropped.
            if (!Number(v[static_cast<size_t>(lonAt)], lon) || !Number(v[static_cast<size_t>(latAt)], lat) ||
                !IsValidFix(lon, lat))
                return;
            // Azimuth is brought into [0, 360): -30 gives fmod -30, then 330, then 330 again; 400
            // gives 40. A missing or unreadable azimuth stays NaN.
            if (azAt >= 0 && Number(v[static_cast<size_t>(azAt)], az)) az = std::fmod(std::fmod(az, 360) + 360, 360);
            std::vector<uint64_t> keys;
            for (const KeyColumns& k : keyColumns) {
                double a, b = 0;
                // A key whose column is empty or not a number is left out, while the cell is still
                // added with its other keys.
                if (!Number(v[static_cast<size_t>(k.a)], a) || (k.b >= 0 && !Number(v[static_cast<size_t>(k.b)], b)))
                    continue;
                // Identities are rounded before packing, so "100.0" and "100" give the same key.
                keys.push_back(MakeKey(k.kind, std::llround(a), std::llround(b)));
            }
            AddCell(siteAt >= 0 ? v[static_cast<size_t>(siteAt)].str() : "",
                    cellAt >= 0 ? v[static_cast<size_t>(cellAt)].str() : "", lon, lat, az, keys);
        });
        // Loading stops at the first table that cannot be read; sites from earlier tables stay in
        // the table.
        if (!read) {
            error = "cannot read the cell table " + table.name.str();
            return false;
        }
    }
    return true;
}

std::vector<int> SiteTable::Serving(const std::map<int, CMemDataRow*>& rows,
                                    const std::vector<double>& lon,
                                    const std::vector<double>& lat) const {
    // One entry per row in map order, matching lon and lat by index; -1 means no serving site was
    // found.
    std::vector<int> out(rows.size(), -1);
    if (m_byKey.empty()) return out;
    // Identities first: they name one cell.
    struct Ask {
        KeyKind kind;
        int a, b;  // IE numbers; b < 0: a alone
    };
    // Tried in this order for each row, the identities of one cell before channel-and-code pairs,
    // which can repeat across sites.
    static constexpr Ask kAsks[] = {{kEci, kIEECI, -1},
                                    {kLacCi, kIEGSM_LAC, kIEGSM_CI},
                                    {kLacCi, kIETdLAC, kIECellID},
                                    {kCi, kIEGSM_CI, -1},
                                    {kCi, kIECellID, -1},
                                    {kEarfcnPci, kIEEARFCN, kIEPCI},
                                    {kBcchBsic, kIEBCCH, kIEBSIC},
                                    {kUarfcnCpi, kIEUARFCN, kIECellParameterID}};
    const int ies[] = {kIEECI, kIEGSM_LAC, kIEGSM_CI, kIETdLAC, kIECellID, kIEEARFCN,
                       kIEPCI, kIEBCCH, kIEBSIC, kIEUARFCN, kIECellParameterID};
    // One column per entry of ies with one value per row, NaN where the row lacks that IE.
    const auto columns = ReadColumns(rows, ies);
    auto valueOf = [&](int ie, size_t r) -> double {
        for (size_t k = 0; k < std::size(ies); ++k)
            if (ies[k] == ie) return columns[k][r];
        return NAN;
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        // A row without a valid fix gets no site, even when its identity would name one.
        if (!IsValidFix(lon[r], lat[r])) continue;
        // Scaling longitude differences by cos(latitude) makes them true east-west metres; at 40
        // degrees a 0.004 degree step east is about 341 m.
        const double cosLat = std::cos(lat[r] * M_PI / 180);
        for (const Ask& ask : kAsks) {
            // A one-column ask uses b = 0, matching the 0 that Load packs for one-column keys.
            const double a = valueOf(ask.a, r), b = ask.b < 0 ? 0 : valueOf(ask.b, r);
            if (std::isnan(a) || std::isnan(b)) continue;
            auto it = m_byKey.find(MakeKey(ask.kind, std::llround(a), std::llround(b)));
            if (it == m_byKey.end()) continue;
            // Starting from the squared limit means a site farther than kMaxServingMetres is never
            // chosen; with <, equal distances would keep the earlier site, but <= picks the later
            // one.
            double best = kMaxServingMetres * kMaxServingMetres;
            for (int s : it->second) {
                const Site& site = sites[static_cast<size_t>(s)];
                const double dx = (site.lon - lon[r]) * cosLat * kMetresPerDegree;
                const double dy = (site.lat - lat[r]) * kMetresPerDegree;
                if (dx * dx + dy * dy <= best) {
                    best = dx * dx + dy * dy;
                    out[r] = s;
                }
            }
            // The first ask that finds a site within range decides; an identity whose sites are
            // all too far falls through to the next ask.
            if (out[r] >= 0) break;
        }
    }
    return out;
}

}  // namespace viz
