/*
 * Fetches two release assets over HTTP, validates them in memory, writes them to temporary files,
 * renames those into place and hands the installed paths to the repository for import.
 * downloadAssets is the entry point: it marks the state as downloading, awaits run and turns an
 * exception into the state's error text. run starts two downloadFile coroutines that report
 * through setProgress into the one shared state. Coroutines may resume after the notifier is gone,
 * so downloadAssets and the progress callback check a life token before touching the state.
 */
#include "feature/geo_data/geoip_assets_notifier.h"

#include <chrono>
#include <filesystem>
#include <string_view>

#include <qcoro/qcorotask.h>
#include <QDir>
#include <QTemporaryFile>
#include <QUrl>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "base/logging/logger.h"
#include "core/model/geo_data.pb.h"
#include "core/network/http_client.h"
#include "core/network/secure_url.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/utils/connectivity.h"
#include "core/utils/utils.h"
#include "feature/geo_data/geo_dat_footer.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "feature/geo_data/geo_file_corrupt_error.h"
#include "feature/geo_data/geo_release_source.h"
#include "feature/geo_data/no_internet_error.h"

namespace {

using namespace std::chrono_literals;

const Logger& geoLog() {
    return Logger::get("GeoipAssetsNotifier");
}

constexpr std::string_view noInternet = "No internet connection available";

// The bytes before the checksum line, when they read as the file's kind of geo list.
QByteArray checkedContent(const QByteArray& data, const std::string& name) {
    // The limit applies to the raw download, footer included: 1023 bytes are rejected, 1024 go on
    // to the parse check.
    if (data.size() < GeoipAssetsNotifier::smallestFile) {
        throw GeoFileCorruptError("Downloaded " + name + " is too small (" +
                                  std::to_string(data.size()) + " bytes, minimum " +
                                  std::to_string(GeoipAssetsNotifier::smallestFile) + " bytes)");
    }
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    // Protobuf takes an int length. The 64 MiB cap on a download's body keeps the value far below
    // the int limit.
    const auto length = static_cast<int>(GeoDatFooter::contentLength(bytes));
    // The parsed message is a temporary and is dropped at once; only whether the bytes parse
    // matters here. A name other than geoip.dat is checked as a site list.
    const bool parsed =
        name == "geoip.dat"
            ? xray::app::router::GeoIPList().ParseFromArray(data.constData(), length)
            : xray::app::router::GeoSiteList().ParseFromArray(data.constData(), length);
    // Protobuf accepts zero bytes as an empty message, so a file with nothing before its footer
    // has to be refused by its length.
    if (!parsed || length == 0) {
        throw GeoFileCorruptError("Downloaded " + name + " is empty or corrupted");
    }
    return data.left(length);
}

}  // namespace

GeoipAssetsNotifier::GeoipAssetsNotifier(Dependencies dependencies)
    : StateNotifier({}), m_dependencies(std::move(dependencies)) {
    // A null clock means the system clock, so the provider can leave the field out while a caller
    // that needs a fixed time passes its own.
    if (m_dependencies.clock == nullptr) {
        m_dependencies.clock = &Clock::system();
    }
    GeoipAssetsState initial;
    // An unreadable stored time must not keep the notifier from being built; the state then starts
    // without a last download time.
    try {
        initial.lastDownloadTime = m_dependencies.preferences->getLastGeoipDownloadTime();
    } catch (const std::exception& error) {
        geoLog().log(LogLevel::Warning, "The last download time is unreadable: ", error);
    }
    setState(initial);
}

GeoipAssetsNotifier::~GeoipAssetsNotifier() = default;

// Picks the text by the exception's dynamic type, so errors must arrive here unsliced. HTTP kinds
// without a case of their own, and other FormatErrors such as a release without the wanted asset,
// end at the general text on the last line.
std::string GeoipAssetsNotifier::userFriendlyError(const std::exception& error) {
    if (dynamic_cast<const NoInternetError*>(&error) != nullptr) {
        return std::string(noInternet);
    }
    if (const auto* http = dynamic_cast<const HttpError*>(&error)) {
        switch (http->kind()) {
            case HttpError::Kind::ConnectionError:
                return "Network connection failed";
            case HttpError::Kind::ConnectionTimeout:
            case HttpError::Kind::ReceiveTimeout:
                return "Download timeout - please try again";
            default:
                break;
        }
    }
    if (dynamic_cast<const GeoFileCorruptError*>(&error) != nullptr) {
        return "Downloaded files are corrupted";
    }
    return "Download failed - please try again";
}

