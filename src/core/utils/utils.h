#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/utils/connectivity.h"
#include "core/utils/country.h"
#include "core/utils/device_information.h"
#include "core/utils/dns_resolver.h"
#include "core/utils/ip_lookup_result.h"

class AppLocalizations;
class DisplayFormat;

// Small shared helpers: name look-ups, device and locale information, connectivity, country names
// and flags, the speed text, the free-port search of the core start, the copy of the packaged data
// files and the health check of the preference file. Messages go to the
// logger "Utils". Whatever touches the operating system comes in as an interface, so that tests
// pass fakes.
class Utils final {
public:
    Utils() = delete;

    // The data files that start-up copies from the packaged assets into the application-support
    // folder.
    static constexpr std::array<std::string_view, 2> requiredFiles = {"geoip.dat", "geosite.dat"};

    struct PortRange {
        std::uint16_t first;
        std::uint16_t last;  // included
    };
    // The ports the native core may take.
    static constexpr PortRange corePorts = {8001, 9000};

    // The first address of `host`, or nothing when the look-up gives none or fails (logged at
    // FINE as "ipLookup: " and the error).
    static QCoro::Task<std::optional<std::string>> ipLookup(DnsResolver& resolver,
                                                            std::string host);
    // The addresses of `host` by family; both lists empty when the look-up fails.
    static QCoro::Task<IpLookupResult> lookupIps(DnsResolver& resolver, std::string host);

    // The language of the application's default locale: the first two characters of its name
    // ("fa" for fa_IR), "en" when the name is shorter (the "C" locale).
    static std::string localeLanguage();

    // "<system name and version>, <product name>".
    static QCoro::Task<std::string> getDeviceInfo(DeviceInformation& device);
    // True unless the first connection type is None.
    static QCoro::Task<bool> isInternetOn(Connectivity& connectivity);

    // "Iran" for the code "ir" (in any case), else the country's English name from the country
    // table ("" when it has none): the form stored with the country rules.
    static std::string getCountryName(const Country& country);
    // The country's name as the window shows it, in the language of `format`; the English name
    // above where the language has none.
    static std::string getCountryName(const Country& country, const DisplayFormat& format);
    // The resource path of a country's picture: the Iran flag for "ir"; for "" the address picture
    // when `isIP`, else the globe; the flag for any other code of two lower-case letters. A code of
    // any other form (codes come from outside data) gives the globe.
    static QString getCountryImage(std::string_view code, bool isIP = false);

    // The text of a share action: the localised text before the link, the link, the localised
    // text after it.
    static QString generateShareMessage(std::string_view link, const AppLocalizations& texts);

    // Bytes per second as a text in the digits of `format` and the units of `texts`:
    // "512.0 B/s", "1.5 KB/s", "2.0 MB/s", "1.00 GB/s".
    static QString parseSpeed(double bytesPerSecond, const DisplayFormat& format,
                              const AppLocalizations& texts);

    // The first port of the range on which a listening socket can be bound on 127.0.0.1; the
    // socket is closed again at once, so the port is free only at the moment of the test.
    static std::optional<std::uint16_t> lookForOpenPort(PortRange range = corePorts);

    // Copies each required file from `assetsDir` into `appSupportDir` when the target is missing,
    // or when the packaged file changed since this copy last wrote it (a marker beside the target
    // remembers what was copied); a file put there otherwise, such as a downloaded update, stays.
    // A packaged file of the size and modification time copied last is not read at all; only when
    // they differ are its bytes compared with the copied ones. The copies are readable by the user
    // alone. Throws StateError (a missing asset, a failing file operation; DiskFullError on a full
    // disk) and keeps what was copied.
    static void copyRequiredFilesToAppFolders(const QString& assetsDir,
                                              const QString& appSupportDir);

    // Checks the preference file of `appSupportDir`: a file holding one JSON object is copied over
    // its backup; a damaged one is replaced by the backup, or deleted when there is none. Throws
    // StateError when restoring or deleting fails.
    static void verifySharedPreferenceFileHealth(const QString& appSupportDir);
};
