/*
 * Drives the smaller developer tools through their widgets: the telnet and link tester, the
 * websocket page, the link generator and the database viewer. The fixture replaces the network
 * calls with coroutines that record or echo their input, counts the errors reaching the guarded
 * zone and attaches the bed's messenger so that snack bars can be read back. Results that come
 * from a coroutine are awaited by running the event loop, while the generator, message and table
 * checks read the widgets right after the call.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "base/async/guarded_zone.h"
#include "core/navigation/navigation_keys.h"
#include "core/utils/share_link/own_link_codec.h"
#include "feature/developer/developer_test_bed.h"
#include "feature/developer/ui/database_viewer_page.h"
#include "feature/developer/ui/developer_result_row.h"
#include "feature/developer/ui/message_stream_widget.h"
#include "feature/developer/ui/skn_vpn_generator_page.h"
#include "feature/developer/ui/telnet_tester_page.h"
#include "feature/developer/ui/websocket_page.h"
#include "shared_channel/encoded_json.h"
#include "support/event_loop.h"

namespace {

class TesterPagesTest : public ::testing::Test {
protected:
    TesterPagesTest() {
        // The handler captures this, so the destructor must put the previous one back before the
        // fixture is gone.
        m_previous = GuardedZone::installHandler(
            [this](std::exception_ptr, const std::string&) { ++reported; });
        bed.container.read(scaffoldMessengerKeyProvider)->attach(*bed.messenger);
    }
    ~TesterPagesTest() override { GuardedZone::installHandler(m_previous); }

    std::unique_ptr<TelnetTesterPage> telnetPage() {
        TelnetTesterPage::Services services{
            .connectTime = [this](std::string host,
                                  std::int64_t port) -> QCoro::Task<std::int64_t> {
                connects.emplace_back(host, port);
                // A negative time means failure and zero is still a success. The port's sign picks
                // the case, so a test steers the outcome by what it types.
                co_return port < 0 ? -1 : connectTime;
            },
            .testLink = [](std::string link) -> QCoro::Task<std::string> {
                co_return "tested " + link;
            }};
        auto page = std::make_unique<TelnetTesterPage>(
            std::move(services), bed.container.read(scaffoldMessengerKeyProvider));
        page->show();
        return page;
    }
    const std::vector<QString>& snacks() const { return bed.messenger->shown; }

    DeveloperTestBed bed;
    std::vector<std::pair<std::string, std::int64_t>> connects;
    std::int64_t connectTime = 0;
    int reported = 0;

private:
    GuardedZone::Handler m_previous;
};

TEST_F(TesterPagesTest, TelnetNeedsHostAndAWholePort) {
    auto page = telnetPage();
    page->hostField()->setText(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(page->telnetButton(), Qt::LeftButton);
    processEvents();
    EXPECT_TRUE(connects.empty());
    EXPECT_EQ(page->resultRow()->result(), QString());

    // A port of -1 is a whole number and passes the parse, so it reaches the connector; the
    // failure comes from the time that returns.
    page->portField()->setText(QStringLiteral("-1"));
    QTest::mouseClick(page->telnetButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !page->resultRow()->result().isEmpty(); }));
    EXPECT_EQ(connects, (std::vector<std::pair<std::string, std::int64_t>>{{"127.0.0.1", -1}}));
    EXPECT_EQ(page->resultRow()->result(), QStringLiteral("telnet to 127.0.0.1:-1 failed"));

    // A connection made within the first millisecond is a success all the same.
    page->portField()->setText(QStringLiteral("8080"));
    QTest::mouseClick(page->telnetButton(), Qt::LeftButton);
    // The row already holds the failed text, so waiting for a non-empty result would end at once;
    // the new ending is awaited instead.
    ASSERT_TRUE(
        runUntil([&] { return page->resultRow()->result().endsWith(QStringLiteral("succeed")); }));
    EXPECT_EQ(page->resultRow()->result(), QStringLiteral("telnet to 127.0.0.1:8080 succeed"));

    page->portField()->setText(QStringLiteral("eighty"));
    QTest::mouseClick(page->telnetButton(), Qt::LeftButton);
    // Text that is no number ends in the guarded zone and a snack bar before the connector is
    // called: there are still two connects, and the row keeps its last result, which is what gets
    // copied below.
    ASSERT_TRUE(runUntil([&] { return !snacks().empty(); }));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(connects.size(), 2u);

    QTest::mouseClick(page->resultRow()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("telnet to 127.0.0.1:8080 succeed"));
    EXPECT_EQ(snacks().back(),
              QStringLiteral("Copied to your clipboard! - telnet to 127.0.0.1:8080 succeed"));
}

TEST_F(TesterPagesTest, ConnectToVpnShowsTheTestOfTheLink) {
    auto page = telnetPage();
    QTest::mouseClick(page->connectButton(), Qt::LeftButton);
    processEvents();
    EXPECT_EQ(page->resultRow()->result(), QString());
    page->linkField()->setText(QStringLiteral("vless://id@h:1"));
    QTest::mouseClick(page->connectButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return !page->resultRow()->result().isEmpty(); }));
    EXPECT_EQ(page->resultRow()->result(), QStringLiteral("tested vless://id@h:1"));
}

TEST_F(TesterPagesTest, NewestMessageIsRowZero) {
    std::vector<Json> sent;
    WebsocketPage page([&sent](const Json& map) { sent.push_back(map); });
    const auto message = [](const char* name) {
        return Message{MessageType::variable, EncodedJson::encode(Json{{"name", name}}), {}};
    };
    page.stream()->onMessage(message("first"));
    EXPECT_EQ(page.stream()->rows(), (QStringList{QStringLiteral(R"(0: {"name":"first"})")}));
    page.stream()->onMessage(message("second"));
    page.stream()->onMessage(Message{MessageType::statistic, std::nullopt, {}});
    // The number is the row's present place and not the order of arrival: "first" goes from 0 to 2
    // as two newer messages come in. A message without data gets a row of its own too.
    EXPECT_EQ(page.stream()->rows(), (QStringList{QStringLiteral("0: <no data>"),
                                                  QStringLiteral(R"(1: {"name":"second"})"),
                                                  QStringLiteral(R"(2: {"name":"first"})")}));
    QTest::mouseClick(page.sendButton(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Json{{"name", "test"}}));
}

TEST_F(TesterPagesTest, TheGeneratedLinkOpensToTheTypedText) {
    const auto codec = std::make_shared<OwnLinkCodec>("0123456789abcdef0123456789abcdef");
    // Page and test share one codec, so the link made by the page can be opened here with the same
    // key.
    SKNVpnGeneratorPage page(codec, bed.container.read(scaffoldMessengerKeyProvider));
    QTest::mouseClick(page.generateButton(), Qt::LeftButton);
    EXPECT_EQ(page.resultRow()->result(), QString());

    // The remark is not ASCII, so the round trip also shows that UTF-8 survives the way through
    // QString, the link and back.
    const std::string specification = R"({"protocol":"vless","address":"h","remark":"سرور"})";
    page.field()->setPlainText(QString::fromStdString(specification));
    QTest::mouseClick(page.generateButton(), Qt::LeftButton);
    const std::string link = page.resultRow()->result().toStdString();
    EXPECT_TRUE(OwnLinkCodec::isOwnLink(link)) << link;
    EXPECT_EQ(codec->open(link), specification);
    EXPECT_TRUE(page.field()->toPlainText().isEmpty());
}

TEST_F(TesterPagesTest, DatabaseViewerShowsTheChosenTable) {
    bed.addServer("mine", "me", false);
    // The empty deleter leaves the database with the bed, which owns it; a normal one would delete
    // it a second time.
    DatabaseViewerPage page(std::shared_ptr<Database>(&bed.database.db(), [](Database*) {}));
    EXPECT_EQ(page.tables()->count(), 7);
    page.tables()->setCurrentText(QStringLiteral("vpn_statuses"));
    ASSERT_EQ(page.rows()->rowCount(), 1);
    bool found = false;
    // Looks through the whole row so that the check does not depend on the column order.
    for (int c = 0; c < page.rows()->columnCount(); ++c) {
        found = found || page.rows()->item(0, c)->text() == QStringLiteral("mine");
    }
    EXPECT_TRUE(found);
}

}  // namespace
