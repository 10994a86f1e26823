#pragma once

#include <string>
#include <vector>

#include "core/model/date_time.h"
#include "core/model/geo_dat.h"

// Reads the two routing data files into category rows. Pure and thread-safe: the import runs it
// on a worker thread, as the address file holds hundreds of thousands of ranges.
namespace GeoFileParser {

struct Paths {
    std::string geoip;
    std::string geosite;
};

// The domain categories of the geosite file first, then the address categories of the geoip
// file, each in file order and made at `createDate`. A missing file adds nothing. A file that
// cannot be read or parsed is logged at SEVERE ("Failed to parse geosite.dat" or "Failed to parse
// geoip.dat") and adds the categories read before the failure; the other file is still read.
std::vector<GeoDat> parse(const Paths& paths, DateTime createDate);

// The display name of an address category: the country's name ("Iran" for IR) for a country
// code in any letter case, none for a code that names no country (PRIVATE).
std::optional<std::string> remarksFor(const std::string& countryCode);

}  // namespace GeoFileParser
