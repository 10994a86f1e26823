// The add-server screen driven headless over the import test bed: Save's outcomes, the field's
// check, the QR hand-over and the start with a link.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "base/async/spawn_guarded.h"
#include "base/text/base64.h"
#include "core/app/vpn_connection_status_notifier.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/base64_shapes.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/server_form_type.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/image_qr_scan_source.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/add_server/ui/qr_reader_screen.h"
#include "feature/add_server/ui/screen_test_bed.h"
#include "feature/home/home_tab_notifier.h"
#include "feature/server_forms/ui/form_text_field.h"
#include "feature/server_forms/ui/vpn_servers_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/full_disk.h"
#include "view/components/qr_code_view.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/components/unsaved_changes_dialog.h"
#include "view/dialog/modal_barrier.h"
#include "view/widgets/text_label.h"

namespace {

// Each test builds one of these beds, which starts the app's router on a headless window and
// pushes the add-server page, so a test begins with the screen already open. Text then goes in
// through the Url form or through a drawn QR picture, Save is pressed, and the outcome is read
// from the snack bar, the router's location, the providers in the container and rows counted in
// the database. The page is looked up anew at each call, so the helpers that reach into it need
// the add-server page to be the current one. Beds share nothing through their own members, which
// is why tests that loop over cases build one per case.
struct AddServerBed : ScreenTestBed {
    explicit AddServerBed(const std::optional<QString>& databaseFolder = std::nullopt)
        : ScreenTestBed({800, 700}, databaseFolder) {
        start({AddServerScreen::getRoute(container)});
        open();
    }
    // A start link travels in extra as a QString; the empty default opens the screen without one.
    // The push is spawned rather than awaited, so events are processed here to have the page in
    // place when open returns.
    void open(std::any extra = {}) {
        spawnGuarded(router->push(QStringLiteral("/add-server"), std::move(extra)));
        processEvents();
    }
    // Null when the current page is another one, as after a successful import has closed the
    // screen. form() and type() go through this pointer without a check.
    AddServerScreen* screen() const {
        return qobject_cast<AddServerScreen*>(router->currentPage());
    }
    AddServerUrlForm* form() const { return screen()->urlForm(); }
    void type(const std::string& text) { form()->field()->setText(QString::fromStdString(text)); }
    // Presses Save and waits until the import has ended and said so.
    void save() {
        form()->saveButton()->click();
        // Both conditions are needed: the state is also not loading before an import starts, and
        // the text tells that the outcome was announced. Text left by an earlier message would
        // meet the second one, so call this on a bed whose snack bar has said nothing yet. A
        // failed ASSERT returns from save() alone, and the test goes on.
        ASSERT_TRUE(runUntil(
            [&] {
                return !container.read(addServerNotifier)->state().isLoading() &&
                       !snackBar->lastText().isEmpty();
            },
            10s));
        processEvents();
    }
    const AppLocalizations& texts() const { return InterfaceLanguage::texts(); }
};

}  // namespace

