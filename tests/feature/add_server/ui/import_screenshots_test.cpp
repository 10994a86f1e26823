// Pictures of the add-server screen (empty, with the field's error, after a successful Save) and
// of the subscription list, in English and Persian, under test-output/import/<platform>/: under
// Xvfb (the "xcb" folder) they are taken from the X server's window, as a user sees it.
// Besides saving them the test checks what they should show.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "base/async/spawn_guarded.h"
#include "core/repository/dao/subscription_dao.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/import_text.h"
#include "feature/add_server/server_form_type.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/camera_plugins.h"
#include "feature/add_server/ui/camera_qr_scan_source.h"
#include "feature/add_server/ui/camera_view.h"
#include "feature/add_server/ui/image_qr_scan_source.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/add_server/ui/qr_reader_screen.h"
#include "feature/add_server/ui/screen_test_bed.h"
#include "feature/server_forms/ui/form_text_field.h"
#include "feature/server_forms/ui/vpn_servers_screen.h"
#include "feature/subscription/ui/subscription_row.h"
#include "feature/subscription/ui/subscription_screen.h"
#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/latin_runs.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/proxy_core/child_process.h"
#include "support/test_paths.h"
#include "view/components/qr_code_view.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
#include "view/components/unsaved_changes_dialog.h"
#include "view/widgets/switch_button.h"
#include "view/widgets/text_label.h"

