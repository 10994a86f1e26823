#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QString>
#include <QtGlobal>

#include "base/async/clock.h"

class ProviderContainer;

// What the entries of the developer page do, without the page: each reads the services it needs
// from the container when it runs and throws what they throw, so that the page can show every
// failure. Texts the page shows come back as results.
class DebugOverlayActions final {
public:
    // The port of the test tunnel's SOCKS inbound, whose owner "Kill process on port" ends.
    static constexpr quint16 testTunnelPort = 10810;

    // `supportFolder` is the application-support folder (the test tunnel's configuration).
    DebugOverlayActions(ProviderContainer& container, const Clock& clock, QString supportFolder);

    // The three dates of the page, in the log's date-time form, absent as "null".
    struct Dates {
        std::string installation;
        std::string updateInstallation;
        std::string lastShownInterstitialAd;
    };
    Dates dates() const;
    bool debugViewMode() const;
    std::string deviceIdTitle() const;
    std::string clientIdTitle() const;

    // Closes the database and deletes its file; the next statement opens a new, seeded one, and
    // every live query runs again there.
    void wipeDatabase();
    void wipePreferences();
    // The messaging token, none on the desktop.
    QCoro::Task<std::optional<std::string>> messagingToken();
    // What "Client Id" copies.
    std::string clientIdClipboardText() const;
    // Gives the new value.
    bool toggleDebugViewMode();
    void subtractUpdateInstallationDate();
    void subtractLastShownInterstitialAd();
    void setLocationToIran();
    // Ends the process that listens on the port; nothing when none listens.
    QCoro::Task<void> killProcessOnPort(quint16 port);
    QCoro::Task<void> runHttpSpeedTest();
    // The core's answers, as logged ("V2rayVpn <answer>.").
    QCoro::Task<std::string> startTestTunnel();
    QCoro::Task<std::string> stopTestTunnel();
    // Removes the public servers of other owners and every status row, in one transaction.
    void deleteAllVpns();

private:
    std::string versionKeyVersion() const;
    std::int64_t nowMilliseconds() const;

    ProviderContainer& m_container;
    const Clock& m_clock;
    QString m_supportFolder;
};
