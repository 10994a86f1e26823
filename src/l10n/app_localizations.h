#pragma once

// The texts of the interface in one language: one accessor per text, and one method per text that
// takes a value (numbers already turned into decimal text by the caller). Every language's table
// implements every member with its own text; the tables are compiled from the catalogues in
// l10n/catalog, whose README gives the rules they keep, and hold no state.

#include <memory>
#include <string_view>

#include <QString>

class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // Common labels and actions
    virtual QString appName() const = 0;
    virtual QString cancel() const = 0;
    virtual QString connection() const = 0;
    virtual QString copiedClipboard() const = 0;
    virtual QString noItemFound() const = 0;
    virtual QString remark() const = 0;
    virtual QString save() const = 0;
    virtual QString yes() const = 0;

    // Tray menu
    virtual QString connect() const = 0;
    virtual QString disconnect() const = 0;
    virtual QString exit() const = 0;

    // Deep links
    virtual QString configReadyToAdd() const = 0;
    virtual QString missingConfigUrl() const = 0;

    // Shared dialogs and pickers
    virtual QString adminPrivilegeMessage() const = 0;
    virtual QString adminPrivilegeRunAsProxy() const = 0;
    virtual QString adminPrivilegeTitle() const = 0;
    virtual QString adminPrivilegeWindowsHint() const = 0;
    virtual QString confirmDeletion() const = 0;
    virtual QString confirmDeletionBody() const = 0;
    virtual QString searchCountryName() const = 0;
    virtual QString searchHint() const = 0;
    virtual QString showAll() const = 0;
    // The start's offer of proxy mode where the platform has no tunnel
    virtual QString vpnModeUnavailableMessage() const = 0;
    virtual QString vpnModeUnavailableTitle() const = 0;

    // Home screen, drawer, first-run tutorial and fastest-server search
    virtual QString about() const = 0;
    virtual QString connected() const = 0;
    virtual QString connectingToTheFastestVPN() const = 0;
    virtual QString connectionLost() const = 0;
    virtual QString download() const = 0;
    virtual QString downloadSpeedTest() const = 0;
    // arg: progress of the fastest-server search on the home screen, 0 to 100
    virtual QString findFastestVPNProgress(const QString& arg) const = 0;
    virtual QString findingFastestVPNsCompleted() const = 0;
    // arg: progress of the fastest-server search in the status bar, 0 to 100
    virtual QString findingFastestVPNsProgress(const QString& arg) const = 0;
    virtual QString findingFastestVPNsStarted() const = 0;
    virtual QString madeWithLoveInEarth() const = 0;
    virtual QString noServerAnswered() const = 0;
    virtual QString pingTest() const = 0;
    virtual QString privacyPolicy() const = 0;
    virtual QString rateApp() const = 0;
    virtual QString resetProxySystemSettings() const = 0;
    virtual QString settings() const = 0;
    virtual QString stop() const = 0;
    virtual QString stopConnectingToVPN() const = 0;
    virtual QString subscriptionGroups() const = 0;
    virtual QString tcpPingTest() const = 0;
    virtual QString theBestServerDialogTitle() const = 0;
    virtual QString tutorial() const = 0;
    virtual QString tutorialFirstStepSentence1() const = 0;
    virtual QString tutorialFirstStepSentence2() const = 0;
    virtual QString tutorialFiveStepSentence1() const = 0;
    virtual QString tutorialFourStepSentence1() const = 0;
    virtual QString tutorialFourStepSentence2() const = 0;
    virtual QString tutorialFourStepSentence3() const = 0;
    virtual QString tutorialThirdStepSentence1() const = 0;
    virtual QString upload() const = 0;
    virtual QString welcomeHomeMessage() const = 0;
    virtual QString yourIP() const = 0;

    // Connection notification
    // arg: country name of the connected server
    virtual QString vpnNotificationContentText(const QString& arg) const = 0;
    virtual QString vpnNotificationContentTitle() const = 0;

    // Servers tab and personal servers
    virtual QString internetIsNotConnected() const = 0;
    // arg: time of the last speed test of the server list
    virtual QString lastChecked(const QString& arg) const = 0;
    virtual QString noServer() const = 0;
    virtual QString otherServers() const = 0;
    virtual QString refresh() const = 0;
    virtual QString requestFastVpn() const = 0;
    virtual QString searchPersonalHint() const = 0;
    virtual QString searchVPNHint() const = 0;
    // The actions on one of the user's own servers
    virtual QString serverActionCopy() const = 0;
    virtual QString serverActionDelete() const = 0;
    virtual QString serverActionEdit() const = 0;
    virtual QString serverActionShare() const = 0;
    virtual QString serverActionTest() const = 0;
    virtual QString serverTestFailed() const = 0;
    virtual QString showMoreVPNs() const = 0;
    virtual QString sortYourVpnBySpeed() const = 0;
    virtual QString topServers() const = 0;
    virtual QString tutorialSecondStepSentence1() const = 0;
    virtual QString tutorialSecondStepSentence2() const = 0;
    virtual QString tutorialSixStepSentence1() const = 0;
    virtual QString tutorialSixStepSentence2() const = 0;
    virtual QString yourServers() const = 0;
    virtual QString yourVpns() const = 0;

    // Units written after a number: rates, delays and the speed figure of a server
    virtual QString unitBytesPerSecond() const = 0;
    virtual QString unitGigabytesPerSecond() const = 0;
    virtual QString unitKilobytesPerSecond() const = 0;
    virtual QString unitMegabytesPerSecond() const = 0;
    virtual QString unitMilliseconds() const = 0;
    virtual QString unitMps() const = 0;

    // Adding and importing servers
    virtual QString addedServersCoreCannotRun() const = 0;
    virtual QString checkYourInternetAndVpn() const = 0;
    virtual QString chooseProtocol() const = 0;
    virtual QString httpUrlUnreachable() const = 0;
    virtual QString manual() const = 0;
    virtual QString noValidUrlsFound() const = 0;
    virtual QString pastedTextTooLong() const = 0;
    virtual QString pasteFromClipboard() const = 0;
    virtual QString qrcode() const = 0;
    virtual QString qrCodeScannedSuccessfully() const = 0;
    virtual QString scanQRCode() const = 0;
    virtual QString noCameraFound() const = 0;
    virtual QString cameraCannotStart() const = 0;
    virtual QString url() const = 0;
    virtual QString vpnAddressUrl() const = 0;
    virtual QString vpnAddressUrlError() const = 0;
    virtual QString vpnAddressUrlHint() const = 0;
    virtual QString vpnAddressUrlPublicly() const = 0;
    virtual QString vpnProtocolType() const = 0;
    virtual QString yourVpnAddedFailure() const = 0;
    virtual QString yourVpnAddedSuccessfully() const = 0;
    virtual QString yourVPNIsAlreadyAdded() const = 0;

    // Server forms
    virtual QString address() const = 0;
    virtual QString allowInsecure() const = 0;
    virtual QString alpn() const = 0;
    virtual QString alterId() const = 0;
    virtual QString createWarpAccount() const = 0;
    virtual QString encryption() const = 0;
    virtual QString fingerprint() const = 0;
    virtual QString flow() const = 0;
    virtual QString headType() const = 0;
    virtual QString id() const = 0;
    virtual QString localAddress() const = 0;
    virtual QString localAddressHint() const = 0;
    virtual QString mtu() const = 0;
    virtual QString mtuHint() const = 0;
    virtual QString network() const = 0;
    // The entry of a drop-down whose stored value is empty
    virtual QString none() const = 0;
    virtual QString password() const = 0;
    virtual QString path() const = 0;
    virtual QString pathHint() const = 0;
    virtual QString port() const = 0;
    virtual QString presharedKey() const = 0;
    virtual QString publicKey() const = 0;
    virtual QString requestHost() const = 0;
    virtual QString requestHostHint() const = 0;
    virtual QString reserved() const = 0;
    virtual QString secretKey() const = 0;
    virtual QString security() const = 0;
    virtual QString shortId() const = 0;
    virtual QString sni() const = 0;
    virtual QString spiderX() const = 0;
    virtual QString tls() const = 0;
    virtual QString transport() const = 0;
    virtual QString username() const = 0;
    virtual QString warpAccountExists() const = 0;

    // Subscriptions
    virtual QString editForm() const = 0;
    virtual QString enableSortingSpeed() const = 0;
    virtual QString pleaseEnterRemark() const = 0;
    virtual QString pleaseEnterUrl() const = 0;
    virtual QString pleaseEnterValidUrl() const = 0;
    virtual QString searchSubscriptionByUrlAndRemark() const = 0;
    virtual QString subscriptionGroup() const = 0;
    virtual QString update() const = 0;
    virtual QString updateAutomatically() const = 0;
    virtual QString updateManually() const = 0;
    virtual QString urlHint() const = 0;
    virtual QString yourChangesNotSaved() const = 0;
    virtual QString yourChangesSavedSuccessfully() const = 0;

    // Settings
    virtual QString advanced() const = 0;
    virtual QString allowConnectionsFromLAN() const = 0;
    virtual QString allowConnectionsFromLANHint() const = 0;
    virtual QString allowInsecureHint() const = 0;
    virtual QString appConfiguration() const = 0;
    virtual QString asIS() const = 0;
    virtual QString automaticallySwitchToAvailableVPNLabel() const = 0;
    virtual QString autoUpdateSubscriptionInterval() const = 0;
    virtual QString autoUpdateSubscriptionIntervalHint() const = 0;
    virtual QString blockAdvertisements() const = 0;
    virtual QString blockRoutingRules() const = 0;
    virtual QString bypassCountryRoutingRules() const = 0;
    virtual QString bypassingLAN() const = 0;
    virtual QString bypassRoutingRules() const = 0;
    virtual QString connectOnBoot() const = 0;
    virtual QString deleteVPNsFromSubscriptionWithoutSpeed() const = 0;
    virtual QString dnsPort() const = 0;
    virtual QString dnsServer() const = 0;
    virtual QString domainStrategy() const = 0;
    virtual QString domesticDnsServer() const = 0;
    virtual QString downloadGeoipAssets() const = 0;
    virtual QString downloadGeoipAssetsHint() const = 0;
    virtual QString enableFakeDNS() const = 0;
    virtual QString enableFakeDNSHint() const = 0;
    virtual QString enableFakeDNSUnavailable() const = 0;
    virtual QString enableLocalDNS() const = 0;
    virtual QString enableLocalDNSHint() const = 0;
    virtual QString enableMux() const = 0;
    virtual QString enableMuxHint() const = 0;
    virtual QString enableSniffingHint() const = 0;
    virtual QString enableSniffingTitle() const = 0;
    virtual QString fastestServersAutomaticallyLabel() const = 0;
    virtual QString general() const = 0;
    virtual QString geoipDownloadError() const = 0;
    virtual QString globalDirect() const = 0;
    virtual QString globalProxy() const = 0;
    virtual QString httpDownloadTimeout() const = 0;
    virtual QString httpDownloadTimeoutHint() const = 0;
    virtual QString httpGetTimeout() const = 0;
    virtual QString httpGetTimeoutHint() const = 0;
    virtual QString httpSiteCheckerTimeout() const = 0;
    virtual QString httpSiteCheckerTimeoutHint() const = 0;
    virtual QString ipIfNonMatch() const = 0;
    virtual QString ipOnDemand() const = 0;
    virtual QString ipv6() const = 0;
    virtual QString ipv6Hint() const = 0;
    virtual QString language() const = 0;
    // arg: relative age of the last geo-data download
    virtual QString lastDownloaded(const QString& arg) const = 0;
    virtual QString localDnsPort() const = 0;
    virtual QString maximumIterationForSpeedTester() const = 0;
    virtual QString maximumIterationForSpeedTesterHint() const = 0;
    virtual QString minimumIterationForSpeedTester() const = 0;
    virtual QString minimumIterationForSpeedTesterHint() const = 0;
    virtual QString mode() const = 0;
    virtual QString muxQuicTunnel() const = 0;
    virtual QString muxTcpConnections() const = 0;
    virtual QString muxTcpConnectionsHint() const = 0;
    virtual QString muxXudpConnections() const = 0;
    virtual QString muxXudpConnectionsHint() const = 0;
    virtual QString predefinedRules() const = 0;
    virtual QString proxy() const = 0;
    virtual QString proxyRoutingRules() const = 0;
    virtual QString remoteDnsPortHint() const = 0;
    virtual QString retry() const = 0;
    virtual QString route() const = 0;
    virtual QString routeAll() const = 0;
    virtual QString routing() const = 0;
    virtual QString routingProxyRule() const = 0;
    virtual QString serverIpHint() const = 0;
    virtual QString serverPort() const = 0;
    virtual QString serverPortHint() const = 0;
    virtual QString siteCheckerList() const = 0;
    virtual QString siteCheckerListHint() const = 0;
    virtual QString socketTimeout() const = 0;
    virtual QString socketTimeoutHint() const = 0;
    virtual QString socksProxyPort() const = 0;
    virtual QString socksProxyPortHint() const = 0;
    virtual QString tlsFragment() const = 0;
    virtual QString tlsFragmentSize() const = 0;
    virtual QString tlsFragmentSizeHint() const = 0;
    virtual QString tlsFragmentSleep() const = 0;
    virtual QString tlsFragmentSleepHint() const = 0;
    virtual QString udpForwarding() const = 0;
    virtual QString udpForwardingHint() const = 0;
    virtual QString udpForwardingUnavailable() const = 0;
    virtual QString udpGateway() const = 0;
    virtual QString udpGateWayHint() const = 0;
    virtual QString vpn() const = 0;

    // Routing rules and site checker
    virtual QString addCountry() const = 0;
    virtual QString addIpOrUrl() const = 0;
    virtual QString addIpOrUrlHint() const = 0;
    virtual QString addSiteDomain() const = 0;
    virtual QString addUrl() const = 0;
    virtual QString addUrlHint() const = 0;
    virtual QString all() const = 0;
    virtual QString block() const = 0;
    virtual QString bypass() const = 0;
    virtual QString ip() const = 0;
    virtual QString ipOrUrlExists() const = 0;
    virtual QString pleaseEnterDomain() const = 0;
    virtual QString pleaseEnterValidIpOrUrl() const = 0;
    virtual QString rulesIpAndSite() const = 0;
    virtual QString searchHere() const = 0;
    virtual QString site() const = 0;
    virtual QString siteCheckerListTitle() const = 0;
    virtual QString type() const = 0;
    virtual QString urlExists() const = 0;

    // Profile and account
    virtual QString avatarPlaceholder() const = 0;
    virtual QString confirmEmailDone() const = 0;
    virtual QString confirmEmailMessage() const = 0;
    virtual QString confirmEmailTitle() const = 0;
    virtual QString confirmPasswordLabel() const = 0;
    virtual QString confirmPasswordRequired() const = 0;
    virtual QString countryConnectFrom() const = 0;
    virtual QString countryLabel() const = 0;
    virtual QString countryRequired() const = 0;
    virtual QString createAccount() const = 0;
    virtual QString emailInvalid() const = 0;
    virtual QString emailLabel() const = 0;
    virtual QString emailRequired() const = 0;
    virtual QString login() const = 0;
    virtual QString logout() const = 0;
    virtual QString passwordLabel() const = 0;
    virtual QString passwordMin() const = 0;
    virtual QString passwordRequired() const = 0;
    virtual QString passwordsDoNotMatch() const = 0;
    virtual QString profile() const = 0;
    virtual QString saveChanges() const = 0;
    virtual QString selectCountry() const = 0;
    virtual QString signUp() const = 0;
    virtual QString usernameRequired() const = 0;
    virtual QString welcomeBack() const = 0;

    // About, privacy, update, remote messages and house ads
    virtual QString aboutDescription1() const = 0;
    virtual QString aboutDescription2() const = 0;
    virtual QString aboutDescription3() const = 0;
    // arg: the maker's web address
    virtual QString aboutDescription4(const QString& arg) const = 0;
    // arg: the maker's contact e-mail address
    virtual QString aboutDescription5(const QString& arg) const = 0;
    virtual QString dataDisclosure() const = 0;
    virtual QString dataDisclosureDesc() const = 0;
    virtual QString dataTransfer() const = 0;
    virtual QString dataTransferDesc() const = 0;
    virtual QString dataUse() const = 0;
    virtual QString dataUseDesc() const = 0;
    virtual QString date() const = 0;
    virtual QString downloadFromDirectLink() const = 0;
    virtual QString downloadFromStore() const = 0;
    virtual QString effectiveDate() const = 0;
    virtual QString infoCollection() const = 0;
    virtual QString infoCollectionDesc() const = 0;
    // arg: version text of the available update
    virtual QString newVersionLabel(const QString& arg) const = 0;
    virtual QString personalData() const = 0;
    virtual QString personalDataDesc() const = 0;
    virtual QString privacyIntro() const = 0;
    virtual QString supportUsText() const = 0;
    virtual QString tracking() const = 0;
    virtual QString trackingDesc() const = 0;
    virtual QString usageData() const = 0;
    virtual QString usageDataDesc() const = 0;
    virtual QString viewButton() const = 0;

    // Local data
    // arg: file name under which the unreadable database file was kept
    virtual QString databaseFileKept(const QString& arg) const = 0;
    // a write found the disk full (import, settings)
    virtual QString noSpaceLeft() const = 0;

    // The desktop's proxy setting
    virtual QString desktopProxyNotRestored() const = 0;
    virtual QString desktopProxyNotSet() const = 0;
    virtual QString desktopProxyUnavailable() const = 0;

    // Share message
    virtual QString shareMessagePart1() const = 0;
    virtual QString shareMessagePart2() const = 0;

protected:
    AppLocalizations() = default;

private:
    Q_DISABLE_COPY_MOVE(AppLocalizations)
};

// A new table for a language of AppLanguage::supportedCodes(), given by code or locale name
// ("pt_BR" gives the Portuguese table); ArgumentError for any other language.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(std::string_view localeName);