namespace {

QString outputDir() {
    const QString dir = testBuildPath(u"/test-output/import/") + QGuiApplication::platformName();
    QDir().mkpath(dir);
    return dir;
}

QImage picture(QWidget* window) {
    return windowPicture(window);
}

void save(QWidget* window, const QString& name) {
    const QImage image = picture(window);
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(outputDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Whether a pixel of about this colour shows in the rectangle (of the window's picture).
bool shows(const QImage& image, QRect area, QColor colour) {
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 24 &&
                std::abs(pixel.green() - colour.green()) < 24 &&
                std::abs(pixel.blue() - colour.blue()) < 24) {
                return true;
            }
        }
    }
    return false;
}

QRect areaOf(QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

AddServerScreen* openAddServer(ScreenTestBed& bed) {
    bed.window->setWindowTitle(QStringLiteral("skarnelio"));
    bed.start({AddServerScreen::getRoute(bed.container)});
    spawnGuarded(bed.router->push(QStringLiteral("/add-server")));
    processEvents();
    return qobject_cast<AddServerScreen*>(bed.router->currentPage());
}

// The add-server screen in its QR mode; none when it does not get there.
AddServerScreen* openQrMode(ScreenTestBed& bed) {
    AddServerScreen* screen = openAddServer(bed);
    if (!screen) {
        return nullptr;
    }
    screen->findChild<QPushButton*>(QStringLiteral("qrcode"))->click();
    processEvents();
    return screen->qrReader() ? screen : nullptr;
}

}  // namespace

TEST(ImportScreenshots, AddServerScreenInEnglishAndPersian) {
    for (const char* language : {"en", "fa"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        ScreenTestBed bed;
        AddServerScreen* screen = openAddServer(bed);
        ASSERT_TRUE(screen);
        const QString suffix = QStringLiteral("_") + QString::fromLatin1(language);
        save(bed.window.get(), QStringLiteral("add_server_empty") + suffix);
        const bool rtl = QString::fromLatin1(language) == QStringLiteral("fa");
        // The back button stands at the start of the reading direction.
        const QRect back = areaOf(screen->appBar()->backButton());
        EXPECT_EQ(back.center().x() > bed.window->width() / 2, rtl);

        screen->urlForm()->field()->setText(QStringLiteral("hello world"));
        screen->urlForm()->saveButton()->click();
        processEvents();
        const QImage withError = picture(bed.window.get());
        save(bed.window.get(), QStringLiteral("add_server_error") + suffix);
        EXPECT_EQ(screen->urlForm()->field()->error(),
                  isolateLatinRuns(InterfaceLanguage::format(),
                                   InterfaceLanguage::texts().vpnAddressUrlError()));
        // The error is written in the error colour under the field.
        EXPECT_TRUE(shows(withError, areaOf(screen->urlForm()->field()), QColor(0xE8, 0x38, 0x3B)));

        screen->urlForm()->field()->setText(QString::fromStdString(vlessLink(rtl ? 2 : 1)));
        screen->urlForm()->saveButton()->click();
        ASSERT_TRUE(runUntil([&] { return bed.router->location() == QStringLiteral("/"); }));
        save(bed.window.get(), QStringLiteral("add_server_success") + suffix);
        EXPECT_EQ(bed.snackBar->lastText(), importedMessage(1));
        EXPECT_TRUE(bed.snackBar->isShowing());
    }
    InterfaceLanguage::set("en");
}

// The back arrow over a filled form by hand, in English and in Arabic: the question whether to
// save the entries, in the language, over the form, which stays as typed beneath it.
TEST(ImportScreenshots, LeavingAFilledFormAsksInEnglishAndArabic) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        ScreenTestBed bed;
        AddServerScreen* screen = openAddServer(bed);
        ASSERT_TRUE(screen);
        bed.container.read(serverFormTypeTabProvider)->select(ServerFormType::manual);
        processEvents();
        VpnServersScreen* form = screen->manualForm();
        ASSERT_TRUE(form);
        form->notifier().setState({.protocol = VPNProtocol::vless});
        processEvents();
        auto* address = form->findChild<FormTextField*>(QStringLiteral("address"));
        ASSERT_TRUE(address);
        QTest::keyClicks(address->lineEdit(), QStringLiteral("vpn.example.org"));
        screen->appBar()->backButton()->click();
        processEvents();
        auto* question = bed.window->findChild<UnsavedChangesDialog*>();
        ASSERT_TRUE(question);
        const QImage shot = picture(bed.window.get());
        save(bed.window.get(),
             QStringLiteral("leaving_filled_form_") + QString::fromLatin1(language));
        const auto texts = lookupAppLocalizations(language);
        EXPECT_EQ(question->saveButton()->text(), texts->save());
        EXPECT_EQ(question->discardButton()->text(), texts->discardChanges());
        EXPECT_EQ(question->layoutDirection(),
                  std::string(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_TRUE(bed.window->rect().contains(areaOf(question)));
        EXPECT_EQ(address->lineEdit()->text(), QStringLiteral("vpn.example.org"));
        EXPECT_EQ(bed.router->location(), QStringLiteral("/add-server"));
        question->discardButton()->click();
        processEvents();
        EXPECT_EQ(bed.router->location(), QStringLiteral("/"));
    }
    InterfaceLanguage::set("en");
}

// An import that added some links and refused others says how many and why, under the message
// of success, in the reading direction of the language.
TEST(ImportScreenshots, RefusedLinksAreCountedInEnglishAndArabic) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        const AppLocalizations& texts = InterfaceLanguage::texts();
        const DisplayFormat& format = InterfaceLanguage::format();
        ScreenTestBed bed;
        AddServerScreen* screen = openAddServer(bed);
        ASSERT_TRUE(screen);
        const std::string oversized = "vless://" + std::string(70 * 1024, 'x') + "@10.0.9.1:443";
        screen->urlForm()->field()->setText(QString::fromStdString(
            vlessLink(1) + "\n" + oversized + "\ntrojan://p@10.0.0.9:443\n" + vlessLink(2)));
        screen->urlForm()->saveButton()->click();
        ASSERT_TRUE(runUntil([&] { return bed.router->location() == QStringLiteral("/"); }));
        save(bed.window.get(),
             QStringLiteral("add_server_refused_links_") + QString::fromLatin1(language));
        EXPECT_EQ(bed.snackBar->lastText(),
                  texts.yourVpnAddedSuccessfully() + QLatin1Char('\n') + texts.linksAdded() +
                      QLatin1Char(' ') + format.number(2) + QLatin1Char('\n') +
                      texts.linksNotAdded() + QLatin1Char(' ') + format.number(2) +
                      QStringLiteral(" (") + format.number(1) + QLatin1Char(' ') +
                      texts.linkTooLong() + QStringLiteral("; ") + format.number(1) +
                      QLatin1Char(' ') + texts.linkNotValid() + QLatin1Char(')'));
        EXPECT_TRUE(bed.snackBar->isShowing());
    }
    InterfaceLanguage::set("en");
}