void GeoipAssetsNotifier::setProgress(double progress) {
    // The other file's download may still report after one of the two has failed.
    if (!state().isDownloading) {
        return;
    }
    // Changing a copy of the current state keeps its other fields, such as the last download time,
    // as they are.
    GeoipAssetsState next = state();
    next.progress = progress;
    setState(next);
}

QCoro::Task<void> GeoipAssetsNotifier::downloadAssets() {
    if (state().isDownloading) {
        co_return;
    }
    // The flag is set before the first co_await, so a second call made while this one is suspended
    // returns at the check above. A new attempt also clears the previous error.
    GeoipAssetsState starting = state();
    starting.isDownloading = true;
    starting.progress = 0;
    starting.error.reset();
    setState(starting);
    // Taken before suspending: afterwards the token is the only way to learn whether this object
    // still exists.
    const LifeToken::Watch alive = m_life.watch();
    std::optional<std::string> failure;
    try {
        QCoro::Task<void> running = run();
        co_await std::move(running);
    } catch (const std::exception& error) {
        geoLog().log(LogLevel::Severe, "Failed to download GeoIP assets: ", error);
        // The log gets the full error, the state only the short text.
        failure = userFriendlyError(error);
    }
    // With the notifier gone there is no state left to update, so the coroutine ends before
    // touching a member.
    if (alive.expired()) {
        co_return;
    }
    // Read afresh instead of reusing the starting copy, because run has set lastDownloadTime in
    // the meantime and the old copy would wipe it out.
    GeoipAssetsState done = state();
    done.isDownloading = false;
    done.progress = failure ? 0 : 1;
    done.error = failure;
    setState(done);
}

QCoro::Task<void> GeoipAssetsNotifier::run() {
    QCoro::Task<bool> online = Utils::isInternetOn(*m_dependencies.connectivity);
    if (!co_await std::move(online)) {
        throw NoInternetError(std::string(noInternet));
    }
    const QString folder = QString::fromStdString(m_dependencies.applicationSupportPath());
    // Both at once, each with its half of the progress.
    QCoro::Task<QByteArray> geoip =
        downloadFile(GeoReleaseSource::geoipReleasePath, "geoip.dat", 0, 0.5);
    // A QCoro task starts running when it is called, so both requests are under way before either
    // is awaited below.
    QCoro::Task<QByteArray> geosite =
        downloadFile(GeoReleaseSource::geositeReleasePath, "geosite.dat", 0.5, 1);
    // Both results are checked in memory before the folder is touched. If the first one throws,
    // the second is not waited for and may still be downloading.
    const QByteArray geoipData = checkedContent(co_await std::move(geoip), "geoip.dat");
    const QByteArray geositeData = checkedContent(co_await std::move(geosite), "geosite.dat");

    // Staged beside the targets under names of their own, then renamed into place together.
    QDir().mkpath(folder);
    // Staging in the target folder keeps each rename within one file system, where it replaces the
    // old file without copying. The X's become a unique suffix, and the files remove themselves if
    // an exception leaves this scope.
    QTemporaryFile geoipStage(folder + QStringLiteral("/.geoip.dat.XXXXXX"));
    QTemporaryFile geositeStage(folder + QStringLiteral("/.geosite.dat.XXXXXX"));
    for (auto& [stage, data] :
         {std::pair<QTemporaryFile*, const QByteArray*>{&geoipStage, &geoipData},
          {&geositeStage, &geositeData}}) {
        // A short write, as on a full disk, shows up as a count below the data's size; flush
        // brings out errors still held back by buffering. Both stages must succeed before the
        // first rename.
        if (!stage->open() || stage->write(*data) != data->size() || !stage->flush()) {
            throw StateError("the downloaded files could not be written to the data folder");
        }
        stage->close();
    }
    const std::filesystem::path target = folder.toStdString();
    std::filesystem::rename(geoipStage.fileName().toStdString(), target / "geoip.dat");
    // Switched off only after the rename, so that a rename that throws still leaves the stage to
    // be cleaned up.
    geoipStage.setAutoRemove(false);
    std::filesystem::rename(geositeStage.fileName().toStdString(), target / "geosite.dat");
    geositeStage.setAutoRemove(false);
    geoLog().info("Installed the downloaded geoip.dat and geosite.dat");

    // The time is stored once the files are in place and before the import, so it stays even when
    // the import fails.
    const DateTime now = DateTime::fromClock(m_dependencies.clock->now());
    m_dependencies.preferences->setLastGeoipDownloadTime(now);
    GeoipAssetsState next = state();
    next.lastDownloadTime = now;
    setState(next);
    QCoro::Task<void> import = m_dependencies.geoData->importFromGeoFiles(
        (target / "geoip.dat").string(), (target / "geosite.dat").string());
    co_await std::move(import);
    geoLog().info("GeoIP assets downloaded successfully");
}

