/*
 * Checks the generated geoip.dat and geosite.dat in two ways. The first test parses them as
 * protobuf lists and examines the categories, the alignment of the address blocks and, for one
 * country, their total against the source ranges. The second gives the v2ray program a
 * configuration that names the categories and expects it to be accepted, then repeats this with an
 * unknown category and expects a refusal.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>

#include "core/model/geo_data.pb.h"
#include "geo_data_folder.h"

namespace {

namespace router = xray::app::router;

QString dataFile(const char* name) {
    return QStringLiteral(SKARNELIO_GEO_DATA_DIR "/") + QString::fromUtf8(name);
}

template <class List>
List readList(const char* name) {
    // ASSERT macros cannot be used in a function that returns a value, so a file that fails to
    // open or parse is recorded as a failure and the test goes on with what was parsed.
    QFile file(dataFile(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    List list;
    EXPECT_TRUE(list.ParseFromString(file.readAll().toStdString())) << name;
    return list;
}

// The result points into the list, so the list must outlive it; null means that no entry has the
// code.
template <class List>
const auto* findEntry(const List& list, const std::string& code) {
    for (const auto& entry : list.entry()) {
        if (entry.country_code() == code) {
            return &entry;
        }
    }
    // The cast gives null the same pointer type as the other return, which the deduced return type
    // requires.
    return static_cast<decltype(&list.entry(0))>(nullptr);
}

TEST(GeneratedGeoData, HoldsTheCategoriesTheConfigurationNames) {
    const auto ips = readList<router::GeoIPList>("geoip.dat");
    for (const char* code : {"PRIVATE", "IR", "CN", "US", "DE"}) {
        const auto* entry = findEntry(ips, code);
        ASSERT_NE(entry, nullptr) << code;
        EXPECT_GT(entry->cidr_size(), 0) << code;
    }
    EXPECT_EQ(findEntry(ips, "??"), nullptr);
    // The private ranges, IPv4 and IPv6.
    const auto* privateRanges = findEntry(ips, "PRIVATE");
    ASSERT_EQ(privateRanges->cidr_size(), 9);
    EXPECT_EQ(privateRanges->cidr(0).ip(), std::string("\x0a\x00\x00\x00", 4));
    EXPECT_EQ(privateRanges->cidr(0).prefix(), 8u);
    // Sixteen bytes with a prefix of 128 make a block of a single IPv6 address.
    EXPECT_EQ(privateRanges->cidr(8).ip().size(), 16u);
    EXPECT_EQ(privateRanges->cidr(8).prefix(), 128u);
    // Every block is aligned to its prefix, so the core reads it as the range it was cut from.
    for (const auto& entry : ips.entry()) {
        for (const auto& cidr : entry.cidr()) {
            const std::string& ip = cidr.ip();
            ASSERT_TRUE(ip.size() == 4 || ip.size() == 16) << entry.country_code();
            ASSERT_LE(cidr.prefix(), ip.size() * 8) << entry.country_code();
            for (std::size_t bit = cidr.prefix(); bit < ip.size() * 8; ++bit) {
                ASSERT_EQ((static_cast<unsigned char>(ip[bit / 8]) >> (7 - bit % 8)) & 1, 0)
                    << entry.country_code();
            }
        }
    }

    // The blocks of a country cover exactly the addresses of its ranges in the source list.
    std::uint64_t sourceAddresses = 0;
    QFile source(QStringLiteral(SKARNELIO_GEO_IP_RANGES));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    while (!source.atEnd()) {
        const QList<QByteArray> fields = source.readLine().trimmed().split(',');
        if (fields.size() == 3 && fields[2] == "IR") {
            // Both ends belong to the range, hence the 1: from 10 to 13 there are 4 addresses.
            sourceAddresses += fields[1].toULongLong() - fields[0].toULongLong() + 1;
        }
    }
    std::uint64_t blockAddresses = 0;
    for (const auto& cidr : findEntry(ips, "IR")->cidr()) {
        if (cidr.ip().size() == 4) {
            // A /24 adds 1 << 8, or 256 addresses. The 64-bit operand keeps even a /0, a shift by
            // 32, well defined.
            blockAddresses += std::uint64_t{1} << (32 - cidr.prefix());
        }
    }
    // Without this, a source with no matching line would pass, as 0 equals 0.
    EXPECT_GT(sourceAddresses, 0u);
    EXPECT_EQ(blockAddresses, sourceAddresses);

    const auto sites = readList<router::GeoSiteList>("geosite.dat");
    for (const char* code : {"CN", "CATEGORY-ADS", "CATEGORY-ADS-ALL", "CATEGORY-ADS-IR"}) {
        const auto* entry = findEntry(sites, code);
        ASSERT_NE(entry, nullptr) << code;
        EXPECT_GT(entry->domain_size(), 0) << code;
    }
}

// The proxy core refuses a configuration that names a category missing from the files.
std::pair<int, QString> testWithCore(const QByteArray& configuration) {
    QProcess core;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("V2RAY_LOCATION_ASSET"),
                       QStringLiteral(SKARNELIO_GEO_DATA_DIR));
    core.setProcessEnvironment(environment);
    // Errors and normal output arrive in one stream, so a failure message shows everything the
    // core printed.
    core.setProcessChannelMode(QProcess::MergedChannels);
    core.start(QStringLiteral("v2ray"),
               {QStringLiteral("-test"), QStringLiteral("-config"), QStringLiteral("stdin:")});
    if (!core.waitForStarted(10'000)) {
        // -1 stands for a run that gave no exit code of its own, with the reason in place of the
        // output.
        return {-1, QStringLiteral("v2ray did not start")};
    }
    core.write(configuration);
    // The core reads its configuration until the end of input, which only closing the channel
    // signals.
    core.closeWriteChannel();
    if (!core.waitForFinished(120'000)) {
        core.kill();
        return {-1, QStringLiteral("v2ray did not finish")};
    }
    return {core.exitCode(), QString::fromUtf8(core.readAll())};
}

QByteArray configurationNaming(const char* siteCategory) {
    // The category is spliced into the last rule: "cn" yields "geosite:cn". The names here are
    // lower case, although the files hold the codes in upper case.
    return QByteArray(R"({"log":{"loglevel":"none"},
        "inbounds":[{"port":10999,"listen":"127.0.0.1","protocol":"socks","settings":{"udp":true}}],
        "outbounds":[{"protocol":"freedom","tag":"proxy"},{"protocol":"freedom","tag":"direct"},
                     {"protocol":"blackhole","tag":"block"}],
        "routing":{"domainStrategy":"IPIfNonMatch","rules":[
          {"type":"field","outboundTag":"block",
           "domain":["geosite:category-ads","geosite:category-ads-all","geosite:category-ads-ir"]},
          {"type":"field","outboundTag":"direct","ip":["geoip:private","geoip:ir"]},
          {"type":"field","outboundTag":"direct","domain":["geosite:)") +
           siteCategory + R"("]}]}})";
}

TEST(GeneratedGeoData, TheProxyCoreAcceptsAConfigurationNamingItsCategories) {
    const auto [exitCode, output] = testWithCore(configurationNaming("cn"));
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Configuration OK"))) << output.toStdString();

    // Only the category differs from the accepted configuration, so the name is what the core
    // objects to.
    const auto [missingExit, missingOutput] = testWithCore(configurationNaming("no-such-category"));
    EXPECT_NE(missingExit, 0) << missingOutput.toStdString();
}

}  // namespace