TEST(AddServerScreen, FailureShowsTheSnackBarOfItsKindAndTheRouteStays) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    struct Case {
        const char* name;
        // Runs on the case's own bed before anything is typed, so it can store servers or arrange
        // failures first.
        std::function<std::string(AddServerBed&)> prepare;  // gives the text typed
        QString message;
        // A server stored already is an ordinary outcome, no fault to report.
        bool reported = true;
    };
    const std::vector<Case> cases = {
        {"stored already",
         [](AddServerBed& bed) {
             // Stores the link through the importer, without the form, so that the one typed later
             // meets a row that is already there.
             runTask(bed.importer->submit(vlessLink(1), std::make_shared<ImportContext>(),
                                          std::nullopt));
             return vlessLink(1);
         },
         texts.yourVPNIsAlreadyAdded(), false},
        {"every link of a large paste stored already",
         [](AddServerBed& bed) {
             // Twenty-five links are enough for the batch write used above twenty. Unlike the
             // single link, the paste gets counts too: 0 added, 25 not added, all 25 for the same
             // reason.
             runTask(bed.importer->submit(vlessLinks(25), std::make_shared<ImportContext>(),
                                          std::nullopt));
             return vlessLinks(25);
         },
         texts.yourVPNIsAlreadyAdded() + QLatin1Char('\n') + texts.linksAdded() +
             QStringLiteral(" 0\n") + texts.linksNotAdded() + QStringLiteral(" 25 (25 ") +
             texts.linkAlreadyAdded() + QLatin1Char(')'),
         false},
        // A database error other than the unique-key clash is no duplicate, nor a bad link.
        {"write refused by the database",
         [](AddServerBed& bed) {
             // The count is of no interest; the query makes sure the table exists, since SQLite
             // refuses a trigger on a table that does not.
             bed.count("SELECT count(*) FROM vpns");
             // RAISE(ABORT) ends the insert with SQLite's constraint error, whose primary code is
             // the same as that of a unique-key clash. The two differ in the extended code, so
             // this case tells whether the import looks closely enough. The trigger is part of the
             // schema, so it also holds for the app's own connection.
             bed.db.openRaw()->execute(
                 "CREATE TRIGGER refuseServers BEFORE INSERT ON vpns"
                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
             return vlessLink(1);
         },
         texts.databaseWriteFailed()},
        {"time-out while not connected",
         [](AddServerBed& bed) {
             // The bed has not been told of a connection, so the message points to the internet
             // and the VPN instead of blaming the address.
             bed.network->failNextDirect(HttpError::Kind::ConnectionTimeout);
             return bed.listUrl("/list");
         },
         texts.checkYourInternetAndVpn()},
        {"time-out while connected, through the proxy too",
         [](AddServerBed& bed) {
             // With the status set to connected, a direct time-out is not the end, as the proxy
             // can still be tried. Failing that way as well leaves the address itself as what the
             // message names.
             bed.container.read(vpnConnectionStatusProvider)->update(true, "10808");
             bed.network->failNextDirect(HttpError::Kind::ConnectionTimeout);
             bed.network->failProxied = true;
             return bed.listUrl("/list");
         },
         texts.httpUrlUnreachable()},
        {"list not found", [](AddServerBed& bed) { return bed.listUrl("/missing"); },
         texts.httpUrlUnreachable()},
        {"prefix inside a line", [](AddServerBed&) { return std::string("see vless://x"); },
         texts.noValidUrlsFound()},
        {"bad link", [](AddServerBed&) { return std::string("trojan://p@10.0.0.1:443"); },
         texts.yourVpnAddedFailure()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bed for each case keeps the trigger, the arranged network failures and the stored
        // rows of one case out of the next.
        AddServerBed bed;
        bed.type(c.prepare(bed));
        bed.save();
        EXPECT_EQ(bed.snackBar->lastText(), c.message);
        EXPECT_EQ(bed.router->location(), QStringLiteral("/add-server"));
        // The button carries no text while its spinner shows, so text on it means that it is ready
        // to be pressed again.
        EXPECT_FALSE(bed.form()->saveButton()->text().isEmpty()) << "the spinner is gone";
        processEvents();
        // Reads as "no reports exactly when none is due": for a server stored already, reported is
        // false and the list must be empty; for the other cases it must hold something. Events are
        // processed just before, so that a report still queued is counted.
        EXPECT_EQ(bed.crashReporter->reports().empty(), !c.reported);
    }
}

TEST(AddServerScreen, AFullDiskSaysSoAndTheRouteStays) {
    FullDisk disk(8192);
    // Elsewhere the disk cannot be filled for real, and the test is skipped rather than passed.
    if (!disk.isTmpfs()) {
        GTEST_SKIP() << "only a real full disk makes the database report one";
    }
    AddServerBed bed(disk.path());
    // Opened, as it is from the start of a run on.
    ASSERT_EQ(bed.count("SELECT count(*) FROM vpns"), 0);
    // Filling comes after the database was opened and its table read. Done earlier, the lack of
    // space could hit the creation of the database instead of the write of the three links.
    disk.fill();
    bed.type(vlessLinks(3));
    bed.save();
    EXPECT_EQ(bed.snackBar->lastText(), bed.texts().noSpaceLeft());
    EXPECT_EQ(bed.router->location(), QStringLiteral("/add-server"));
    // None of the three links may remain, so a write cut short must not leave some of them behind.
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 0);
}

