/*
 * Turns pasted text into stored servers. submit drives the work: readSource finds the links or a
 * list address, downloadList fetches the list, submitAll parses and locates the links
 * concurrently, and the servers are then returned. Up to bulkThreshold links, the subscription is
 * stored first and each server as it finishes; above that, writeBatch stores everything at the
 * end. The links share one ImportContext, whose flags let one link's finding change how the later
 * ones are handled. A failing link becomes a LinkResult and does not stop the others.
 */
#include "feature/connections/link_importer.h"

#include <QUuid>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/services/crash_reporter.h"
#include "core/utils/integer_text.h"
#include "core/utils/share_link/own_link_codec.h"
#include "core/utils/utils.h"
#include "core/utils/validator.h"
#include "feature/connections/import_log_text.h"
#include "feature/connections/import_network.h"
#include "feature/connections/import_text.h"

namespace {

// Covers http and https alike, in lower case only.
constexpr std::string_view listAddressPrefix = "http";

std::string newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The last piece of the address split at "/".
std::string lastPathPiece(std::string_view url) {
    // "a/b/list" gives "list", an address without a slash is returned whole, and one that ends in
    // a slash gives an empty text.
    const auto slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

// Touches only A to Z, so the bytes of other UTF-8 characters stay as they are and the locale
// plays no part.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Used when the look-up failed or was skipped: the server is still imported, with no country or
// city.
IpInfo emptyLocation(std::string address) {
    return IpInfo{.countryName = "", .countryCode = "", .city = "", .ip = std::move(address)};
}

bool isConnectionFailure(const HttpError& error) {
    return error.kind() == HttpError::Kind::ConnectionTimeout ||
           error.kind() == HttpError::Kind::ConnectionError;
}

}  // namespace

// No links means that the text held nothing to import. While listUrl is set, links still holds the
// pasted lines, which is why submit can check it for emptiness before the download.
struct LinkImporter::Source {
    std::vector<std::string> links;
    std::optional<Model::Subscription> subscription;
    // The list to download, whose links replace those of the input.
    std::optional<std::string> listUrl;
};

LinkImporter::LinkImporter(Services services)
    : m_services(std::move(services)), m_logger(Logger::get("LinkImporter")) {}

LinkImporter::Source LinkImporter::readSource(std::string_view text) const {
    Source source{.links = ImportText::links(ImportText::decodePasted(text))};
    if (source.links.empty()) {
        return source;
    }
    const DateTime now = DateTime::fromClock(m_services.clock->now());
    std::string first = source.links.front();
    // Only the first line tells whether the input is a subscription; its other lines are dropped.
    if (OwnLinkCodec::isSubscriptionLink(first)) {
        std::string plain = m_services.codec->open(first);
        // An own subscription link holds either an address, which goes on below as if it had been
        // pasted itself, or the links, which need no download.
        if (plain.starts_with(listAddressPrefix)) {
            first = std::move(plain);
        } else {
            // Must come before the text is moved into the subscription's url.
            source.links = ImportText::links(plain);
            const QString date = now.toQDateTime().toString(toQString(remarkDatePattern));
            source.subscription = Model::Subscription{
                .url = std::move(plain),
                .createDate = now,
                .remark = date.toStdString() + std::string(OwnLinkCodec::subscriptionMarker),
                .manuallyUpdate = false,
                .automaticallyUpdate = false,
                .isSpeedChecked = true};
            return source;
        }
    }
    if (first.starts_with(listAddressPrefix)) {
        // The address is copied into url and remark first, because the last step moves it into
        // listUrl.
        source.subscription = Model::Subscription{.url = first,
                                                  .createDate = now,
                                                  .remark = lastPathPiece(first),
                                                  .manuallyUpdate = true,
                                                  .automaticallyUpdate = false,
                                                  .isSpeedChecked = true};
        source.listUrl = std::move(first);
    }
    return source;
}

// Returns the imported servers, in the order of their links. When every link fails, the error of
// the last one is thrown; when only some fail, their errors reach just the log and the crash
// reporter.
QCoro::Task<std::vector<Vpn>> LinkImporter::submit(std::string text,
                                                   std::shared_ptr<ImportContext> context,
                                                   std::optional<VPNConnectionStatus> connection) {
    Source source = readSource(text);
    if (source.links.empty()) {
        throw FormatError(std::string(noLinksMessage));
    }
    QCoro::Task<std::optional<std::string>> list = downloadList(source.listUrl, connection);
    const std::optional<std::string> body = co_await list;
    // Without a list address there is no body and the pasted links stay. A downloaded list
    // replaces them even if it is empty, which the next check turns into an error.
    if (body) {
        source.links = ImportText::links(ImportText::decodeList(*body));
    }
    const std::size_t count = source.links.size();
    if (count == 0) {
        throw FormatError(std::string(noLinksMessage));
    }
    const std::string uuid = newUuid();
    std::optional<Model::Subscription> subscription;
    // A single link gets no subscription, even when it came out of a list. Several plain links get
    // one made up here: three of them give a url starting with "List(3)-" and a remark ending in
    // "?3".
    if (count >= 2) {
        const DateTime now = DateTime::fromClock(m_services.clock->now());
        subscription = source.subscription.value_or(Model::Subscription{
            .url = "List(" + std::to_string(count) + ")-" + uuid,
            .createDate = now,
            .remark = now.toQDateTime().toString(toQString(remarkDatePattern)).toStdString() + "?" +
                      std::to_string(count),
            .manuallyUpdate = false,
            .automaticallyUpdate = false,
            .isSpeedChecked = true});
        subscription->id = uuid;
    }
    // A count equal to the threshold is not yet bulk. The bulk case must clear isPublic before
    // submitAll, since the links read it; otherwise the subscription is stored before the servers
    // that carry its id.
    const bool bulk = count > bulkThreshold;
    if (bulk) {
        context->isPublic = false;
    } else if (subscription) {
        m_services.database->subscriptionDao().upsert(*subscription);
    }
    const std::optional<std::string> subscriptionId =
        subscription ? subscription->id : std::nullopt;

    // The answer is not used. The call finds out whether the location service works: if it fails,
    // httpRequestError is set and the links skip their own requests.
    QCoro::Task<IpInfo> probe = ipLocation(std::string(probeAddress), context);
    co_await probe;
    QCoro::Task<std::vector<LinkResult>> parsing =
        submitAll(std::move(source.links), bulk, subscriptionId, context);
    std::vector<LinkResult> results = co_await parsing;

    std::vector<Vpn> servers;
    std::exception_ptr lastError;
    for (auto& result : results) {
        if (result.vpn) {
            servers.push_back(std::move(*result.vpn));
        } else {
            lastError = result.error;
        }
    }
    // There was at least one link, so with no server each result is a failure and lastError is
    // set. The subscription stored in advance is deleted again; a bulk import has written nothing
    // yet.
    if (servers.empty()) {
        if (subscription && !bulk) {
            m_services.database->subscriptionDao().hardDelete(uuid);
        }
        std::rethrow_exception(lastError);
    }
    if (bulk) {
        writeBatch(subscription, servers);
    }
    co_return servers;
}

void LinkImporter::writeBatch(const std::optional<Model::Subscription>& subscription,
                              const std::vector<Vpn>& servers) {
    // The subscription comes with its servers or not at all.
    Database& database = *m_services.database;
    database.transaction([&] {
        if (subscription) {
            database.subscriptionDao().upsert(*subscription);
        }
        database.vpnDao().insertAll(servers);
    });
}

// Without a connection to pass on, a failed download is not retried through the proxy. A body
// without links gives an empty result here, where submit would throw.
QCoro::Task<std::vector<std::string>> LinkImporter::downloadLinks(std::string url) {
    QCoro::Task<std::string> request = download(std::move(url), std::nullopt);
    const std::string body = co_await request;
    co_return ImportText::links(ImportText::decodeList(body));
}

QCoro::Task<std::optional<std::string>> LinkImporter::downloadList(
    std::optional<std::string> url, std::optional<VPNConnectionStatus> connection) {
    if (!url) {
        co_return std::nullopt;
    }
    QCoro::Task<std::string> request = download(std::move(*url), connection);
    std::string body = co_await request;
    co_return body;
}

// Makes at most two attempts. The url is needed again for the second, so the first must not move
// it away.
QCoro::Task<std::string> LinkImporter::download(std::string url,
                                                std::optional<VPNConnectionStatus> connection) {
    std::optional<std::string> body;
    try {
        QCoro::Task<std::string> direct = m_services.network->getHttp(url);
        body = co_await direct;
    } catch (const HttpError& error) {
        // Only a list that cannot be reached at all may be reachable through the tunnel.
        if (!isConnectionFailure(error) || !connection || !connection->isConnected) {
            throw;
        }
        m_logger.fine("download failed, retrying through the local proxy: " +
                      ImportLogText::ofUrl(url));
    }
    // The body is still empty only when the handler chose to retry. The second request stands down
    // here because C++ allows no co_await inside a catch block; connection is set at this point,
    // as the handler rethrows without one.
    if (body) {
        co_return std::move(*body);
    }
    try {
        QCoro::Task<std::string> proxied =
            m_services.network->getHttpUsingProxy(url, connection->port);
        std::string proxiedBody = co_await proxied;
        co_return proxiedBody;
    } catch (const std::exception&) {
        // Whatever went wrong in the second attempt, even a timeout, leaves as a ConnectionError,
        // so importFailureMessage shows the text for an unreachable address and not the one for a
        // timeout.
        throw HttpError(HttpError::Kind::ConnectionError,
                        "the list did not download through the local proxy either");
    }
}

QCoro::Task<std::vector<LinkImporter::LinkResult>> LinkImporter::submitAll(
    std::vector<std::string> links, bool bulk, std::optional<std::string> subscriptionId,
    std::shared_ptr<ImportContext> context) {
    // Every link starts at once; they overlap at their waits (name and location look-ups).
    std::vector<QCoro::Task<LinkResult>> running;
    running.reserve(links.size());
    for (auto& link : links) {
        running.push_back(submitOne(std::move(link), bulk, subscriptionId, context));
    }
    std::vector<LinkResult> results;
    results.reserve(running.size());
    // Results are collected in the order of the links, whichever finishes first.
    for (auto& task : running) {
        LinkResult result = co_await task;
        results.push_back(std::move(result));
    }
    co_return results;
}

QCoro::Task<LinkImporter::LinkResult> LinkImporter::submitOne(
    std::string link, bool bulk, std::optional<std::string> subscriptionId,
    std::shared_ptr<ImportContext> context) {
    // Declared outside the try block so that the handler can pass the parsed parts to the log;
    // still empty when parsing itself failed.
    std::optional<VpnConfig> parsed;
    try {
        VpnConfig config = ImportText::parseLink(link, *m_services.codec);
        // A decrypted own link is outside input like any other: the core must accept it.
        config.prepareOutbound();
        const bool own = OwnLinkCodec::isOwnLink(link);
        SpecificationMap specification = config.vpnSpecification();
        // An own link brings its private mark along, and "true" turns isPublic off in the shared
        // context; any other link is given its mark from that context.
        if (own) {
            if (specification.value("private") == "true") {
                context->isPublic = false;
            }
        } else {
            specification.set("private", context->isPublic ? "false" : "true");
        }
        // Built anew from the changed specification, so that the stored configuration text
        // contains the mark.
        parsed.emplace(config.address(), config.port(), config.protocol(),
                       std::move(specification));
        // Checked before the look-ups, so that a link with an unusable port costs no network
        // request.
        const std::optional<int> port = parseDecimalInt(parsed->port());
        if (!port) {
            throw FormatError("the port of the link is no number");
        }

        // The resolved address serves the location look-up alone; the server is stored under the
        // address written in the link.
        QCoro::Task<std::string> host = locationHost(parsed->address(), context);
        std::string lookupHost = co_await host;
        QCoro::Task<IpInfo> lookup = ipLocation(std::move(lookupHost), context);
        const IpInfo location = co_await lookup;

        Vpn vpn{.ip = parsed->address(),
                .port = *port,
                .country = lowerAscii(location.countryCode),
                .config = parsed->vpnSpecificationString(),
                .createDate = DateTime::fromClock(m_services.clock->now()),
                .url = link,
                .city = location.city,
                .owner = m_services.clientId,
                .remark = parsed->remark(),
                .subscription = subscriptionId,
                .protocol = own ? VPNProtocol::skarnelio : parsed->protocol(),
                .isPublic = context->isPublic};
        // In a bulk import the server goes back unsaved and writeBatch stores it.
        if (!bulk) {
            m_services.database->vpnDao().upsert(vpn);
        }
        co_return LinkResult{.vpn = std::move(vpn), .error = nullptr};
    } catch (const DatabaseError& error) {
        const std::string message = "error-submitOne-vpn: " + describeError(error);
        m_logger.fine(message);
        report(message + ".");
        // The exception keeps its type, because importFailureMessage tells a full disk from a
        // server already stored by it.
        co_return LinkResult{.vpn = std::nullopt, .error = std::current_exception()};
    } catch (const std::exception& error) {
        const std::string message = "error-submitOne-vpn: " + describeError(error);
        // Only the log line adds the link, in the form ImportLogText gives it; the report goes
        // without that part.
        m_logger.fine(message +
                      " - url: " + ImportLogText::ofLink(link, parsed ? &*parsed : nullptr));
        report(message + ".");
        co_return LinkResult{.vpn = std::nullopt,
                             .error = std::make_exception_ptr(AppError(describeError(error)))};
    }
}

QCoro::Task<std::string> LinkImporter::locationHost(std::string address,
                                                    std::shared_ptr<ImportContext> context) {
    // After one failed resolution the links that get here later skip theirs and hand the name on
    // unchanged.
    if (Validator::isIPAddress(address) || context->ipLookUpError) {
        co_return address;
    }
    QCoro::Task<std::optional<std::string>> lookup = Utils::ipLookup(*m_services.resolver, address);
    const std::optional<std::string> resolved = co_await lookup;
    if (!resolved) {
        context->ipLookUpError = true;
        co_return address;
    }
    co_return *resolved;
}

QCoro::Task<IpInfo> LinkImporter::ipLocation(std::string address,
                                             std::shared_ptr<ImportContext> context) {
    // Held across the request, so look-ups run one at a time. The flag is read after the lock is
    // taken: links queued behind a failing request then see it and return at once, where an
    // earlier check would let each of them try.
    const AsyncMutex::Guard guard = co_await context->locationLock.lock();
    if (context->httpRequestError) {
        co_return emptyLocation(std::move(address));
    }
    std::optional<IpInfo> info;
    try {
        QCoro::Task<IpInfo> lookup = m_services.network->getIpInfo(address);
        info = co_await lookup;
    } catch (const std::exception& error) {
        // An answer that is no location counts as a failed service, not as a failed import.
        m_logger.fine("ipLocation: " + describeError(error));
    }
    // A country name of "error" also counts as a failed service and stops further requests, but
    // that answer is still returned as it came; the empty location is for a look-up that threw.
    if (!info || info->countryName == "error") {
        context->httpRequestError = true;
    }
    co_return info ? std::move(*info) : emptyLocation(std::move(address));
}

void LinkImporter::report(const std::string& message) const {
    if (m_services.crashReporter) {
        // Nothing waits for the report, so the import goes on meanwhile.
        spawnGuarded(m_services.crashReporter->captureException(message, {}));
    }
}