// The QR mode of a machine without a camera: the camera view says so, the picture buttons stay
// and the label asks for a picture.
TEST(ImportScreenshots, QrModeWithoutCameraInEnglishPersianAndArabic) {
    if (!QMediaDevices::defaultVideoInput().isNull()) {
        GTEST_SKIP() << "this machine has a camera";
    }
    for (const char* language : {"en", "fa", "ar"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        ScreenTestBed bed;
        AddServerScreen* screen = openQrMode(bed);
        ASSERT_TRUE(screen);
        auto* view = screen->qrReader()->findChild<CameraView*>();
        ASSERT_TRUE(view);
        const QImage shot = picture(bed.window.get());
        save(bed.window.get(),
             QStringLiteral("qr_mode_no_camera_") + QString::fromLatin1(language));
        EXPECT_TRUE(view->failureLabel()->isVisible());
        EXPECT_EQ(view->failureLabel()->text(), InterfaceLanguage::texts().noCameraFound());
        EXPECT_EQ(screen->qrReader()->label()->text(),
                  InterfaceLanguage::texts().scanQRCodePicture());
        // The reason is written in the error colour inside the camera's box.
        EXPECT_TRUE(shows(shot, areaOf(view), QColor(0xE8, 0x38, 0x3B)));
        // The selected third button is filled with the accent, in either reading direction the
        // last of the three.
        const bool rtl = QString::fromLatin1(language) != QStringLiteral("en");
        auto* qr = screen->findChild<QPushButton*>(QStringLiteral("qrcode"));
        auto* url = screen->findChild<QPushButton*>(QStringLiteral("url"));
        EXPECT_EQ(areaOf(qr).center().x() < areaOf(url).center().x(), rtl);
        EXPECT_TRUE(shows(shot, areaOf(qr), QColor(0x5E, 0x67, 0xB0)));
    }
    InterfaceLanguage::set("en");
}

namespace {

constexpr auto withoutPluginsVariable = "SKARNELIO_TEST_WITHOUT_CAMERA_PLUGINS";

}  // namespace

// Run by the next test in a process whose GStreamer finds no plugin at all.
TEST(ImportScreenshots, DISABLED_QrModeInAProcessWithoutPlugins) {
    if (qEnvironmentVariableIsEmpty(withoutPluginsVariable)) {
        GTEST_SKIP() << "started by QrModeWithoutGStreamersPluginsSaysSoQuietly";
    }
    EXPECT_FALSE(CameraPlugins::installed());
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        ScreenTestBed bed;
        AddServerScreen* screen = openQrMode(bed);
        ASSERT_TRUE(screen);
        QRReaderScreen* reader = screen->qrReader();
        auto* camera = dynamic_cast<CameraQrScanSource*>(&reader->source());
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->failure(), CameraQrScanSource::Failure::pluginsMissing);
        const QString reason = isolateLatinRuns(InterfaceLanguage::format(),
                                                InterfaceLanguage::texts().cameraNeedsPlugins());
        EXPECT_EQ(reader->findChild<CameraView*>()->failureLabel()->text(), reason);
        EXPECT_EQ(reader->label()->text(), InterfaceLanguage::texts().scanQRCodePicture());
        save(bed.window.get(),
             QStringLiteral("qr_mode_no_plugins_") + QString::fromLatin1(language));
        // A picture is still read.
        reader->pictureSource().scanImage(
            QrCodeView(QString::fromStdString(vlessLink(1)), 300).grab().toImage());
        ASSERT_TRUE(runUntil([&] { return screen->qrReader() == nullptr; }));
        EXPECT_EQ(screen->urlForm()->field()->text(), QString::fromStdString(vlessLink(1)));
    }
    InterfaceLanguage::set("en");
}

