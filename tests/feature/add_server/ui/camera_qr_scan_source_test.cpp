// The QR reader's camera source fed with video frames of real QR codes (drawn by libqrencode), in
// the layouts cameras deliver, and its state without a camera.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <QPushButton>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include "base/async/spawn_guarded.h"
#include "base/text/base64.h"
#include "feature/add_server/add_server_notifier.h"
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
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/latin_runs.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "view/components/qr_code_view.h"
#include "view/widgets/text_label.h"

namespace {

const QString codeLink = QString::fromStdString(
    "vmess://" + Base64::encode(R"({"v":"2","ps":"cam","add":"10.3.0.2","port":"443",)"
                                R"("id":"7f3c1c5e-1d2b-4c3a-9e8f-0a1b2c3d4e5f","net":"tcp"})"));

QImage codePicture(const QString& text) {
    return QrCodeView(text, 300).grab().toImage();
}

// The picture as a camera frame: packed RGB, or planar YUV 4:2:0 with the brightness in the first
// plane (what most webcams deliver).
QVideoFrame frameOf(const QImage& picture, QVideoFrameFormat::PixelFormat format) {
    const QSize size(picture.width() & ~1, picture.height() & ~1);
    QVideoFrame frame(QVideoFrameFormat(size, format));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    if (format == QVideoFrameFormat::Format_YUV420P) {
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < size.height(); ++y) {
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), grey.constScanLine(y),
                        static_cast<std::size_t>(size.width()));
        }
        for (int plane : {1, 2}) {
            std::memset(frame.bits(plane), 128, static_cast<std::size_t>(frame.mappedBytes(plane)));
        }
    } else {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < size.height(); ++y) {
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgb.constScanLine(y),
                        static_cast<std::size_t>(size.width()) * 4);
        }
    }
    frame.unmap();
    return frame;
}

struct CameraBed : ScreenTestBed {
    CameraBed() {
        start({AddServerScreen::getRoute(container)});
        spawnGuarded(router->push(QStringLiteral("/add-server")));
        processEvents();
        tab = container.read(serverFormTypeTabProvider);
    }
    AddServerScreen* screen() const {
        return qobject_cast<AddServerScreen*>(router->currentPage());
    }
    std::shared_ptr<ServerFormTypeTabNotifier> tab;
};

}  // namespace

TEST(CameraQrScanSource, FramesOfACodeAreReadInEveryLayout) {
    for (const QString& text : {codeLink, QStringLiteral("just words")}) {
        const QImage picture = codePicture(text);
        for (const auto format :
             {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_RGBA8888}) {
            SCOPED_TRACE(text.toStdString() + " " + std::to_string(static_cast<int>(format)));
            const QVideoFrame frame = frameOf(picture, format);
            ASSERT_TRUE(frame.isValid());
            const QImage grey = CameraQrScanSource::luminance(frame);
            EXPECT_EQ(grey.size(), frame.size());
            const QrScanSource::Codes codes = ImageQrScanSource::decode(grey);
            ASSERT_EQ(codes.size(), 1u);
            EXPECT_EQ(codes.front(), text);
        }
    }
}