// The strings are taken by value because a coroutine keeps its parameters in its frame; references
// could dangle after the first suspension.
QCoro::Task<QByteArray> GeoipAssetsNotifier::downloadFile(std::string releasePath,
                                                          std::string assetName, double from,
                                                          double to) {
    const std::string releaseUrl = m_dependencies.apiBase + releasePath;
    const LifeToken::Watch alive = m_life.watch();
    try {
        // The same limits serve the release query and the file itself; the progress callback is
        // added only for the file.
        HttpRequestOptions options;
        options.connectTimeout = 30s;
        options.receiveTimeout = 600s;
        options.maxBodyBytes = 64 * 1024 * 1024;
        const HttpClient client;
        QCoro::Task<HttpResponse> asking =
            client.get(QUrl(QString::fromStdString(releaseUrl)), options);
        const HttpResponse release = co_await std::move(asking);
        const Json object = StrictJson::parseObject(release.strictText());
        const Json& assets = StrictJson::requireArray(object, "assets");
        if (assets.empty()) {
            throw FormatError("No assets found in release");
        }
        // By name: the release's first asset need not be the data file. The domain list is
        // published as dlc.dat.
        std::optional<std::string> url;
        // The first match wins. Entries that are not objects or have no name are passed over, as
        // an empty optional equals no string.
        for (const Json& asset : assets) {
            const std::optional<std::string> name =
                asset.is_object() ? StrictJson::optionalString(asset, "name") : std::nullopt;
            if (name == assetName || (assetName == "geosite.dat" && name == "dlc.dat")) {
                url = StrictJson::requireString(asset, "browser_download_url");
                break;
            }
        }
        if (!url) {
            throw FormatError("No " + assetName + " asset found in release");
        }
        // Release assets are fetched over TLS; plain http only from this machine.
        if (!isHttpsOrLoopback(QUrl(QString::fromStdString(*url)))) {
            throw FormatError("Invalid download URL for " + assetName);
        }
        options.onProgress = [this, alive, from, to](std::int64_t received, std::int64_t total) {
            // The token is tested before the member call. Without a known total there is no
            // fraction to report. For the site list, 3 of 12 MB received gives 0.5 + 0.5 * 3 / 12
            // = 0.625.
            if (!alive.expired() && total > 0) {
                setProgress(from + (to - from) * static_cast<double>(received) /
                                       static_cast<double>(total));
            }
        };
        QCoro::Task<HttpResponse> fetching =
            client.get(QUrl(QString::fromStdString(*url)), options);
        const HttpResponse file = co_await std::move(fetching);
        geoLog().info("Successfully downloaded " + assetName);
        co_return file.body;
    } catch (const std::exception& error) {
        geoLog().log(LogLevel::Severe, "Failed to download " + assetName + ": ", error);
        // A bare throw keeps the exception's type, which userFriendlyError needs to choose its
        // text.
        throw;
    }
}
