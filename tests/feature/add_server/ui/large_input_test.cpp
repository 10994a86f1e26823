// Large and broken input at the add-server screen, pasted the way a user pastes: the window keeps
// answering, the field never lays out more than it shows, and a list of bad links does not flood
// the disk with crash reports. How long the window goes without a turn meanwhile is a figure of
// the machine; the import and paste benchmarks (benchmarks/import/) measure it.

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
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
#include "view/components/raised_button.h"
#include "view/widgets/text_label.h"

namespace {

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
    // Presses Save and waits until the import has ended and said so.
    void save() {
        form()->saveButton()->click();
        ASSERT_TRUE(runUntil([&] { return !loading() && !snackBar->lastText().isEmpty(); }, 60s));
    }
    // How many reports the import left in the queue. The reporter writes its reports one after
    // the other, so once a report of the test's own is written, so are the import's before it.
    qsizetype importReports() {
        runTask(reporter->captureException("the test's own report", {}), 60s);
        return reporter->queuedReports().size() - 1;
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
    bed.paste(QString::fromStdString(invalidLinks(5000)));
    // The window answers while the import runs: an event posted after Save is delivered before
    // the import ends.
    bool answeredWhileImporting = false;
    QTimer::singleShot(0, [&] { answeredWhileImporting = bed.loading(); });
    bed.save();
    EXPECT_TRUE(answeredWhileImporting);
    EXPECT_EQ(bed.snackBar->lastText(), InterfaceLanguage::texts().yourVpnAddedFailure());
    EXPECT_EQ(bed.importReports(), 1);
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
            if (byKeyboard) {
                bed.field()->editor()->selectAll();
                bed.field()->editor()->paste();
            } else {
                bed.field()->pasteButton()->click();
            }
            // Within the paste itself, before the event loop turns again.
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
    EXPECT_EQ(bed.snackBar->lastText(), importedMessage(3000));
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns"), 3000);
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(DISTINCT url) FROM vpns"), 3000);
    EXPECT_EQ(bed.importReports(), 0);
}
