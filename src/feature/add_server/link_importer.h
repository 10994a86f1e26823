#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/async/clock.h"
#include "core/app/vpn_connection_status.h"
#include "core/model/ip_info.h"
#include "core/model/subscription.h"
#include "core/model/vpn.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/no_links_error.h"

class CrashReporter;
class Database;
class DnsResolver;
class ImportNetwork;
class Logger;
class OwnLinkCodec;
class VpnConfig;

// Turns pasted text into stored servers: share links one a line, a base64 blob of them (in the
// shapes other tools write, see ImportText), own encrypted server and subscription links, and
// server-list addresses, which are downloaded (through the running core's local SOCKS port when
// the direct download cannot connect while the core is connected). Two or more links are grouped
// under a subscription row.
//
// The importer keeps no state between calls: what one run learns lives in its ImportContext, so
// the add-server screen's imports and the subscription refreshes never share flags. Links of one
// run are parsed side by side; their location look-ups go one at a time under the context's lock,
// and once the location service has failed no later link asks it. Up to 20 links each server is
// written as soon as its link is parsed; above that all of them are written in one transaction,
// with their subscription, and as private servers, on a connection of the database's own on a
// worker thread. Either way a link whose server (the same address, port and protocol) is stored
// already, the user's own or of another list, is left out and the stored row stays as it was;
// the context counts it as already added.
//
// The text is decoded on a worker thread and its links parsed in parts side by side on the worker
// threads; what needs the database or the network runs on the UI thread in slices that leave the
// event loop a turn every few milliseconds, so a paste of 100,000 links never freezes the window.
//
// Logs ("LinkImporter") and crash reports name a link by its scheme and server address only. A
// run logs its first few failed links one by one and counts the rest, and sends at most one
// crash report, however many of its links fail.
class LinkImporter final {
public:
    // The message of the failure of an input that holds no link (NoLinksError).
    static constexpr std::string_view noLinksMessage = NoLinksError::message;
    // More links than this are one bulk import.
    static constexpr std::size_t bulkThreshold = 20;
    // The address whose look-up tells, before any link, whether the location service answers.
    static constexpr std::string_view probeAddress = "1.1.1.1";
    // The pattern of the remark of a list pasted or decrypted (local time).
    static constexpr std::string_view remarkDatePattern = "yyyy:MM:dd HH:mm";
    // Failed links of one run logged one by one, and how long such a line may be.
    static constexpr std::size_t maxLoggedFailures = 20;
    static constexpr std::size_t maxLoggedMessageBytes = 1024;
    // How long the UI thread works through links before the event loop gets a turn.
    static constexpr qint64 sliceMilliseconds = 8;
    // Links are parsed side by side on the worker threads in parts of at least this many.
    static constexpr std::size_t minLinksPerParsePart = 500;

    struct Services {
        std::shared_ptr<Database> database;
        std::shared_ptr<ImportNetwork> network;
        std::shared_ptr<DnsResolver> resolver;
        std::shared_ptr<const OwnLinkCodec> codec;
        // Null: nothing is reported.
        std::shared_ptr<CrashReporter> crashReporter;
        // The owner of every imported server.
        std::string clientId;
        const Clock* clock = &Clock::system();
    };

    // The outcome of one link: the server built, or why there is none.
    struct LinkResult {
        std::optional<Vpn> vpn;
        std::exception_ptr error;
    };

    explicit LinkImporter(Services services);
    Q_DISABLE_COPY_MOVE(LinkImporter)

    // Imports the text; `connection` is what the connection engine last reported. Gives the servers
    // built, in link order; links that fail are left out. Fails with NoLinksError when the input
    // holds no link, with ListWithoutLinksError when the list it names holds none, with the
    // HttpError of a list that does not download (a ConnectionError when the download through the
    // local proxy failed too, the one of a refused certificate when either way met one), with the
    // error of an own subscription link that does not open, with the DatabaseError of a write,
    // and, when every link failed, with the last link's error (alreadyStoredError when the last,
    // or every one, was stored already); no subscription row stays behind then.
    QCoro::Task<std::vector<Vpn>> submit(std::string text, std::shared_ptr<ImportContext> context,
                                         std::optional<VPNConnectionStatus> connection);