// An import with nothing refused says its count too.
TEST(AddServerScreen, SuccessSaysSoWithItsCountSelectsTheServersTabAndCloses) {
    AddServerBed bed;
    bed.type(vlessLink(1) + "\n" + vlessLink(2));
    // Ticked before Save, the box applies to the whole paste: both rows must have public = 1 at
    // the end.
    bed.form()->shareBox()->click();
    bed.save();
    // The wording is spelled out once here and then compared with importedMessage(2), so the tests
    // that use the helper alone rest on a checked text.
    EXPECT_EQ(bed.snackBar->lastText(),
              QStringLiteral("Your VPN added successfully\nLinks added: 2"));
    EXPECT_EQ(bed.snackBar->lastText(), importedMessage(2));
    EXPECT_EQ(bed.router->location(), QStringLiteral("/"));
    EXPECT_EQ(bed.container.read(homeTabProvider)->state(), HomeTab::servers);
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns WHERE public = 1"), 2);
}

TEST(AddServerScreen, ServersThisCoreCannotRunAreKeptAndCountedWithTheirReason) {
    AddServerBed bed;
    // Address and name both vary with n, so that the two links count as different servers and
    // neither is refused as a duplicate.
    const auto grpc = [](int n) {
        return "vless://7f3c1c5e-1d2b-4c3a-9e8f-0a1b2c3d4e5f@10.0.9." + std::to_string(n) +
               ":443?encryption=none&security=tls&type=grpc&serviceName=s#grpc-" +
               std::to_string(n);
    };
    bed.type(vlessLink(1) + "\n" + grpc(1) + "\n" + grpc(2));
    bed.save();
    // The servers that cannot run are part of the total: one plain link and two gRPC links give 3
    // added, 2 of them listed with the reason.
    EXPECT_EQ(bed.snackBar->lastText(),
              bed.texts().yourVpnAddedSuccessfully() + QStringLiteral("\n") +
                  bed.texts().addedServersCoreCannotRun() +
                  QStringLiteral(" 2 (This core does not support the gRPC transport)\n") +
                  bed.texts().linksAdded() + QStringLiteral(" 3"));
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns"), 3);
}