// Without GStreamer's plugins the QR mode says what the camera needs, and GStreamer prints none
// of the assertion failures that a capture session made all the same gave.
TEST(ImportScreenshots, QrModeWithoutGStreamersPluginsSaysSoQuietly) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString empty = folder.filePath(QStringLiteral("plugins"));
    ASSERT_TRUE(QDir().mkpath(empty));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH",
                             "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_PATH"}) {
        environment.insert(QString::fromLatin1(name), empty);
    }
    // Its registry of no plugins stays in the test's folder, apart from the user's.
    environment.insert(QStringLiteral("GST_REGISTRY_1_0"),
                       folder.filePath(QStringLiteral("registry.bin")));
    environment.insert(QString::fromLatin1(withoutPluginsVariable), QStringLiteral("1"));
    ChildProcess child(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ImportScreenshots.DISABLED_QrModeInAProcessWithoutPlugins"),
         QStringLiteral("--gtest_also_run_disabled_tests")},
        {}, environment);
    EXPECT_EQ(child.waitForExit(120s), 0);
    const QByteArray output = child.output();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(output.contains("CRITICAL")) << output.toStdString();
}

// The QR mode's open-picture dialog is Qt's own: in Arabic and Chinese it speaks the language
// (right to left in Arabic), Qt's translations being loaded with the interface's. Its filter, our
// text, keeps its order as an isolated run in Arabic and still filters by its patterns, and its
// buttons show their texts whole.
TEST(ImportScreenshots, OpenPictureDialogInArabicAndChinese) {
    const QString patterns = QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif *.webp");
    for (const char* language : {"ar", "zh", "en"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        ScreenTestBed bed;
        AddServerScreen* screen = openQrMode(bed);
        ASSERT_TRUE(screen);
        auto* open = screen->qrReader()->findChild<QToolButton*>(QStringLiteral("openPicture"));
        ASSERT_TRUE(open);
        open->click();
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(runUntil([&] {
            dialog = bed.window->findChild<QFileDialog*>();
            return dialog && dialog->isVisible();
        }));
        save(dialog, QStringLiteral("open_picture_") + QString::fromLatin1(language));
        const bool rtl = QString::fromLatin1(language) == QStringLiteral("ar");
        const auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_TRUE(filters);
        ASSERT_EQ(filters->count(), 1);
        EXPECT_EQ(filters->itemText(0), rtl ? QChar(0x2068) + patterns + QChar(0x2069) : patterns);
        const auto* files = dialog->findChild<QFileSystemModel*>();
        ASSERT_TRUE(files);
        EXPECT_EQ(files->nameFilters(), patterns.split(QLatin1Char(' ')));
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Cancel));
        for (const QAbstractButton* button : buttons->buttons()) {
            // Only the text, with the theme's padding of 16 on either side of it.
            EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
            const int text =
                button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
            EXPECT_GE(button->width(), text + 32) << button->text().toStdString();
            EXPECT_TRUE(QRect(QPoint(0, 0), buttons->size())
                            .contains(QRect(button->pos(), button->size())));
        }
        if (std::string_view(language) != "en") {
            const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text();
            EXPECT_EQ(cancel, QCoreApplication::translate("QPlatformTheme", "Cancel"));
            EXPECT_NE(cancel, QStringLiteral("Cancel"));
            const auto* lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
            ASSERT_TRUE(lookIn);
            EXPECT_NE(lookIn->text(), QStringLiteral("Look in:"));
        }
        EXPECT_EQ(dialog->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        dialog->reject();
        processEvents();
    }
    InterfaceLanguage::set("en");
}

