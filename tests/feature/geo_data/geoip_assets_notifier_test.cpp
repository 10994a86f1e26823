/*
 * Runs the notifier's download of two list files against a fake HTTP server, a temporary folder
 * and a test database, then checks the files, the imported rows, the stored time and the
 * notifier's state. The fixture's constructor fills the folder and serves a working release for
 * both repositories. A test then changes one reply or the connectivity, builds a notifier with
 * make() and passes it to download(), which turns the final state into an error text or "ok". The
 * last test needs no fixture: it throws exceptions of several types and checks the text chosen for
 * them.
 */
#include "feature/geo_data/geoip_assets_notifier.h"

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/model/geo_data.pb.h"
#include "core/repository/dao/geo_dat_dao.h"
#include "core/repository/shared_preferences.h"
#include "core/repository/shared_preferences_repository.h"
#include "core/repository/test_database.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "feature/geo_data/geo_file_corrupt_error.h"
#include "feature/geo_data/no_internet_error.h"
#include "platform/fake/fake_connectivity.h"
#include "platform/fake/fake_data_protection.h"
#include "support/event_loop.h"
#include "support/fake_http_server.h"
#include "support/test_clock.h"

namespace {

using Reply = FakeHttpServer::Reply;

// A file that cannot be opened reads as an empty array, just like an empty file, so comparing it
// with a non-empty list fails the test instead of stopping it.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros return from this function alone, which is why it returns void; a caller
// carries on after a failure. The data is flushed when the QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// The releases these tests download: a few categories of many entries each, past the size check
// yet imported at once. The packaged lists' import has its test beside the repository's.
QByteArray releasedGeoip() {
    // Each range takes 10 bytes in the serialized list, so 3 categories of 100 ranges come to a
    // little over 3000 bytes, well past the 1024 that the size check lets through.
    xray::app::router::GeoIPList list;
    const char* const codes[] = {"DE", "IR", "PRIVATE"};
    for (int category = 0; category < 3; ++category) {
        auto* entry = list.add_entry();
        entry->set_country_code(codes[category]);
        for (int i = 0; i < 100; ++i) {
            auto* cidr = entry->add_cidr();
            const char address[4] = {10, static_cast<char>(category), static_cast<char>(i), 0};
            // The length must be given because the address holds zero bytes; built from the
            // pointer alone, the string would end at the first of them.
            cidr->set_ip(std::string(address, 4));
            cidr->set_prefix(24);
        }
    }
    return QByteArray::fromStdString(list.SerializeAsString());
}

// Two categories of 50 domains at about 20 bytes each make nearly 2000 bytes, so this list passes
// the size check too.
QByteArray releasedGeosite() {
    xray::app::router::GeoSiteList list;
    for (const char* code : {"CN", "IR"}) {
        auto* site = list.add_entry();
        site->set_country_code(code);
        for (int i = 0; i < 50; ++i) {
            auto* domain = site->add_domain();
            domain->set_type(xray::app::router::Domain::RootDomain);
            domain->set_value("site" + std::to_string(i) + ".example");
        }
    }
    return QByteArray::fromStdString(list.SerializeAsString());
}

// A geoip list of exactly `size` bytes: ranges of one short-coded category, the last bytes
// made up by the length of the code.
QByteArray geoipOfSize(int size) {
    // Tries sizes until one fits: a range adds 10 bytes and a character of the code adds 1, so the
    // 22 code lengths bridge the step from one range count to the next. For 1023 the first match
    // is 100 ranges (1000 bytes), an 18-character code (20 with its header) and 3 bytes around the
    // entry; 1024 needs one more character.
    for (int ranges = 1; ranges < size; ++ranges) {
        for (int code = 2; code < 24; ++code) {
            xray::app::router::GeoIPList list;
            auto* entry = list.add_entry();
            entry->set_country_code(std::string(static_cast<std::size_t>(code), 'X'));
            for (int i = 0; i < ranges; ++i) {
                auto* cidr = entry->add_cidr();
                // The index is spread over two bytes so that ranges stay distinct beyond 256: i =
                // 300 gives 10.1.44.1.
                const char address[4] = {10, static_cast<char>(i / 256), static_cast<char>(i % 256),
                                         1};
                cidr->set_ip(std::string(address, 4));
                cidr->set_prefix(32);
            }
            if (static_cast<int>(list.ByteSizeLong()) == size) {
                return QByteArray::fromStdString(list.SerializeAsString());
            }
        }
    }
    // No combination fits, as happens for a very small size. A caller that depends on the exact
    // size has to check the result.
    return {};
}

// Members are initialized in the order they are declared, and the later ones use the earlier: the
// preferences and the repository need the folder, and m_db needs the database. Keep that order
// when adding a member; destruction runs through it backwards.
class GeoipAssetsNotifierTest : public ::testing::Test {
protected:
    // Runs once all members exist, so the server can already give its URLs. The folder starts with
    // both lists in their bare form, without the checksum line that the served files carry.
    GeoipAssetsNotifierTest() {
        writeFile(target("geoip.dat"), m_geoip);
        writeFile(target("geosite.dat"), m_geosite);
        serve("geoip", "geoip.dat", m_server.url(QStringLiteral("/files/geoip.dat")));
        serve("domain-list-community", "dlc.dat", m_server.url(QStringLiteral("/files/dlc.dat")));
        m_server.setReply(QStringLiteral("/files/geoip.dat"),
                          Reply::text(200, m_geoip + checksum("geoip.dat")));
        m_server.setReply(QStringLiteral("/files/dlc.dat"),
                          Reply::text(200, m_geosite + checksum("dlc.dat")));
    }

