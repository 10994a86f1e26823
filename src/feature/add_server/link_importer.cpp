/*
 * Turns pasted text into stored servers. submit() reads the text, downloads the list it may name,
 * decides on a subscription and passes the links to submitAll(), which parses them on worker
 * threads and finishes each one: specify, locate, build the row. Small imports store each row at
 * once, while bulk imports gather them for a single write off the thread. The ImportContext is
 * shared by the steps of a run, so a failed look-up spares later links the same wait.
 */
#include "feature/add_server/link_importer.h"

#include <algorithm>
#include <span>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include "base/async/completer.h"
#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "base/text/utf8_sequence.h"
#include "core/repository/dao/subscription_dao.h"
#include "core/repository/dao/vpn_dao.h"
#include "core/repository/database.h"
#include "core/repository/database/record_rows.h"
#include "core/services/crash_reporter.h"
#include "core/utils/integer_text.h"
#include "core/utils/share_link/own_link_codec.h"
#include "core/utils/utils.h"
#include "core/utils/validator.h"
#include "feature/add_server/import_log_text.h"
#include "feature/add_server/import_network.h"
#include "feature/add_server/import_text.h"

namespace {

std::string newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The last piece of the address split at "/".
std::string lastPathPiece(std::string_view url) {
    const auto slash = url.rfind('/');
    return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string lowerAscii(std::string text) {
    // Only A to Z change, whatever the locale; the bytes of other UTF-8 characters stay as they
    // are.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The location of a server whose look-up was skipped or threw: only the address is known, and the
// empty code becomes an empty country in the row.
IpInfo emptyLocation(std::string address) {
    return IpInfo{.countryName = "", .countryCode = "", .city = "", .ip = std::move(address)};
}

// The port of a parsed link as a number.
int portNumber(const VpnConfig& config) {
    // Refused here, before any look-up, since the row needs an int and the link carries its port
    // as text.
    const std::optional<int> port = parseDecimalInt(config.port());
    if (!port) {
        throw FormatError("the port of the link is no number");
    }
    return *port;
}

bool isConnectionFailure(const HttpError& error) {
    return error.kind() == HttpError::Kind::ConnectionTimeout ||
           error.kind() == HttpError::Kind::ConnectionError;
}

// Runs pure work (no database, network or notifier) on Qt's thread pool, so that a large input
// never holds up the window; gives its result, or rethrows its failure, here.
template <class F>
QCoro::Task<std::invoke_result_t<F>> offUiThread(F work) {
    using Result = std::invoke_result_t<F>;
    // The exception travels as data, so that it keeps its own type when it is rethrown on the
    // other side. The optional spares Result a default constructor.
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto running = QtConcurrent::run([work = std::move(work)]() mutable {
        auto outcome = std::make_shared<Outcome>();
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        return outcome;
    });
    // A future hands out copies of its result: a shared one, so that the links of a large paste
    // are neither copied nor freed here, on the UI thread, in one go.
    const std::shared_ptr<Outcome> outcome = co_await std::move(running);
    // After a failure the value is empty, so the error has to be tested before the value is read.
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    co_return std::move(*outcome->value);
}

// What the input asks for. The subscription is set only for a list address or an own subscription
// link; for other input submit() makes one when there are enough links.
struct Source {
    std::vector<std::string> links;
    std::optional<Model::Subscription> subscription;
    // The list to download, whose links replace those of the input.
    std::optional<std::string> listUrl;
};

Source readSource(std::string_view text, const OwnLinkCodec& codec, DateTime now) {
    Source source{.links = ImportText::links(ImportText::decodePasted(text))};
    if (source.links.empty()) {
        return source;
    }
    std::string first = source.links.front();
    // Only the first line tells whether the input is a subscription; its other lines are dropped.
    if (OwnLinkCodec::isSubscriptionLink(first)) {
        // An own subscription link opens either to a list address, which is then treated like a
        // pasted one, or to the links themselves.
        std::string plain = codec.open(first);
        if (plain.starts_with(ImportText::listAddressPrefix)) {
            first = std::move(plain);
        } else {
            // These may turn out empty, which submit() tests after this function has returned.
            source.links = ImportText::links(plain);
            const QString date =
                now.toQDateTime().toString(toQString(LinkImporter::remarkDatePattern));
            // The whole opened text serves as the url. There is no address to download again, and
            // manuallyUpdate is false here where it is true for an address.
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
    if (first.starts_with(ImportText::listAddressPrefix)) {
        // The address is copied into the record and read for the remark before it is moved into
        // listUrl at the end.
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

}  // namespace

// A link as far as it can be read without the database or the network: its specification,
// checked against what the core accepts, or why it has none.
struct LinkImporter::ParsedLink {
    std::string link;
    std::optional<VpnConfig> config;
    std::exception_ptr error;
};

// A link ready to be stored. The flag says that it came as an own link, because its row gets the
// protocol skarnelio in place of the one inside the configuration.
struct LinkImporter::Specified {
    VpnConfig config;
    bool own;
};

// Failures are kept in the entry, so one bad link does not stop the rest, and the result has one
// entry for each link in the same order. It runs on worker threads and therefore uses only its
// arguments.
std::vector<LinkImporter::ParsedLink> LinkImporter::parseLinks(std::span<std::string> links,
                                                               const OwnLinkCodec& codec) {
    std::vector<ParsedLink> parsed;
    parsed.reserve(links.size());
    for (std::string& link : links) {
        ParsedLink entry{.link = std::move(link)};
        try {
            VpnConfig config = ImportText::parseLink(entry.link, codec);
            // A decrypted own link is outside input like any other: the core must accept it.
            config.prepareOutbound();
            // Set only after prepareOutbound() has passed, so an entry holds either a
            // configuration the core accepts or an error, never both.
            entry.config.emplace(std::move(config));
        } catch (...) {
            entry.error = std::current_exception();
        }
        parsed.push_back(std::move(entry));
    }
    return parsed;
}

// The outcomes of one run of links, filled as each link finishes, so that no link's work
// outlives its own end.
struct LinkImporter::Batch {
    explicit Batch(std::size_t count) : results(count), pending(count) {}
    // The last link to finish completes the batch. Each link must call this exactly once: a
    // missing call would leave submitAll() waiting for good. A batch of no links never gets here
    // and is completed by submitAll() itself.
    void finishedOne() {
        if (--pending == 0) {
            done.complete(true);
        }
    }
    std::vector<LinkResult> results;
    std::size_t pending;
    Completer<bool> done;
};

LinkImporter::LinkImporter(Services services)
    : m_services(std::move(services)), m_logger(Logger::get("LinkImporter")) {}

QCoro::Task<std::vector<Vpn>> LinkImporter::submit(std::string text,
                                                   std::shared_ptr<ImportContext> context,
                                                   std::optional<VPNConnectionStatus> connection) {
    // The text, the codec and the time are captured by value, so the worker needs nothing of the
    // importer or of the caller while it runs.
    QCoro::Task<Source> reading = offUiThread([text = std::move(text), codec = m_services.codec,
                                               now = DateTime::fromClock(m_services.clock->now())] {
        return readSource(text, *codec, now);
    });
    Source source = co_await reading;
    if (source.links.empty()) {
        throw NoLinksError();
    }
    // Gives nothing when the input named no list; the links of the input then stay in place.
    QCoro::Task<std::optional<std::string>> list = downloadList(source.listUrl, connection);
    std::optional<std::string> body = co_await list;
    if (body) {
        QCoro::Task<std::vector<std::string>> decoding =
            offUiThread([body = std::move(*body)] { return ImportText::listLinks(body); });
        source.links = co_await decoding;
    }
    const std::size_t count = source.links.size();
    const std::string uuid = newUuid();
    std::optional<Model::Subscription> subscription;
    // A single link gets no subscription, even when it came from a list. Three pasted links
    // without a source of their own give the url "List(3)-" followed by the uuid, which keeps two
    // such pastes apart, and a remark that ends in "?3".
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
        // Set for a subscription from the source as well, as the clean-up further down deletes by
        // this uuid.
        subscription->id = uuid;
    }
    const bool bulk = count > bulkThreshold;
    if (bulk) {
        // Keyed while the links are parsed and looked up.
        m_services.database->openFurtherAhead();
        // Has to happen before the links are finished, because each of them reads the share choice
        // from the context.
        context->isPublic = false;
    } else if (subscription) {
        // Written ahead of the servers, which are stored one by one with its id. A bulk import
        // leaves it to writeBatch().
        m_services.database->subscriptionDao().upsert(*subscription);
    }
    const std::optional<std::string> subscriptionId =
        subscription ? subscription->id : std::nullopt;

    // The answer is not used. The probe sets httpRequestError when the location service fails, so
    // that the links can then be finished without each of them trying the service first.
    QCoro::Task<IpInfo> probe = ipLocation(std::string(probeAddress), context);
    co_await probe;
    QCoro::Task<std::vector<LinkResult>> parsing =
        submitAll(std::move(source.links), bulk, subscriptionId, context);
    std::vector<LinkResult> results = co_await parsing;

    std::vector<Vpn> servers;
    servers.reserve(results.size());
    // The error of the last failed link in text order, not in order of time. There is at least one
    // link here and each result holds a server or an error, so it is set whenever no server came
    // out.
    std::exception_ptr lastError;
    for (auto& result : results) {
        if (result.vpn) {
            servers.push_back(std::move(*result.vpn));
        } else {
            lastError = result.error;
        }
    }
    if (servers.empty()) {
        // Takes back the subscription written above, which would otherwise stay without servers.
        // In a bulk import nothing has been written yet.
        if (subscription && !bulk) {
            m_services.database->subscriptionDao().hardDelete(uuid);
        }
        std::rethrow_exception(lastError);
    }
    if (bulk) {
        // The list shrinks to the rows that were really written, so the caller is not told of
        // servers that were stored before.
        QCoro::Task<std::vector<Vpn>> writing =
            writeBatch(subscription, std::move(servers), *context);
        servers = co_await writing;
        if (servers.empty()) {
            // Every link was stored already: the batch's subscription has no server of its own.
            if (subscription) {
                m_services.database->subscriptionDao().hardDelete(uuid);
            }
            std::rethrow_exception(alreadyStoredError());
        }
    }
    co_return servers;
}

// Drops the rows that the database did not take, given by index, and counts them as already added.
// The indexes must be ascending, distinct and in range: of the servers A, B, C, D with 1 and 3
// left out, A and C remain.
std::vector<Vpn> LinkImporter::withoutLeftOut(std::vector<Vpn> servers,
                                              const std::vector<std::size_t>& leftOut,
                                              ImportContext& context) {
    context.refused.alreadyAdded += leftOut.size();
    if (leftOut.empty()) {
        return servers;
    }
    std::vector<Vpn> written;
    written.reserve(servers.size() - leftOut.size());
    auto next = leftOut.begin();
    for (std::size_t i = 0; i < servers.size(); ++i) {
        // A single pass is enough, since the next index to skip can only lie ahead.
        if (next != leftOut.end() && *next == i) {
            ++next;
        } else {
            written.push_back(std::move(servers[i]));
        }
    }
    return written;
}

// Carries the code of a real key clash, so isAlreadyStored() and importFailureMessage() treat a
// row that was left out like one the database refused.
std::exception_ptr LinkImporter::alreadyStoredError() {
    return std::make_exception_ptr(
        DatabaseError("a server of the same address, port and protocol is stored already",
                      DatabaseError::uniqueConstraintCode));
}

QCoro::Task<std::vector<Vpn>> LinkImporter::writeBatch(
    std::optional<Model::Subscription> subscription, std::vector<Vpn> servers,
    ImportContext& context) {
    // The subscription comes with its servers or not at all. The worker reads the rows while the
    // write runs; nothing here touches them meanwhile.
    auto rows = std::make_shared<std::vector<Vpn>>(std::move(servers));
    std::vector<Database::OffThreadRows> parts;
    // The subscription is the first part when there is one, and the servers are the last part in
    // either case; the result is read from the back for that reason.
    if (subscription) {
        parts.push_back({.table = &StoredRecord<Model::Subscription>::table(),
                         .count = 1,
                         .row = [row = *subscription](std::size_t) { return row.toColumns(); },
                         .upsert = true});
    }
    // A server already stored keeps its row, and its index comes back as left out. The
    // subscription above is an upsert instead, so it replaces what is stored.
    parts.push_back({.table = &StoredRecord<Vpn>::table(),
                     .count = rows->size(),
                     .row = [rows](std::size_t i) { return (*rows)[i].toColumns(); },
                     .keepStored = true});
    QCoro::Task<std::vector<std::vector<std::size_t>>> writing =
        m_services.database->writeOffThread(std::move(parts));
    const std::vector<std::vector<std::size_t>> leftOut = co_await writing;
    // The write is over, so the rows can be moved out although the row function shared them with
    // the worker.
    co_return withoutLeftOut(std::move(*rows), leftOut.back(), context);
}

QCoro::Task<std::vector<std::string>> LinkImporter::downloadLinks(std::string url) {
    // Without a connection status there is no second try through the proxy; a failed request ends
    // in its own HttpError.
    QCoro::Task<std::string> request = download(std::move(url), std::nullopt);
    std::string body = co_await request;
    QCoro::Task<std::vector<std::string>> decoding =
        offUiThread([body = std::move(body)] { return ImportText::listLinks(body); });
    std::vector<std::string> links = co_await decoding;
    co_return links;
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

QCoro::Task<std::string> LinkImporter::download(std::string url,
                                                std::optional<VPNConnectionStatus> connection) {
    std::optional<std::string> body;
    // A coroutine cannot wait inside a catch block, so the failure is kept here and the second try
    // is made after the block.
    std::optional<HttpError> directFailure;
    try {
        QCoro::Task<std::string> direct = m_services.network->getHttp(url);
        body = co_await direct;
    } catch (const HttpError& error) {
        // Only a list that cannot be reached at all may be reachable through the tunnel.
        if (!isConnectionFailure(error) || !connection || !connection->isConnected) {
            throw;
        }
        directFailure = error;
        m_logger.fine("download failed, retrying through the local proxy: " +
                      ImportLogText::ofUrl(url));
    }
    if (body) {
        co_return std::move(*body);
    }
    try {
        // The connection is known to be set here: without it, the direct failure would have been
        // rethrown above.
        QCoro::Task<std::string> proxied =
            m_services.network->getHttpUsingProxy(url, connection->port);
        std::string proxiedBody = co_await proxied;
        co_return proxiedBody;
    } catch (const std::exception& error) {
        // A refused certificate, met on either way, is what the user can act on: the server
        // answered, so "unreachable" would send them looking for a fault of the network.
        const auto* proxiedFailure = dynamic_cast<const HttpError*>(&error);
        if (proxiedFailure && proxiedFailure->untrustedHost()) {
            throw;
        }
        // The proxied failure was no certificate matter, so a certificate refused on the direct
        // way is what gets reported.
        if (directFailure->untrustedHost()) {
            throw *directFailure;
        }
        throw HttpError(HttpError::Kind::ConnectionError,
                        "the list did not download through the local proxy either");
    }
}

QCoro::Task<std::vector<LinkImporter::LinkResult>> LinkImporter::submitAll(
    std::vector<std::string> links, bool bulk, std::optional<std::string> subscriptionId,
    std::shared_ptr<ImportContext> context) {
    // The links are parsed in parts side by side on the worker threads; each part's strings are
    // moved out of the shared list by the thread that parses them.
    const std::size_t count = links.size();
    // At least one part, even for few links, and no more parts than the pool has threads. The
    // inner maximum keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const std::size_t parts = std::clamp<std::size_t>(
        count / minLinksPerParsePart, 1,
        static_cast<std::size_t>(std::max(1, QThreadPool::globalInstance()->maxThreadCount())));
    auto shared = std::make_shared<std::vector<std::string>>(std::move(links));
    std::vector<QCoro::Task<std::vector<ParsedLink>>> parsing;
    parsing.reserve(parts);
    for (std::size_t part = 0; part < parts; ++part) {
        // The bounds meet without gap or overlap: ten links in three parts give 0 to 3, 3 to 6 and
        // 6 to 10. As no two workers touch the same string, the shared list needs no lock.
        parsing.push_back(
            offUiThread([shared, codec = m_services.codec, begin = count * part / parts,
                         end = count * (part + 1) / parts] {
                return parseLinks(std::span(*shared).subspan(begin, end - begin), *codec);
            }));
    }
    std::vector<std::vector<ParsedLink>> parsed;
    parsed.reserve(parts);
    // The parts are already running side by side; waiting for them in order keeps the links in
    // text order.
    for (auto& part : parsing) {
        parsed.push_back(co_await std::move(part));
    }
    parsing.clear();
    shared.reset();

    // A link whose look-ups the context already skips is finished at once; any other starts in
    // turn and runs until its first wait (a name or location look-up), so they overlap there.
    // The event loop gets a turn between slices of them.
    auto batch = std::make_shared<Batch>(count);
    if (count == 0) {
        batch->done.complete(true);
    }
    QElapsedTimer slice;
    slice.start();
    // Counts on across the parts, so a result lands at the place of its link in the text, whenever
    // it finishes.
    std::size_t index = 0;
    for (auto& part : parsed) {
        for (ParsedLink& link : part) {
            // Asked anew for each link, because links started earlier may have set the error flags
            // or taken the lock in the meantime.
            if (canFinishAtOnce(link, *context)) {
                batch->results[index] =
                    finishAtOnce(std::move(link), bulk, subscriptionId, *context);
                batch->finishedOne();
            } else {
                finishInto(batch, index, std::move(link), bulk, subscriptionId, context);
            }
            ++index;
            if (slice.elapsed() >= sliceMilliseconds) {
                // A wait of zero milliseconds returns to the event loop once, which lets the
                // window repaint and finished look-ups continue.
                QCoro::Task<> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
                co_await turn;
                slice.restart();
            }
        }
        // Gives back the memory of each part as soon as it is dealt with, not all of it at the
        // end.
        part = std::vector<ParsedLink>();
    }
    // The links may have finished already, in which case the future is complete before the wait.
    QCoro::Task<bool> finished = batch->done.future();
    co_await finished;
    if (context->failedLinks > maxLoggedFailures) {
        m_logger.fine(std::to_string(context->failedLinks - maxLoggedFailures) +
                      " more links failed");
    }
    std::vector<LinkResult> results = std::move(batch->results);
    co_return results;
}

// The coroutine is a lambda without captures that takes everything as parameters: those are kept
// in its frame, while captures would vanish with the lambda at the end of the statement. The
// importer goes in by reference and has to outlive the run.
void LinkImporter::finishInto(std::shared_ptr<Batch> batch, std::size_t index, ParsedLink link,
                              bool bulk, std::optional<std::string> subscriptionId,
                              std::shared_ptr<ImportContext> context) {
    // Started without being kept: its frame goes as soon as it ends.
    [](LinkImporter& importer, std::shared_ptr<Batch> into, std::size_t at, ParsedLink parsed,
       bool isBulk, std::optional<std::string> id,
       std::shared_ptr<ImportContext> run) -> QCoro::Task<void> {
        QCoro::Task<LinkResult> finishing =
            importer.finishOne(std::move(parsed), isBulk, std::move(id), std::move(run));
        // finishOne() turns failures into results, which is what lets the count below be reached
        // for a bad link too.
        into->results[at] = co_await finishing;
        into->finishedOne();
    }(*this, std::move(batch), index, std::move(link), bulk, std::move(subscriptionId),
                                           std::move(context));
}

QCoro::Task<LinkImporter::LinkResult> LinkImporter::submitOne(
    std::string link, bool bulk, std::optional<std::string> subscriptionId,
    std::shared_ptr<ImportContext> context) {
    // One link is parsed right here, without the thread pool; the span of one gives exactly one
    // entry, so front() is valid.
    std::vector<ParsedLink> parsed = parseLinks(std::span(&link, 1), *m_services.codec);
    QCoro::Task<LinkResult> finishing =
        finishOne(std::move(parsed.front()), bulk, std::move(subscriptionId), std::move(context));
    LinkResult result = co_await finishing;
    co_return result;
}

bool LinkImporter::canFinishAtOnce(const ParsedLink& link, ImportContext& context) {
    // Comes first because a failed link has no configuration, and the test below reads its
    // address.
    if (link.error) {
        return true;
    }
    // With the lock free and the location service failed, ipLocation would not wait either; a
    // held lock keeps the link behind the look-ups before it.
    return context.httpRequestError &&
           (context.ipLookUpError || Validator::isIPAddress(link.config->address())) &&
           !context.locationLock.isLocked();
}

// The same steps as finishOne() without the coroutine and its waits; a change to one belongs in
// the other as well. The empty location is what ipLocation() would give once the service has
// failed.
LinkImporter::LinkResult LinkImporter::finishAtOnce(
    ParsedLink link, bool bulk, const std::optional<std::string>& subscriptionId,
    ImportContext& context) {
    // Declared outside the try block, so that a failure after this step can still name the server
    // in the log.
    std::optional<Specified> specified;
    try {
        specified.emplace(specify(link, context));
        const int port = portNumber(specified->config);
        return stored(std::move(link.link), *specified, port,
                      emptyLocation(specified->config.address()), bulk, subscriptionId, context);
    } catch (...) {
        return failed(std::current_exception(), link.link, specified ? &specified->config : nullptr,
                      context);
    }
}

QCoro::Task<LinkImporter::LinkResult> LinkImporter::finishOne(
    ParsedLink link, bool bulk, std::optional<std::string> subscriptionId,
    std::shared_ptr<ImportContext> context) {
    std::optional<Specified> specified;
    try {
        specified.emplace(specify(link, *context));
        // Read before the look-ups, so a link with an unusable port costs no request.
        const int port = portNumber(specified->config);
        QCoro::Task<std::string> host = locationHost(specified->config.address(), context);
        // This host serves the location request only; the row keeps the address that the link
        // gave.
        std::string lookupHost = co_await host;
        QCoro::Task<IpInfo> lookup = ipLocation(std::move(lookupHost), context);
        const IpInfo location = co_await lookup;
        co_return stored(std::move(link.link), *specified, port, location, bulk, subscriptionId,
                         *context);
    } catch (...) {
        co_return failed(std::current_exception(), link.link,
                         specified ? &specified->config : nullptr, *context);
    }
}

LinkImporter::Specified LinkImporter::specify(ParsedLink& link, ImportContext& context) {
    if (link.error) {
        std::rethrow_exception(link.error);
    }
    VpnConfig& config = *link.config;
    const bool own = OwnLinkCodec::isOwnLink(link.link);
    SpecificationMap specification = config.vpnSpecification();
    if (own) {
        // A private own link switches sharing off for the run, but one that is not private does
        // not switch it on.
        if (specification.value("private") == "true") {
            context.isPublic = false;
        }
    } else {
        // Other links take the choice of the run, written as its opposite: a public run stores
        // "private" as "false".
        specification.set("private", context.isPublic ? "false" : "true");
    }
    Specified specified{.config = VpnConfig(config.address(), config.port(), config.protocol(),
                                            std::move(specification)),
                        .own = own};
    // The reference above points into this optional, so it is cleared only after the new
    // configuration is built. A parsed link can be specified once.
    link.config.reset();
    return specified;
}

// Builds the row and, outside a bulk import, writes it at once. In a bulk import the row comes
// back unwritten and a clash with a stored server shows only in writeBatch().
LinkImporter::LinkResult LinkImporter::stored(std::string link, const Specified& specified,
                                              int port, const IpInfo& location, bool bulk,
                                              const std::optional<std::string>& subscriptionId,
                                              ImportContext& context) {
    const VpnConfig& config = specified.config;
    Vpn vpn{.ip = config.address(),
            .port = port,
            .country = lowerAscii(location.countryCode),
            .config = config.vpnSpecificationString(),
            .createDate = DateTime::fromClock(m_services.clock->now()),
            .url = std::move(link),
            .city = location.city,
            .owner = m_services.clientId,
            .remark = config.remark(),
            .subscription = subscriptionId,
            .protocol = specified.own ? VPNProtocol::skarnelio : config.protocol(),
            .isPublic = context.isPublic};
    if (!bulk) {
        std::vector<Vpn> one{std::move(vpn)};
        // A clash is not thrown here: the index of the row comes back in the list, which then
        // holds just 0.
        const std::vector<std::size_t> leftOut = m_services.database->vpnDao().insertAllNew(one);
        one = withoutLeftOut(std::move(one), leftOut, context);
        if (one.empty()) {
            // Returned, not thrown: withoutLeftOut() has counted the link already, and failed()
            // would count it again, log it and report it.
            return LinkResult{.vpn = std::nullopt, .error = alreadyStoredError()};
        }
        vpn = std::move(one.front());
    }
    return LinkResult{.vpn = std::move(vpn), .error = nullptr};
}

// Sorts a failure by rethrowing it, counts it by reason and makes it the result of the link.
LinkImporter::LinkResult LinkImporter::failed(std::exception_ptr error, const std::string& link,
                                              const VpnConfig* parsed, ImportContext& context) {
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& failure) {
        context.refused.count(failure);
        const std::string message = "error-submitOne-vpn: " + describeError(failure);
        logFailure(context, message);
        reportOnce(context, message + ".");
        // The original exception is kept, because its code is needed later to tell a clash from a
        // failed write.
        return LinkResult{.vpn = std::nullopt, .error = error};
    } catch (const std::exception& failure) {
        context.refused.count(failure);
        const std::string message = "error-submitOne-vpn: " + describeError(failure);
        // The log names the scheme and the server of the link, while the report below goes without
        // them.
        logFailure(context, message + " - url: " + ImportLogText::ofLink(link, parsed));
        reportOnce(context, message + ".");
        // Replaced by an AppError with the same description, so callers see one type for whatever
        // went wrong with the link itself.
        return LinkResult{.vpn = std::nullopt,
                          .error = std::make_exception_ptr(AppError(describeError(failure)))};
    }
}

QCoro::Task<std::string> LinkImporter::locationHost(std::string address,
                                                    std::shared_ptr<ImportContext> context) {
    // An address needs no resolution. After a failed name, later names of the run are handed on as
    // they are.
    if (Validator::isIPAddress(address) || context->ipLookUpError) {
        co_return address;
    }
    QCoro::Task<std::optional<std::string>> lookup = Utils::ipLookup(*m_services.resolver, address);
    const std::optional<std::string> resolved = co_await lookup;
    if (!resolved) {
        // One failure is enough to stop resolving for the run; links whose look-up is already
        // under way still use their answer.
        context->ipLookUpError = true;
        co_return address;
    }
    co_return *resolved;
}

QCoro::Task<IpInfo> LinkImporter::ipLocation(std::string address,
                                             std::shared_ptr<ImportContext> context) {
    const AsyncMutex::Guard guard = co_await context->locationLock.lock();
    // Tested with the lock held, so links queued behind a failing request see the flag when their
    // turn comes and send no request of their own.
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
    // Both signs of failure count: an exception, which leaves no answer, and an answer that names
    // the country "error".
    if (!info || info->countryName == "error") {
        context->httpRequestError = true;
    }
    co_return info ? std::move(*info) : emptyLocation(std::move(address));
}

void LinkImporter::logFailure(ImportContext& context, const std::string& message) const {
    // A list of thousands of bad links must not flood the log: the first few of a run are logged
    // one by one, the rest counted.
    if (++context.failedLinks <= maxLoggedFailures) {
        m_logger.fine(utf8Prefix(message, maxLoggedMessageBytes));
    }
}

void LinkImporter::reportOnce(ImportContext& context, const std::string& message) const {
    // A bad link is outside input, not a fault of the program: one report tells of a run, however
    // many of its links fail.
    if (!m_services.crashReporter || context.reported) {
        return;
    }
    // Set before the report starts. Nobody waits for it, and another link may fail while it is
    // under way.
    context.reported = true;
    spawnGuarded(m_services.crashReporter->captureException(message, {}));
}
