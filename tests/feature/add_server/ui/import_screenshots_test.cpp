// Pictures of the add-server screen (empty, with the field's error, after a successful Save) and
// of the subscription list, in English and Persian, under test-output/import/<platform>/: under
// xvfb-run (the "xcb" folder) they are taken from the X server's window, as a user sees it.
// Besides saving them the test checks what they should show.

#include <gtest/gtest.h>
#include <QDir>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QPushButton>
#include <QScreen>

#include "base/async/spawn_guarded.h"
#include "core/repository/dao/subscription_dao.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/ui/add_server_screen.h"
#include "feature/add_server/ui/add_server_url_form.h"
#include "feature/add_server/ui/camera_view.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/add_server/ui/qr_reader_screen.h"
#include "feature/add_server/ui/screen_test_bed.h"
#include "feature/subscription/ui/subscription_row.h"
#include "feature/subscription/ui/subscription_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/test_paths.h"
#include "view/components/raised_button.h"
#include "view/components/screen_app_bar.h"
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
                  InterfaceLanguage::texts().vpnAddressUrlError());
        // The error is written in the error colour under the field.
        EXPECT_TRUE(shows(withError, areaOf(screen->urlForm()->field()), QColor(0xE8, 0x38, 0x3B)));

        screen->urlForm()->field()->setText(QString::fromStdString(vlessLink(rtl ? 2 : 1)));
        screen->urlForm()->saveButton()->click();
        ASSERT_TRUE(runUntil([&] { return bed.router->location() == QStringLiteral("/"); }));
        save(bed.window.get(), QStringLiteral("add_server_success") + suffix);
        EXPECT_EQ(bed.snackBar->lastText(), InterfaceLanguage::texts().yourVpnAddedSuccessfully());
        EXPECT_TRUE(bed.snackBar->isShowing());
    }
    InterfaceLanguage::set("en");
}

// The QR mode of a machine without a camera: the camera view says so, the picture buttons stay.
TEST(ImportScreenshots, QrModeWithoutCameraInEnglishAndPersian) {
    if (!QMediaDevices::defaultVideoInput().isNull()) {
        GTEST_SKIP() << "this machine has a camera";
    }
    for (const char* language : {"en", "fa"}) {
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        ScreenTestBed bed;
        AddServerScreen* screen = openAddServer(bed);
        ASSERT_TRUE(screen);
        screen->findChild<QPushButton*>(QStringLiteral("qrcode"))->click();
        processEvents();
        ASSERT_TRUE(screen->qrReader());
        auto* view = screen->qrReader()->findChild<CameraView*>();
        ASSERT_TRUE(view);
        const QImage shot = picture(bed.window.get());
        save(bed.window.get(),
             QStringLiteral("qr_mode_no_camera_") + QString::fromLatin1(language));
        EXPECT_TRUE(view->failureLabel()->isVisible());
        EXPECT_EQ(view->failureLabel()->text(), InterfaceLanguage::texts().noCameraFound());
        // The reason is written in the error colour inside the camera's box.
        EXPECT_TRUE(shows(shot, areaOf(view), QColor(0xE8, 0x38, 0x3B)));
        // The selected third button is filled with the accent, in either reading direction the
        // last of the three.
        const bool rtl = QString::fromLatin1(language) == QStringLiteral("fa");
        auto* qr = screen->findChild<QPushButton*>(QStringLiteral("qrcode"));
        auto* url = screen->findChild<QPushButton*>(QStringLiteral("url"));
        EXPECT_EQ(areaOf(qr).center().x() < areaOf(url).center().x(), rtl);
        EXPECT_TRUE(shows(shot, areaOf(qr), QColor(0x5E, 0x67, 0xB0)));
    }
    InterfaceLanguage::set("en");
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
        EXPECT_EQ(screen->appBar()->title(),
                  InterfaceLanguage::texts().subscriptionGroups() + QStringLiteral(" (3)"));
        // Rows follow the reading direction: the switch of a downloaded list at the end.
        auto* weekly = screen->rows().front();
        ASSERT_TRUE(weekly->updateSwitch());
        const bool rtl = QString::fromLatin1(language) == QStringLiteral("fa");
        EXPECT_EQ(areaOf(weekly->updateSwitch()).center().x() < areaOf(weekly).center().x(), rtl);
    }
    InterfaceLanguage::set("en");
}