    static QByteArray checksum(const char* name) {
        // The line that follows the list in a served file: 64 characters, two spaces, the name and
        // a newline, which is 76 bytes for geoip.dat and 74 for dlc.dat.
        return QByteArray(64, 'a') + "  " + name + "\n";
    }
    QString target(const char* name) const {
        return QDir(m_folder.path()).filePath(QLatin1String(name));
    }
    void serve(const char* repository, const char* asset, const QString& url) {
        // README.md comes first in the release, so the notifier has to find the asset by its name;
        // taking the first one would lead to the wrong address.
        const QByteArray release = QByteArray(R"({"assets":[{"name":"README.md",)") +
                                   R"("browser_download_url":"https://example.invalid/r"},)" +
                                   R"({"name":")" + asset + R"(","browser_download_url":")" +
                                   url.toUtf8() + R"("}]})";
        m_server.setReply(
            QStringLiteral("/repos/v2ray/%1/releases/latest").arg(QLatin1String(repository)),
            Reply::json(200, release));
    }
    // Each call gives a new notifier over the same preferences, repository and clock, so whatever
    // a second one knows was stored by the first. It holds the clock's address and a lambda over
    // the fixture, and so must not outlive the test.
    std::shared_ptr<GeoipAssetsNotifier> make() {
        return std::make_shared<GeoipAssetsNotifier>(GeoipAssetsNotifier::Dependencies{
            .preferences = m_preferences,
            .geoData = m_geoData,
            .connectivity = m_connectivity,
            .apiBase = m_server.baseUrl().toStdString(),
            .applicationSupportPath = [this] { return m_folder.path().toStdString(); },
            .clock = &m_clock,
        });
    }
    // The outcome is read from the notifier's state, where a failure leaves its text; no error
    // there counts as "ok".
    std::string download(GeoipAssetsNotifier& notifier) {
        runTask(notifier.downloadAssets(), 30s);
        return notifier.state().error.value_or("ok");
    }

    const QByteArray m_geoip = releasedGeoip();
    const QByteArray m_geosite = releasedGeosite();
    QTemporaryDir m_folder;
    TestDatabase m_database;
    // This shared_ptr has an empty owner: it points at the database inside m_database and deletes
    // nothing. It is valid only while m_database lives, which the order of the members guarantees.
    std::shared_ptr<Database> m_db{std::shared_ptr<void>(), &m_database.db()};
    std::shared_ptr<SharedPreferencesRepository> m_preferences =
        std::make_shared<SharedPreferencesRepository>(
            SharedPreferences::open(SharedPreferences::filePathIn(m_folder.path())),
            std::make_shared<FakeDataProtection>());
    // Given the same folder as the notifier, so that the import reads the files the download has
    // installed.
    std::shared_ptr<GeoDatRepository> m_geoData =
        std::make_shared<GeoDatRepository>(m_db, [this] { return m_folder.path().toStdString(); });
    std::shared_ptr<FakeConnectivity> m_connectivity = std::make_shared<FakeConnectivity>();
    TestClock m_clock;
    FakeHttpServer m_server;
};