// A list keeps its good links beside those it refuses, and the message counts the refused ones
// by why.
TEST(AddServerScreen, RefusedLinksAreCountedWithTheirReasonAndTheOthersStored) {
    // Apart from the long name the link is complete, so its length is what gets it refused. The
    // 71,680 letters of the name alone exceed 64 KiB, and base64 makes the whole a third longer.
    const std::string json = R"({"v":"2","ps":")" + std::string(70 * 1024, 'r') +
                             R"(","add":"10.0.8.1","port":"443","id":"7f3c1c5e-1d2b-4c3a-)"
                             R"(9e8f-0a1b2c3d4e5f","aid":"0","net":"tcp","type":"none"})";
    const std::string oversized = "vmess://" + Base64::encode(json);
    ASSERT_GT(oversized.size(), 64u * 1024);
    struct Case {
        const char* name;
        std::string text;
        // Rows this paste adds, without the one stored before it.
        std::int64_t stored;
        // The end of the message: the number refused, then each reason with its own count.
        QString why;
    };
    const AppLocalizations& texts = InterfaceLanguage::texts();
    // In the second case five links go in: the first is stored already, one is too long, one is
    // not valid, and links 2 and 3 are new, hence 2 stored and 3 refused. In the large paste 25 +
    // 2 links go in, and one of the 25 is stored already, which leaves 24 and again 3.
    const std::vector<Case> cases = {
        {"an oversized VMess link beside a valid one", oversized + "\n" + vlessLink(2), 1,
         QStringLiteral("1 (1 ") + texts.linkTooLong() + QLatin1Char(')')},
        {"one refused for each reason",
         vlessLink(1) + "\n" + oversized + "\ntrojan://p@10.0.0.9:443\n" + vlessLink(2) + "\n" +
             vlessLink(3),
         2,
         QStringLiteral("3 (1 ") + texts.linkTooLong() + QStringLiteral("; 1 ") +
             texts.linkNotValid() + QStringLiteral("; 1 ") + texts.linkAlreadyAdded() +
             QLatin1Char(')')},
        // Over twenty links are written in one batch: the same counts.
        {"one refused for each reason in a large paste",
         vlessLinks(25) + "\n" + oversized + "\ntrojan://p@10.0.0.9:443", 24,
         QStringLiteral("3 (1 ") + texts.linkTooLong() + QStringLiteral("; 1 ") +
             texts.linkNotValid() + QStringLiteral("; 1 ") + texts.linkAlreadyAdded() +
             QLatin1Char(')')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddServerBed bed;
        // Puts link 1 in place before the paste. The first text does not contain it, so that case
        // has no duplicate to count.
        runTask(
            bed.importer->submit(vlessLink(1), std::make_shared<ImportContext>(), std::nullopt));
        bed.type(c.text);
        bed.save();
        EXPECT_EQ(bed.snackBar->lastText(), texts.yourVpnAddedSuccessfully() + QLatin1Char('\n') +
                                                texts.linksAdded() + QLatin1Char(' ') +
                                                QString::number(c.stored) + QLatin1Char('\n') +
                                                texts.linksNotAdded() + QLatin1Char(' ') + c.why);
        EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 1 + c.stored);
        EXPECT_EQ(bed.count("SELECT count(*) FROM vpns WHERE ip = '10.0.0.3'"), 1)
            << "the valid link is stored";
        // The stored server stays as it was, and a link stored already is no crash report.
        EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns WHERE url = '" + vlessLink(1) +
                                             "' AND subscription IS NULL"),
                  1);
        processEvents();
        // Reports about the other refused links are allowed, so the list is not required to be
        // empty; what is ruled out is one about a duplicate.
        for (const auto& report : bed.crashReporter->reports()) {
            EXPECT_EQ(report.error.find("UNIQUE"), std::string::npos) << report.error;
            EXPECT_EQ(report.error.find("stored already"), std::string::npos) << report.error;
        }
    }
}

TEST(AddServerScreen, DoubleSaveStartsOneImport) {
    AddServerBed bed;
    // The slow reply keeps the first import busy while the second click arrives; an instant one
    // could let it finish too early to prove anything.
    bed.location.setDefaultReply(
        FakeHttpServer::Reply::json(200, R"({"ip":"x","country_code":"NL"})").withDelay(50ms));
    bed.type(vlessLink(1));
    bed.form()->saveButton()->click();
    bed.form()->saveButton()->click();
    // Waits for the screen to close instead of calling save(), which would press the button a
    // further time.
    ASSERT_TRUE(runUntil([&] { return bed.router->location() == QStringLiteral("/"); }));
    std::size_t probes = 0;
    for (const auto& request : bed.location.requests()) {
        // Adds 1 for each request that asks about 1.1.1.1. The row count below could not show a
        // second import by itself, since its link would be refused as stored already; a second
        // probe would show it.
        probes += request.queryValue(QStringLiteral("ip")) == QStringLiteral("1.1.1.1");
    }
    EXPECT_EQ(probes, 1u);
    EXPECT_EQ(selectInt(bed.db.db(), "SELECT count(*) FROM vpns"), 1);
}