TEST(CameraQrScanSource, FrameWithACodeLandsInTheUrlField) {
    CameraBed bed;
    // The selector's third button opens the reader.
    bed.screen()->findChild<QPushButton*>(QStringLiteral("qrcode"))->click();
    processEvents();
    ASSERT_EQ(bed.tab->state(), ServerFormType::qrcode);
    QRReaderScreen* reader = bed.screen()->qrReader();
    ASSERT_TRUE(reader);
    auto* camera = dynamic_cast<CameraQrScanSource*>(&reader->source());
    ASSERT_TRUE(camera) << "the reader's own source is the camera";
    ASSERT_TRUE(camera->isRunning());

    // Frames come faster than they are read: one is read every decode interval, the others are
    // only shown. Each is a frame of its own, as a camera's are (the sink skips a repeated one).
    const auto feedUntil = [&](const QImage& picture, const std::function<bool()>& done) {
        return runUntil(
            [&] {
                // Asked again after it held, and the reader may be gone by then.
                if (done()) {
                    return true;
                }
                camera->videoSink()->setVideoFrame(
                    frameOf(picture, QVideoFrameFormat::Format_YUV420P));
                processEvents();
                return done();
            },
            5s);
    };
    // A frame without any code is no detection; a code without a link leaves the camera on and
    // says so in red.
    camera->videoSink()->setVideoFrame(
        frameOf(QImage(300, 300, QImage::Format_RGBA8888), QVideoFrameFormat::Format_RGBA8888));
    processEvents();
    // Without a camera (as on a test machine) the label asks for a picture instead.
    EXPECT_EQ(reader->label()->text(), camera->failure() == CameraQrScanSource::Failure::none
                                           ? InterfaceLanguage::texts().scanQRCode()
                                           : InterfaceLanguage::texts().scanQRCodePicture());
    ASSERT_TRUE(feedUntil(codePicture(QStringLiteral("just words")), [&] {
        return reader->label()->text() == InterfaceLanguage::texts().yourVpnAddedFailure();
    }));
    EXPECT_TRUE(camera->isRunning());

    ASSERT_TRUE(
        feedUntil(codePicture(codeLink), [&] { return bed.tab->state() == ServerFormType::url; }));
    EXPECT_FALSE(bed.screen()->qrReader());
    EXPECT_EQ(bed.screen()->urlForm()->field()->text(), codeLink);
    EXPECT_EQ(bed.container.read(addServerNotifier)->state().url, codeLink.toStdString());
    EXPECT_EQ(bed.snackBar->lastText(), InterfaceLanguage::texts().qrCodeScannedSuccessfully());
}

// Without a camera, or without GStreamer's plugins, the view says why, in the language (the
// packages' names as Latin runs of their own in Arabic), and the label asks only for what can be
// done: a picture opened or pasted.
TEST(CameraQrScanSource, WithoutACameraTheViewSaysWhyAndAsksForAPicture) {
    struct Case {
        bool pluginsInstalled;
        CameraQrScanSource::Failure failure;
        QString (AppLocalizations::*reason)() const;
    };
    const Case cases[] = {
        {true, CameraQrScanSource::Failure::noCamera, &AppLocalizations::noCameraFound},
        {false, CameraQrScanSource::Failure::pluginsMissing, &AppLocalizations::cameraNeedsPlugins},
    };
    for (const char* language : {"en", "ar"}) {
        InterfaceLanguage::set(language);
        const AppLocalizations& texts = InterfaceLanguage::texts();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) +
                         (c.pluginsInstalled ? " no camera" : " no plugins"));
            CameraBed bed;
            auto reader = std::make_unique<QRReaderScreen>(
                bed.container.read(addServerNotifier), bed.tab,
                bed.container.read(scaffoldMessengerKeyProvider),
                std::make_unique<CameraQrScanSource>(QCameraDevice(), c.pluginsInstalled));
            reader->resize(600, QRReaderScreen::boxHeight);
            reader->show();
            processEvents();
            auto* camera = dynamic_cast<CameraQrScanSource*>(&reader->source());
            ASSERT_TRUE(camera);
            EXPECT_EQ(camera->failure(), c.failure);
            auto* view = reader->findChild<CameraView*>();
            ASSERT_TRUE(view);
            EXPECT_TRUE(view->failureLabel()->isVisible());
            EXPECT_EQ(view->failureLabel()->text(),
                      isolateLatinRuns(InterfaceLanguage::format(), (texts.*c.reason)()));
            EXPECT_TRUE(reader->findChild<QWidget*>(QStringLiteral("openPicture"))->isVisible());
            EXPECT_TRUE(reader->findChild<QWidget*>(QStringLiteral("pastePicture"))->isVisible());
            EXPECT_EQ(reader->label()->text(), texts.scanQRCodePicture());
        }
    }
    InterfaceLanguage::set("en");
    const QString reason = isolateLatinRuns(DisplayFormat::of("ar"),
                                            lookupAppLocalizations("ar")->cameraNeedsPlugins());
    for (const char* package : {"gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good"}) {
        EXPECT_TRUE(reason.contains(QChar(0x2066) + QString::fromLatin1(package) + QChar(0x2069)))
            << package;
    }
}

// The elements looked for are those Debian's GStreamer and its base and good plugins give, which
// set-up installs; a name that none of them has would keep every camera off.
TEST(CameraQrScanSource, GStreamersCameraPluginsAreFoundWhereSetUpInstalledThem) {
    EXPECT_TRUE(CameraPlugins::installed());
}
