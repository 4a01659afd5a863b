// Cell sites of the open project (g_project), from its network-element cell
// tables, and the site serving each row of a stream.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CMemDataRow;

namespace viz {

struct Sector {
    std::string name;  // the cell's name
    double azimuth;    // degrees clockwise from north; NaN for an omni cell
};

struct Site {
    std::string name;  // the site's name, else its cells' names
    double lon, lat;
    std::vector<Sector> sectors;
};

struct SiteTable {
    std::vector<Site> sites;

    // Reads every cell with a position from the TD-SCDMA, GSM and LTE cell
    // tables; cells of one site name (or, without one, of one position) make
    // one site. False with a message when a table cannot be read.
    bool Load(std::string& error);

    // The serving site of each row, -1 where the row names no cell the tables
    // know. A row names its cell by identity (ECI, LAC and CI, CellID) or by
    // channel and code (EARFCN and PCI, BCCH and BSIC, UARFCN and cell
    // parameter); codes repeat, so of the cells that match, the one nearest
    // the row's fix serves; none farther than kMaxServingMetres.
    std::vector<int> Serving(const std::map<int, CMemDataRow*>& rows, const std::vector<double>& lon,
                             const std::vector<double>& lat) const;

    static constexpr double kMaxServingMetres = 50000;

    // Adds the cell of a site (tests build tables by hand). keys are
    // MakeKey values naming the cell.
    void AddCell(const std::string& siteName, const std::string& cellName, double lon, double lat,
                 double azimuth, const std::vector<uint64_t>& keys);

    enum KeyKind : uint64_t { kEci = 1, kEarfcnPci, kLacCi, kCi, kBcchBsic, kUarfcnCpi };
    static uint64_t MakeKey(KeyKind kind, int64_t a, int64_t b = 0);

private:
    std::unordered_map<uint64_t, std::vector<int>> m_byKey;  // key -> sites
    std::map<std::string, int> m_byName;                     // site name or position -> site
};

}  // namespace viz
