/*
 * Turns two protobuf category files into one vector of GeoDat rows. Both files take the same path:
 * read whole into memory, cut the footer, parse, then convert entry by entry onto the caller's
 * vector. Each half catches its own std::exception and logs it, so a bad file neither stops the
 * other one nor fails the import's call to parse.
 */
#include "feature/geo_data/geo_file_parser.h"

#include <QFile>

#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "core/model/geo_data.pb.h"
#include "core/utils/country.h"
#include "core/utils/utils.h"
#include "feature/geo_data/geo_dat_footer.h"

namespace router = xray::app::router;

namespace {

const Logger& geoFileParserLog() {
    return Logger::get("GeoDatRepository");
}

// The file's content without its checksum footer; nothing when the file does not exist.
std::optional<QByteArray> readContent(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError("cannot open the file: " + file.errorString().toStdString());
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw StateError("cannot read the file: " + file.errorString().toStdString());
    }
    // The footer has to go before parsing, since it is not part of the protobuf message.
    data.truncate(static_cast<qsizetype>(
        GeoDatFooter::contentLength(std::string_view(data.constData(), data.size()))));
    return data;
}

template <class List>
List parseList(const QByteArray& content) {
    List list;
    // Protobuf judges the buffer as a whole, so a malformed file yields no list at all. Zero bytes
    // count as a valid empty list and add no rows.
    if (!list.ParseFromArray(content.constData(), static_cast<int>(content.size()))) {
        throw FormatError("the file is no valid category list");
    }
    return list;
}

void appendGeoSites(const std::string& path, DateTime createDate, std::vector<GeoDat>& rows) {
    try {
        const auto content = readContent(path);
        if (!content) {
            return;
        }
        const auto list = parseList<router::GeoSiteList>(*content);
        for (const router::GeoSite& entry : list.entry()) {
            // Rows go straight into the caller's vector, so those converted before an exception
            // stay in it.
            rows.push_back(GeoDat::fromGeoSite(entry, createDate));
        }
    } catch (const std::exception& error) {
        geoFileParserLog().severe("Failed to parse geosite.dat", error);
    }
}

void appendGeoIps(const std::string& path, DateTime createDate, std::vector<GeoDat>& rows) {
    try {
        const auto content = readContent(path);
        if (!content) {
            return;
        }
        const auto list = parseList<router::GeoIPList>(*content);
        for (const router::GeoIP& entry : list.entry()) {
            // Address categories get a display name as remarks here; a code without a country
            // passes on an empty optional.
            rows.push_back(GeoDat::fromGeoIp(entry, GeoFileParser::remarksFor(entry.country_code()),
                                             createDate));
        }
    } catch (const std::exception& error) {
        geoFileParserLog().severe("Failed to parse geoip.dat", error);
    }
}

}  // namespace

std::vector<GeoDat> GeoFileParser::parse(const Paths& paths, DateTime createDate) {
    std::vector<GeoDat> rows;
    // This order fixes the order of the rows: domain categories come before address categories.
    appendGeoSites(paths.geosite, createDate, rows);
    appendGeoIps(paths.geoip, createDate, rows);
    return rows;
}

std::optional<std::string> GeoFileParser::remarksFor(const std::string& countryCode) {
    const Country* country = findCountry(countryCode);
    if (!country) {
        return std::nullopt;
    }
    return Utils::getCountryName(*country);
}