TEST(AddServerScreen, TextWithoutLinkShowsTheFieldErrorAndImportsNothing) {
    AddServerBed bed;
    bed.type("hello world");
    // Clicked directly, because save() waits for a snack bar and a refusal by the field shows
    // none.
    bed.form()->saveButton()->click();
    processEvents();
    EXPECT_EQ(bed.form()->field()->error(),
              QStringLiteral("Your url should contain  vmess://, trojan://, ss://, vless://, "
                             "skarnelio:// or https//:"));
    // No location lookup went out, so the text was stopped at the field before any import work.
    EXPECT_EQ(bed.location.requestCount(), 0u);
    EXPECT_EQ(bed.router->location(), QStringLiteral("/add-server"));
}

// Save on a field that is empty, or white space only, says so under the field and runs nothing:
// no import starts, no snack bar, no crash report.
TEST(AddServerScreen, EmptyFieldSaysSoAndRunsNothing) {
    for (const char* text : {"", " \r\n\t\n"}) {
        // Prints the white space in escaped form, so a failure shows which text it was.
        SCOPED_TRACE(testing::PrintToString(text));
        AddServerBed bed;
        bool loaded = false;
        // Remembers whether loading was seen at any moment, since a short import could be over by
        // the time the state is read. Being declared after loaded, watch is destroyed before it,
        // so the listener does not outlive the variable it writes to.
        const auto watch = bed.container.read(addServerNotifier)->listen([&](const auto& state) {
            loaded = loaded || state.isLoading();
        });
        bed.type(text);
        // An import would mark itself loading before Save's click returns.
        bed.form()->saveButton()->click();
        processEvents();
        EXPECT_EQ(bed.form()->field()->error(), bed.texts().pleaseEnterUrl());
        EXPECT_FALSE(loaded) << "an import ran";
        EXPECT_TRUE(bed.snackBar->lastText().isEmpty());
        EXPECT_TRUE(bed.crashReporter->reports().empty());
        EXPECT_EQ(bed.router->location(), QStringLiteral("/add-server"));
    }
}

// A list pasted as base64 in any shape that tools write passes the field and is stored.
TEST(AddServerScreen, EveryBase64ShapeOfAListIsTakenFromTheField) {
    for (const auto& shape : base64Shapes(base64ShapesList())) {
        SCOPED_TRACE(shape.name);
        AddServerBed bed;
        bed.type(shape.text);
        bed.save();
        // Three links make up the list, and each shape has to give back all of them, not just a
        // first line.
        EXPECT_EQ(bed.snackBar->lastText(), importedMessage(3));
        EXPECT_EQ(bed.router->location(), QStringLiteral("/"));
        EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 3);
    }
}

// A field's error speaks of the text it was given for: typing ends it, and so does a link that a
// scanned QR code puts into the field, which Save then stores.
TEST(AddServerScreen, AFieldErrorGoesWhenTheTextChangesAlsoByAScan) {
    AddServerBed bed;
    LinkField* field = bed.form()->field();
    auto* supporting = field->findChild<TextLabel*>(QStringLiteral("supportingText"));
    // Brings the field into its error state and checks the three places that show it: the field's
    // own error, the line under it and the editor's property. Called again before the second half,
    // because typing has cleared the first error.
    const auto refuse = [&] {
        bed.type("hello world");
        bed.form()->saveButton()->click();
        processEvents();
        ASSERT_FALSE(field->error().isEmpty());
        ASSERT_EQ(supporting->text(), field->error());
        ASSERT_TRUE(field->editor()->property("error").toBool());
    };
    const auto errorGone = [&] {
        EXPECT_TRUE(field->error().isEmpty());
        // The line under the field need not be empty without an error, so it is only required to
        // differ from the error text.
        EXPECT_NE(supporting->text(), bed.texts().vpnAddressUrlError());
        EXPECT_FALSE(field->editor()->property("error").toBool());
    };
    refuse();
    // A real key press in the editor, to cover typing by a user and not just text set from code.
    QTest::keyClick(field->editor(), Qt::Key_X);
    errorGone();

    refuse();
    const QString link = QString::fromStdString(vlessLink(4));
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("link.png"));
    // Draws the link as a QR code and saves it as a picture, so the scan below decodes a real
    // image. The folder and the picture are deleted when the test ends.
    ASSERT_TRUE(QrCodeView(link, 400).grab().save(picture));
    bed.container.read(serverFormTypeTabProvider)->select(ServerFormType::qrcode);
    ASSERT_TRUE(bed.screen()->qrReader());
    bed.screen()->qrReader()->pictureSource().scanFile(picture);
    processEvents();
    ASSERT_EQ(bed.screen()->currentMode(), bed.form());
    // The field pointer dates from before the switch to the QR mode, so the Url form has to live
    // on while another mode is shown.
    EXPECT_EQ(field->text(), link);
    errorGone();
    bed.form()->saveButton()->click();
    // Waits for the import's own message: the scan has already written to the snack bar, so
    // save(), which accepts any text, would not tell the two apart.
    EXPECT_TRUE(runUntil([&] { return bed.snackBar->lastText() == importedMessage(1); }, 10s));
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 1);
}