// The Url help in Arabic: each Latin example is a unit of its own, so that its "://" stays at its
// end in the right-to-left sentence; the placeholder in the field says the same. And in every
// language the help names only schemes the field takes.
TEST(ImportScreenshots, UrlHelpInArabicKeepsItsExamplesWhole) {
    const QString schemes[] = {QStringLiteral("vmess://"),     QStringLiteral("trojan://"),
                               QStringLiteral("ss://"),        QStringLiteral("vless://"),
                               QStringLiteral("skarnelio://"), QStringLiteral("https//:")};
    InterfaceLanguage::set("ar");
    {
        ScreenTestBed bed;
        AddServerScreen* screen = openAddServer(bed);
        ASSERT_TRUE(screen);
        save(bed.window.get(), QStringLiteral("add_server_empty_ar"));
        const QString placeholder = screen->urlForm()->field()->editor()->placeholderText();
        QString help;
        for (const auto* label : screen->urlForm()->field()->findChildren<TextLabel*>()) {
            if (label->text().contains(QStringLiteral("base64"))) {
                help = label->text();
            }
        }
        for (const QString& scheme : schemes) {
            const QString isolated = QChar(0x2066) + scheme + QChar(0x2069);
            EXPECT_TRUE(placeholder.contains(isolated)) << scheme.toStdString();
            EXPECT_TRUE(help.contains(isolated)) << scheme.toStdString();
        }
    }
    InterfaceLanguage::set("en");
    const QRegularExpression named(QStringLiteral("[a-z]+:?//:?"));
    for (const auto& code : AppLanguage::supportedCodes()) {
        const QString hint = lookupAppLocalizations(code)->vpnAddressUrlHint();
        int count = 0;
        for (const auto& match : named.globalMatch(hint)) {
            ++count;
            EXPECT_TRUE(ImportText::isAcceptable(match.captured().toStdString() + "x"))
                << code << ": " << match.captured().toStdString();
        }
        EXPECT_EQ(count, 6) << code;
    }
}

TEST(ImportScreenshots, SubscriptionScreenInEnglishAndPersian) {
    for (const char* language : {"en", "fa"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        ScreenTestBed bed;
        bed.db->subscriptionDao().upsert(
            Model::Subscription{.url = "https://lists.example/sub/weekly",
                                .createDate = DateTime::fromSecondsSinceEpoch(1),
                                .id = "weekly",
                                .remark = "Weekly list"});
        bed.db->subscriptionDao().upsert(
            Model::Subscription{.url = "https://lists.example/sub/daily",
                                .createDate = DateTime::fromSecondsSinceEpoch(2),
                                .id = "daily"});
        runTask(
            bed.importer->submit(vlessLinks(3), std::make_shared<ImportContext>(), std::nullopt));
        bed.start({SubscriptionScreen::getRoute(bed.container)});
        spawnGuarded(bed.router->push(QString::fromLatin1(SubscriptionScreen::location)));
        auto* screen = qobject_cast<SubscriptionScreen*>(bed.router->currentPage());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(runUntil([&] { return screen->rows().size() == 3; }));
        save(bed.window.get(), QStringLiteral("subscriptions_") + QString::fromLatin1(language));
        // The count in the digits of the language's numbers.
        const DisplayFormat& format = InterfaceLanguage::format();
        EXPECT_EQ(screen->appBar()->title(),
                  InterfaceLanguage::texts().subscriptionGroups() + QStringLiteral(" (") +
                      format.isolated(format.number(3)) + QLatin1Char(')'));
        EXPECT_EQ(screen->appBar()->title().contains(QStringLiteral("(3)")),
                  QString::fromLatin1(language) == QStringLiteral("en"));
        // Rows follow the reading direction: the switch of a downloaded list at the end.
        auto* weekly = screen->rows().front();
        ASSERT_TRUE(weekly->updateSwitch());
        const bool rtl = QString::fromLatin1(language) == QStringLiteral("fa");
        EXPECT_EQ(areaOf(weekly->updateSwitch()).center().x() < areaOf(weekly).center().x(), rtl);
    }
    InterfaceLanguage::set("en");
}