TEST_F(GeoipAssetsNotifierTest, ASuccessInstallsBothCutFilesStoresTheTimeAndImports) {
    auto notifier = make();
    EXPECT_EQ(download(*notifier), "ok");
    EXPECT_FALSE(notifier->state().isDownloading);
    // Progress stays at 1 after a success, whereas a failure puts it back to 0.
    EXPECT_EQ(notifier->state().progress, 1);
    // The checksum line is gone from what the core reads.
    EXPECT_EQ(readFile(target("geoip.dat")), m_geoip);
    EXPECT_EQ(readFile(target("geosite.dat")), m_geosite);
    EXPECT_FALSE(m_database->geoDatDao().isEmpty());
    // No file whose name starts with ".geo" is left beside the installed ones. QDir::Hidden is
    // needed because names with a leading dot are hidden on Unix and would be missing from the
    // listing.
    EXPECT_EQ(
        QDir(m_folder.path()).entryList({QStringLiteral(".geo*")}, QDir::Hidden | QDir::Files),
        QStringList());
    const auto stored = notifier->state().lastDownloadTime;
    ASSERT_TRUE(stored);
    // A new notifier, as the next showing of the tile makes it, knows the time.
    EXPECT_EQ(make()->state().lastDownloadTime, stored);
}

TEST_F(GeoipAssetsNotifierTest, BadReleasesAndFilesInstallNothing) {
    const QByteArray before = readFile(target("geoip.dat"));
    // The cases share one fixture, and the end of the loop restores what a case changed. "refused"
    // has to stay last: it closes the server, and nothing opens it again.
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* error;
    } cases[] = {
        {"no assets",
         [&] {
             // The reply is valid JSON with status 200, so the failure comes from the asset
             // missing in the list, not from the request.
             m_server.setReply(QStringLiteral("/repos/v2ray/geoip/releases/latest"),
                               Reply::json(200, R"({"assets":[]})"));
         },
         "Download failed - please try again"},
        {"plain http asset",
         [&] { serve("geoip", "geoip.dat", QStringLiteral("http://downloads.example/geoip.dat")); },
         "Download failed - please try again"},
        {"1023 bytes",
         [&] {
             // A well-formed list one byte below the limit, so its size is the only thing wrong
             // with it.
             m_server.setReply(QStringLiteral("/files/geoip.dat"),
                               Reply::text(200, geoipOfSize(1023)));
         },
         "Downloaded files are corrupted"},
        {"an error page",
         [&] {
             // At 5013 bytes the page is long enough for the size check, so it has to be refused
             // for its content.
             m_server.setReply(QStringLiteral("/files/geoip.dat"),
                               Reply::text(200, "<html>" + QByteArray(5000, 'x') + "</html>"));
         },
         "Downloaded files are corrupted"},
        {"refused", [&] { m_server.close(); }, "Network connection failed"},
    };
    for (const auto& c : cases) {
        c.arrange();
        auto notifier = make();
        EXPECT_EQ(download(*notifier), c.error) << c.name;
        runFor(300ms);  // the other file's download may still be reporting
        // Read after the wait, so that a late report from the other download would show here if it
        // moved the progress again.
        EXPECT_EQ(notifier->state().progress, 0) << c.name;
        EXPECT_EQ(readFile(target("geoip.dat")), before) << c.name;
        // Neither the import nor the stored time may happen after a failure; a stored time would
        // make the tile show a download that installed nothing.
        EXPECT_TRUE(m_database->geoDatDao().isEmpty()) << c.name;
        EXPECT_FALSE(m_preferences->getLastGeoipDownloadTime()) << c.name;
        // Each case starts from the working release again.
        serve("geoip", "geoip.dat", m_server.url(QStringLiteral("/files/geoip.dat")));
        // serve() undoes the cases that changed the release, and this reply undoes those that
        // changed the file. The list comes without a checksum line here.
        m_server.setReply(QStringLiteral("/files/geoip.dat"), Reply::text(200, m_geoip));
    }
}

