// Writes geoip.dat and geosite.dat in the core's routing-data format.
//
//   skarnelio_geodata_generator <tor geoip> <tor geoip6> <geosite list> <output folder>
//
// geoip.dat: one category per country of the Tor ranges ("start,end,CC" lines, IPv4 as integers,
// IPv6 as address texts), each range cut into CIDR blocks, plus the category PRIVATE. Category
// codes are written in upper case, as the core's own files have them.
#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/model/geo_data.pb.h"

namespace {

namespace router = xray::app::router;
// GCC's 128-bit integer holds an IPv6 address as one number; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 u128;

// Both ends belong to the range, so a single address has first equal to last, and a range can
// reach the highest IPv6 address without a number past it.
struct Range {
    u128 first;
    u128 last;
};

// The bit width travels with the ranges because it decides how the addresses are parsed and how a
// block size turns into a prefix length.
struct Family {
    int bits;  // 32 or 128
    std::map<std::string, std::vector<Range>> rangesByCountry;
};

// The lambda takes an unsigned char because toupper is undefined for the negative values a plain
// char can hold.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Carriage returns count as blanks, so files with Windows line ends read the same; a text of
// blanks alone gives an empty string.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// inet_pton gives the most significant byte first, so shifting the bytes in from the left keeps
// numeric order equal to address order: "::1" becomes 1.
u128 parseIpv6(const std::string& text) {
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, text.c_str(), bytes) != 1) {
        throw std::runtime_error("not an IPv6 address: " + text);
    }
    u128 value = 0;
    for (unsigned char byte : bytes) {
        value = value << 8 | byte;
    }
    return value;
}

u128 parseIpv4(const std::string& text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        throw std::runtime_error("not an IPv4 address: " + text);
    }
    return ntohl(address.s_addr);
}

// Reads "start,end,CC" lines; "??" (unknown) ranges are left out.
void readTorRanges(const std::string& path, Family& family) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto comma1 = line.find(',');
        // Without a first comma, npos + 1 wraps to 0 and this search is still well defined; the
        // check below then rejects the line.
        const auto comma2 = line.find(',', comma1 + 1);
        if (comma1 == std::string::npos || comma2 == std::string::npos) {
            throw std::runtime_error("unexpected line in " + path + ": " + line);
        }
        const std::string first = line.substr(0, comma1);
        const std::string last = line.substr(comma1 + 1, comma2 - comma1 - 1);
        const std::string country = upper(line.substr(comma2 + 1));
        // This test comes before the addresses are parsed, so a skipped line may hold anything in
        // its first two fields.
        if (country.size() != 2 || country == "??") {
            continue;
        }
        Range range{};
        if (family.bits == 32) {
            range = {std::stoull(first), std::stoull(last)};
        } else {
            range = {parseIpv6(first), parseIpv6(last)};
        }
        // addRange relies on this order: its unsigned last - first would wrap to a huge span for a
        // reversed range.
        if (range.last < range.first) {
            throw std::runtime_error("reversed range in " + path + ": " + line);
        }
        family.rangesByCountry[country].push_back(range);
    }
}

// Stores the address as 4 or 16 raw bytes, most significant first, filled from the last byte
// backwards as the low bits are shifted out.
void addCidr(router::GeoIP& entry, u128 address, int bits, int prefix) {
    std::string bytes(static_cast<std::size_t>(bits / 8), '\0');
    for (int i = bits / 8 - 1; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(address & 0xff);
        address >>= 8;
    }
    router::CIDR* cidr = entry.add_cidr();
    cidr->set_ip(bytes);
    cidr->set_prefix(static_cast<std::uint32_t>(prefix));
}

// The smallest list of CIDR blocks that covers the range exactly.
void addRange(router::GeoIP& entry, Range range, int bits) {
    u128 first = range.first;
    while (true) {
        // The span is the number of addresses less one, since the full IPv6 space holds 2^128
        // addresses, one more than u128 can express.
        const u128 span = range.last - first;
        int size = 0;  // the block holds 2^size addresses
        // Each round takes the largest block that starts at first: it doubles while first is a
        // multiple of the doubled size and the block stays inside the range. For IPv4 numbers 1 to
        // 6 this gives 1/32, 2/31, 4/31 and 6/32.
        while (size < bits && ((first >> size) & 1) == 0) {
            // Shifting a 128-bit number by 128 is undefined, so the block of all addresses gets
            // its mask of ones directly.
            const u128 blockMinusOne = size + 1 == 128 ? ~u128{0} : (u128{1} << (size + 1)) - 1;
            if (blockMinusOne > span) {
                break;
            }
            ++size;
        }
        addCidr(entry, first, bits, bits - size);
        const u128 blockMinusOne = size == 128 ? ~u128{0} : (u128{1} << size) - 1;
        // The end is tested before first moves on, because stepping past the highest address would
        // wrap to 0 and the loop would start over.
        if (blockMinusOne == span) {
            return;
        }
        first += blockMinusOne + 1;
    }
}