    // The links of the list at the address, downloaded without the local proxy; fails with
    // ListWithoutLinksError when it holds none, and with the HttpError of the download.
    QCoro::Task<std::vector<std::string>> downloadLinks(std::string url);
    // Parses every link on the worker threads, then finishes them side by side (look-ups, rows) and
    // gives each outcome in link order. Outside bulk mode each server is written as it is built.
    QCoro::Task<std::vector<LinkResult>> submitAll(std::vector<std::string> links, bool bulk,
                                                   std::optional<std::string> subscriptionId,
                                                   std::shared_ptr<ImportContext> context);
    // One link; never fails (the error is in the result and logged; the context's first failure
    // is reported).
    QCoro::Task<LinkResult> submitOne(std::string link, bool bulk,
                                      std::optional<std::string> subscriptionId,
                                      std::shared_ptr<ImportContext> context);
    // The location of an address or host; the empty location once the context's look-ups failed.
    QCoro::Task<IpInfo> ipLocation(std::string address, std::shared_ptr<ImportContext> context);

    // The servers but those at the indexes a keeping write left out (Database::insertAllNew), each
    // of which is counted as already added: a link whose server is stored already is an ordinary
    // outcome of every import and refresh, never a failure that is logged or reported.
    static std::vector<Vpn> withoutLeftOut(std::vector<Vpn> servers,
                                           const std::vector<std::size_t>& leftOut,
                                           ImportContext& context);
    // The failure of an import whose every link was stored already: the database's unique-key
    // clash, which the window tells as such.
    static std::exception_ptr alreadyStoredError();

    Database& database() const { return *m_services.database; }
    const OwnLinkCodec& codec() const { return *m_services.codec; }
    const std::string& clientId() const { return m_services.clientId; }
    const Clock& clock() const { return *m_services.clock; }

private:
    struct Batch;
    struct ParsedLink;
    // A parsed link's specification as it is stored, and whether it came from an own link.
    struct Specified;

    // Moves the links out of the span.
    static std::vector<ParsedLink> parseLinks(std::span<std::string> links,
                                              const OwnLinkCodec& codec);
    QCoro::Task<std::optional<std::string>> downloadList(
        std::optional<std::string> url, std::optional<VPNConnectionStatus> connection);
    QCoro::Task<std::string> download(std::string url,
                                      std::optional<VPNConnectionStatus> connection);
    QCoro::Task<std::string> locationHost(std::string address,
                                          std::shared_ptr<ImportContext> context);
    // Whether the link can be finished without a wait: it failed to parse, or the context skips
    // both of its look-ups and no look-up holds the location lock.
    static bool canFinishAtOnce(const ParsedLink& link, ImportContext& context);
    LinkResult finishAtOnce(ParsedLink link, bool bulk,
                            const std::optional<std::string>& subscriptionId,
                            ImportContext& context);
    void finishInto(std::shared_ptr<Batch> batch, std::size_t index, ParsedLink link, bool bulk,
                    std::optional<std::string> subscriptionId,
                    std::shared_ptr<ImportContext> context);
    QCoro::Task<LinkResult> finishOne(ParsedLink link, bool bulk,
                                      std::optional<std::string> subscriptionId,
                                      std::shared_ptr<ImportContext> context);
    // The steps of finishing a link: its specification (the link's parse failure rethrown), the
    // server built from it and its location (written at once outside bulk mode), and a failure
    // logged, reported once and turned into the link's result.
    static Specified specify(ParsedLink& link, ImportContext& context);
    LinkResult stored(std::string link, const Specified& specified, int port,
                      const IpInfo& location, bool bulk,
                      const std::optional<std::string>& subscriptionId, ImportContext& context);
    LinkResult failed(std::exception_ptr error, const std::string& link, const VpnConfig* parsed,
                      ImportContext& context);
    // Gives the servers written: those the write left out (a stored row of the same key stays)
    // are counted as already added.
    QCoro::Task<std::vector<Vpn>> writeBatch(std::optional<Model::Subscription> subscription,
                                             std::vector<Vpn> servers, ImportContext& context);
    void logFailure(ImportContext& context, const std::string& message) const;
    void reportOnce(ImportContext& context, const std::string& message) const;

    Services m_services;
    const Logger& m_logger;
};