TEST(AddServerScreen, QrPictureOfALinkLandsInTheFieldInUrlMode) {
    AddServerBed bed;
    const QString link = QString::fromStdString(
        "vmess://" + Base64::encode(R"({"v":"2","ps":"qr","add":"10.3.0.1","port":"443",)"
                                    R"("id":"7f3c1c5e-1d2b-4c3a-9e8f-0a1b2c3d4e5f","net":"tcp"})"));
    QTemporaryDir folder;
    const QString withLink = folder.filePath(QStringLiteral("link.png"));
    const QString withoutLink = folder.filePath(QStringLiteral("text.png"));
    ASSERT_TRUE(QrCodeView(link, 400).grab().save(withLink));
    ASSERT_TRUE(QrCodeView(QStringLiteral("just words"), 400).grab().save(withoutLink));

    auto tab = bed.container.read(serverFormTypeTabProvider);
    tab->select(ServerFormType::qrcode);
    QRReaderScreen* reader = bed.screen()->qrReader();
    ASSERT_TRUE(reader);
    // Belongs to the reader, which is gone once a link has been found; neither pointer may be used
    // after that.
    ImageQrScanSource* source = &reader->pictureSource();

    // The picture without a link has to come first, as the one with a link ends the QR mode. A
    // code that was read but holds no link changes the label and leaves the source running for
    // another try.
    source->scanFile(withoutLink);
    EXPECT_EQ(reader->label()->text(), bed.texts().yourVpnAddedFailure());
    EXPECT_TRUE(source->isRunning());
    EXPECT_EQ(tab->state(), ServerFormType::qrcode);

    source->scanFile(withLink);
    processEvents();
    EXPECT_EQ(tab->state(), ServerFormType::url);
    EXPECT_EQ(bed.screen()->currentMode(), bed.form());
    EXPECT_FALSE(bed.screen()->qrReader());
    EXPECT_EQ(bed.form()->field()->text(), link);
    // The link must reach the notifier's state as well as the visible field.
    EXPECT_EQ(bed.container.read(addServerNotifier)->state().url, link.toStdString());
    EXPECT_EQ(bed.snackBar->lastText(), bed.texts().qrCodeScannedSuccessfully());
}

// The Manual mode shows the form by hand; a start link brings the Url form back.
TEST(AddServerScreen, StartLinkShowsTheUrlFormEvenAfterManual) {
    AddServerBed bed;
    // The bed has opened the screen without a link, so it is closed and opened again to go through
    // a second visit in Manual mode.
    bed.router->pop();
    processEvents();
    bed.open();
    // The mode is held by a provider in the container and not by the page, so the visit with the
    // link has to set it to Url itself.
    bed.container.read(serverFormTypeTabProvider)->select(ServerFormType::manual);
    EXPECT_TRUE(qobject_cast<VpnServersScreen*>(bed.screen()->currentMode()));
    bed.router->pop();
    processEvents();
    bed.open(QString::fromStdString(vlessLink(7)));
    processEvents();
    EXPECT_EQ(bed.container.read(serverFormTypeTabProvider)->state(), ServerFormType::url);
    EXPECT_EQ(bed.form()->field()->text(), QString::fromStdString(vlessLink(7)));
    EXPECT_EQ(bed.container.read(addServerNotifier)->state().url, vlessLink(7));
}