TEST_F(GeoipAssetsNotifierTest, AFileOf1024BytesPassesTheSizeCheck) {
    // The lower edge of the size check, one byte above the case refused in the previous test. This
    // list differs from the one already in the folder, so finding it there at the end proves that
    // it was installed.
    const QByteArray small = geoipOfSize(1024);
    ASSERT_EQ(small.size(), 1024);
    m_server.setReply(QStringLiteral("/files/geoip.dat"), Reply::text(200, small));
    auto notifier = make();
    EXPECT_EQ(download(*notifier), "ok");
    EXPECT_EQ(readFile(target("geoip.dat")), small);
}

TEST_F(GeoipAssetsNotifierTest, OfflineRequestsNothingAndASecondCallWhileOneRunsDoesNothing) {
    m_connectivity->setTypes({ConnectionType::None});
    auto notifier = make();
    EXPECT_EQ(download(*notifier), "No internet connection available");
    // The connectivity is looked at before the network is used: not even the release list was
    // requested.
    EXPECT_EQ(m_server.requestCount(), 0u);

    m_connectivity->setTypes({ConnectionType::Wifi});
    // The delay keeps the first download running while the second call is made. The notifier is
    // the one that just failed offline, so the last check also shows that a success clears the old
    // error.
    m_server.setReply(QStringLiteral("/files/geoip.dat"),
                      Reply::text(200, m_geoip).withDelay(300ms));
    // The task is kept without being waited for. The call has already set isDownloading by the
    // time it returns, and that is what the second call runs into.
    auto first = notifier->downloadAssets();
    ASSERT_TRUE(notifier->state().isDownloading);
    runTask(notifier->downloadAssets());
    runTask(std::move(first), 30s);
    EXPECT_EQ(m_server.requestsTo(QStringLiteral("/files/geoip.dat")).size(), 1u);
    EXPECT_EQ(notifier->state().error, std::nullopt);
}

}  // namespace

// The text follows the failure's type: another failure whose message happens to hold the words of
// the corrupt-file or offline ones is an ordinary failed download.
TEST(GeoipAssetsNotifierErrors, TheTypeOfTheFailureChoosesTheText) {
    const struct {
        const char* what;
        // A function rather than a stored exception, so that each case throws its own concrete
        // type.
        std::function<void()> fail;
        const char* text;
    } cases[] = {
        {"corrupt file", [] { throw GeoFileCorruptError("Downloaded geoip.dat is too small"); },
         "Downloaded files are corrupted"},
        {"offline", [] { throw NoInternetError("no route"); }, "No internet connection available"},
        {"time-out", [] { throw HttpError(HttpError::Kind::ReceiveTimeout, "slow"); },
         "Download timeout - please try again"},
        {"refused", [] { throw HttpError(HttpError::Kind::ConnectionError, "refused"); },
         "Network connection failed"},
        {"other text with corrupted", [] { throw FormatError("release list corrupted"); },
         "Download failed - please try again"},
        {"other text with too small", [] { throw StateError("buffer too small"); },
         "Download failed - please try again"},
        {"other text saying offline", [] { throw StateError("No internet connection available"); },
         "Download failed - please try again"},
    };
    for (const auto& c : cases) {
        try {
            c.fail();
            // Reached only when nothing was thrown; without it such a case would pass unnoticed.
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const std::exception& error) {
            // The exception is caught by reference, which keeps its real type. A copy as
            // std::exception would lose the type from which the text is chosen.
            EXPECT_EQ(GeoipAssetsNotifier::userFriendlyError(error), c.text) << c.what;
        }
    }
}