// Neighbouring and overlapping ranges of one country become one before they are cut into blocks.
std::vector<Range> merged(std::vector<Range> ranges) {
    // Once sorted by start, a range can only touch or overlap the last merged one, so a single
    // pass is enough.
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
    std::vector<Range> result;
    for (const Range& range : ranges) {
        if (!result.empty() && result.back().last != ~u128{0} &&
            range.first <= result.back().last + 1) {
            // The larger end is kept because a range may lie inside the one before: 1-10 followed
            // by 3-5 stays 1-10, while 1-4 followed by 5-9 becomes 1-9.
            result.back().last = std::max(result.back().last, range.last);
        } else {
            result.push_back(range);
        }
    }
    return result;
}

// These blocks are already in CIDR form and go straight to addCidr. The code cannot clash with a
// country's, as readTorRanges keeps only codes of two characters.
void addPrivate(router::GeoIPList& list) {
    struct Block {
        const char* address;
        int prefix;
    };
    static constexpr Block ipv4[] = {{"10.0.0.0", 8},  {"172.16.0.0", 12},  {"192.168.0.0", 16},
                                     {"127.0.0.0", 8}, {"169.254.0.0", 16}, {"100.64.0.0", 10}};
    static constexpr Block ipv6[] = {{"fc00::", 7}, {"fe80::", 10}, {"::1", 128}};
    router::GeoIP* entry = list.add_entry();
    entry->set_country_code("PRIVATE");
    for (const Block& block : ipv4) {
        addCidr(*entry, parseIpv4(block.address), 32, block.prefix);
    }
    for (const Block& block : ipv6) {
        addCidr(*entry, parseIpv6(block.address), 128, block.prefix);
    }
}

// Both families fill the same entry of a country, IPv4 blocks first. The maps are ordered by code,
// so the same input gives the entries in the same order.
router::GeoIPList makeGeoIp(const std::string& geoipPath, const std::string& geoip6Path) {
    Family v4{32, {}};
    Family v6{128, {}};
    readTorRanges(geoipPath, v4);
    readTorRanges(geoip6Path, v6);
    std::map<std::string, router::GeoIP> byCountry;
    for (Family* family : {&v4, &v6}) {
        for (auto& [country, ranges] : family->rangesByCountry) {
            router::GeoIP& entry = byCountry[country];
            entry.set_country_code(country);
            // The ranges are moved out of the family, which is not read again afterwards.
            for (const Range& range : merged(std::move(ranges))) {
                addRange(entry, range, family->bits);
            }
        }
    }
    router::GeoIPList list;
    for (auto& [country, entry] : byCountry) {
        *list.add_entry() = std::move(entry);
    }
    addPrivate(list);
    return list;
}

// A "[name]" line opens a category, and the rules after it go there until the next such line. A
// rule is a kind prefix and a value: "full:a.b" is stored as type Full with the value "a.b".
router::GeoSiteList makeGeoSite(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    static const std::pair<const char*, router::Domain::Type> kinds[] = {
        {"domain:", router::Domain::RootDomain},
        {"full:", router::Domain::Full},
        {"keyword:", router::Domain::Plain},
        {"regexp:", router::Domain::Regex}};
    router::GeoSiteList list;
    router::GeoSite* site = nullptr;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from the first "#" is dropped, even inside a rule, so no value can contain
        // that character.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            site = list.add_entry();
            site->set_country_code(upper(line.substr(1, line.size() - 2)));
            continue;
        }
        const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                       [&](const auto& k) { return line.rfind(k.first, 0) == 0; });
        // Rejects a rule before the first category, an unknown prefix and a prefix without a
        // value. The end test must precede the length test, which reads through kind.
        if (!site || kind == std::end(kinds) || line.size() == std::strlen(kind->first)) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": not a rule");
        }
        router::Domain* domain = site->add_domain();
        domain->set_type(kind->second);
        domain->set_value(line.substr(std::strlen(kind->first)));
    }
    return list;
}

// Writes beside the target and renames at the end, so a failed serialisation throws while an
// earlier file of that name is still in place.
template <class Message>
void write(const Message& message, const std::filesystem::path& path) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !message.SerializeToOstream(&out)) {
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    // The inner block has closed the stream by now, so its buffered bytes are handed over before
    // the file takes its final name.
    std::filesystem::rename(temporary, path);
}

}  // namespace

// Returns 2 for a wrong argument count and 1 for a failure while working. geoip.dat is in place
// before the site list is read, so an error in that list still leaves the new geoip.dat behind.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: " << argv[0]
                  << " <tor geoip> <tor geoip6> <geosite list> <output folder>\n";
        return 2;
    }
    try {
        const std::filesystem::path output = argv[4];
        std::filesystem::create_directories(output);
        write(makeGeoIp(argv[1], argv[2]), output / "geoip.dat");
        write(makeGeoSite(argv[3]), output / "geosite.dat");
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << "\n";
        return 1;
    }
    return 0;
}