// The back arrow leaves at once while the form by hand holds nothing entered (fresh, or a stored
// server as it was loaded). Once something is entered it asks first: dismissed, the screen stays;
// Discard leaves and stores nothing; Save saves as the form's button does, here refused at the
// empty port, and the screen stays with the form shown.
TEST(AddServerScreen, TheBackArrowAsksAboutEntriesOfTheFormByHand) {
    AddServerBed bed;
    const auto tab = bed.container.read(serverFormTypeTabProvider);
    const auto back = [&bed] {
        bed.screen()->appBar()->backButton()->click();
        processEvents();
    };
    // Gives null while no question is open, which is how the tests below tell that the arrow left
    // without asking.
    const auto question = [&bed] { return bed.window->findChild<UnsavedChangesDialog*>(); };
    // Depth 1 means that just the home page is left, so the screen is pushed again; otherwise the
    // open one is used, as on the first call. The form returned belongs to that screen, so take it
    // anew after each leave.
    const auto reopen = [&] {
        if (bed.router->depth() == 1) {
            bed.open();
        }
        tab->select(ServerFormType::manual);
        processEvents();
        return bed.screen()->manualForm();
    };
    // Enters an address by key presses and leaves the port empty, which counts as an entry and
    // also makes a later Save fail. The protocol is set first and events processed, so that its
    // fields exist when the address is looked up.
    const auto fill = [&](VpnServersScreen* form) {
        form->notifier().setState({.protocol = VPNProtocol::vmess});
        processEvents();
        auto* address = form->findChild<FormTextField*>(QStringLiteral("address"));
        ASSERT_NE(address, nullptr);
        QTest::keyClicks(address->lineEdit(), QStringLiteral("198.51.100.20"));
        processEvents();
    };

    VpnServersScreen* form = reopen();
    back();
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(bed.router->location(), QStringLiteral("/")) << "nothing entered";
    form = reopen();
    // Loads a stored server by state alone; values that came this way are not entries of the user,
    // so the arrow must not ask.
    form->notifier().setState(
        {.id = "7",
         .vpnSpecification = SpecificationMap{{"protocol", "ssh"}, {"address", "s.example"}}});
    processEvents();
    back();
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(bed.router->location(), QStringLiteral("/")) << "a stored server as loaded";

    form = reopen();
    fill(form);
    // Leaves from the Url mode with the entries hidden in the other form. They still have to be
    // asked about, and the screen goes back to that form so the user sees what is at stake.
    tab->select(ServerFormType::url);
    back();
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(bed.screen()->currentMode(), form) << "the form the question is about";
    ModalBarrier::of(question())->dismiss();
    processEvents();
    EXPECT_EQ(bed.router->location(), QStringLiteral("/add-server"));
    // Asking a second time shows that dismissing the question kept the entries.
    back();
    ASSERT_NE(question(), nullptr);
    question()->discardButton()->click();
    processEvents();
    EXPECT_EQ(bed.router->location(), QStringLiteral("/"));
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 0);

    form = reopen();
    fill(form);
    back();
    ASSERT_NE(question(), nullptr);
    question()->saveButton()->click();
    // Save in the dialog may answer later than the click, so the test waits for the refusal's
    // message before it checks that the screen and the form stayed.
    ASSERT_TRUE(
        runUntil([&] { return bed.snackBar->lastText() == bed.texts().formFieldsRefused(); }));
    EXPECT_EQ(bed.router->location(), QStringLiteral("/add-server"));
    EXPECT_EQ(bed.screen()->currentMode(), form);
    EXPECT_EQ(bed.count("SELECT count(*) FROM vpns"), 0);
}
