// Large and broken input at the add-server screen, pasted the way a user pastes: the window keeps
// answering, the field never lays out more than it shows, and a list of bad links does not flood
// the disk with crash reports.

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include "base/async/spawn_guarded.h"
#include "base/text/base64.h"
#include "core/services/queued_crash_reporter.h"
#include "core/utils/share_link/input_limits.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/add_server/ui/screen_test_bed.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/event_loop_gap.h"
#include "view/components/raised_button.h"
#include "view/widgets/text_label.h"

namespace {

// The longest the window may go without answering; a frame is 16 ms, and a loaded test machine
// needs room (the more under AddressSanitizer, which makes the code some times slower).
#ifdef __SANITIZE_ADDRESS__
constexpr auto longestGap = 600ms;
#else
constexpr auto longestGap = 200ms;
#endif

// The screen with a real crash reporter that keeps its reports in a folder, each carrying a log as
// long as a day's run leaves.
struct LargeInputBed : ScreenTestBed {
    LargeInputBed() {
        reporter->addAttachment({QStringLiteral("messages.log"), QStringLiteral("event.attachment"),
                                 [] { return QByteArray(640 * 1024, 'l'); }});
        runTask(reporter->initialize({"production", ""}));
        importer = makeImporter(reporter);
        container.overrideWithValue(linkImporterProvider, importer);
        container.overrideWithValue(crashReporterProvider,
                                    std::shared_ptr<CrashReporter>(reporter));
        // No location service: no link waits for one.
        location.setDefaultReply(FakeHttpServer::Reply::text(500, {}));
        start({AddServerScreen::getRoute(container)});
        spawnGuarded(router->push(QStringLiteral("/add-server"), {}));
        processEvents();
    }
    AddServerUrlForm* form() const {
        return qobject_cast<AddServerScreen*>(router->currentPage())->urlForm();
    }
    LinkField* field() const { return form()->field(); }
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        field()->pasteButton()->click();
    }
    bool loading() { return container.read(addServerNotifier)->state().isLoading(); }
    // Presses Save and waits until the import has ended and its report is written.
    void save() {
        form()->saveButton()->click();
        ASSERT_TRUE(runUntil([&] { return !loading(); }, 60s));
        runFor(300ms);
    }

    QTemporaryDir reportFolder;
    std::shared_ptr<QueuedCrashReporter> reporter = std::make_shared<QueuedCrashReporter>(
        reportFolder.filePath(QStringLiteral("crash_reports")), db.clock);
};

std::string invalidLinks(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // A Trojan link without its security is refused by the parser.
        text += "trojan://password@10.1." + std::to_string(i / 250) + "." +
                std::to_string(i % 250) + ":443\n";
    }
    return text;
}

}  // namespace

TEST(LargeInput, FiveThousandInvalidLinksMakeOneReportAndTheWindowAnswers) {
    LargeInputBed bed;
    const EventLoopGap gap;
    bed.paste(QString::fromStdString(invalidLinks(5000)));
    bed.save();
    EXPECT_LT(gap.longest(), longestGap);
    EXPECT_EQ(bed.snackBar->lastText(), InterfaceLanguage::texts().yourVpnAddedFailure());
    EXPECT_LE(bed.reporter->queuedReports().size(), 1);
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns"), 0);
}

// Over the import's limit by one byte, on one line: refused before the field shows any of it,
// by the paste button and by the keyboard alike; what the field held stays.
TEST(LargeInput, PasteOverTheLimitIsRefusedAtOnce) {
    const QString tooLong(static_cast<qsizetype>(InputLimits::pastedTextBytes) + 1,
                          QLatin1Char('a'));
    // Two bytes a character: half as many characters are over the limit too.
    const QString tooLongWide(static_cast<qsizetype>(InputLimits::pastedTextBytes / 2) + 1,
                              QChar(0x00E9));
    for (const bool byKeyboard : {false, true}) {
        for (const QString* text : {&tooLong, &tooLongWide}) {
            SCOPED_TRACE(byKeyboard ? "keyboard" : "button");
            LargeInputBed bed;
            bed.field()->setText(QStringLiteral("vless://kept"));
            QGuiApplication::clipboard()->setText(*text);
            const EventLoopGap gap;
            if (byKeyboard) {
                bed.field()->editor()->selectAll();
                bed.field()->editor()->paste();
            } else {
                bed.field()->pasteButton()->click();
            }
            runFor(50ms);
            EXPECT_LT(gap.longest(), longestGap);
            EXPECT_EQ(bed.field()->text(), QStringLiteral("vless://kept"));
            EXPECT_EQ(bed.container.read(addServerNotifier)->state().url, "vless://kept");
            const auto* help = bed.field()->findChild<TextLabel*>(QStringLiteral("supportingText"));
            ASSERT_TRUE(help);
            EXPECT_EQ(help->text(), InterfaceLanguage::texts().pastedTextTooLong());
            // A paste that fits takes the message away again.
            QGuiApplication::clipboard()->setText(QStringLiteral("vless://new"));
            bed.field()->pasteButton()->click();
            EXPECT_EQ(bed.field()->text(), QStringLiteral("vless://new"));
            EXPECT_NE(help->text(), InterfaceLanguage::texts().pastedTextTooLong());
        }
    }
}

// A base64 blob of many links is one line without a place to break: the field shows its start,
// cut, and the import gets it whole, with the same rows as a list pasted line by line.
TEST(LargeInput, LongBlobIsShownCutAndImportedWhole) {
    std::string links;
    for (int i = 0; i < 3000; ++i) {
        links += vlessLink(i) + "\n";
    }
    const QString blob = QString::fromStdString(Base64::encode(links));
    ASSERT_GT(blob.size(), LinkField::shownLimits.maxUnbrokenUnits);

    LargeInputBed bed;
    bed.paste(blob);
    EXPECT_TRUE(bed.field()->isCut());
    EXPECT_TRUE(bed.field()->editor()->isReadOnly());
    EXPECT_LE(bed.field()->editor()->toPlainText().size(), LinkField::shownLimits.maxUnits + 1);
    EXPECT_EQ(bed.field()->text(), blob);
    EXPECT_EQ(bed.container.read(addServerNotifier)->state().url, blob.toStdString());
    // Cleared, the field takes typing again.
    bed.field()->clearButton()->click();
    EXPECT_FALSE(bed.field()->isCut());
    EXPECT_FALSE(bed.field()->editor()->isReadOnly());
    EXPECT_TRUE(bed.field()->text().isEmpty());

    bed.paste(blob);
    bed.save();
    EXPECT_EQ(bed.snackBar->lastText(), InterfaceLanguage::texts().yourVpnAddedSuccessfully());
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns"), 3000);
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(DISTINCT url) FROM vpns"), 3000);
    EXPECT_TRUE(bed.reporter->queuedReports().isEmpty());
}
