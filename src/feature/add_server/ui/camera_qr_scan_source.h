#pragma once

#include <chrono>
#include <memory>

#include <QCameraDevice>
#include <QElapsedTimer>
#include <QImage>

#include "core/system/qr_scan_source.h"

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

// The QR source of a camera: Qt Multimedia's capture session puts the camera's frames into a
// video sink, and while the source runs a frame is read with libzbar every `decodeInterval` (a
// camera delivers far more frames than a code needs, and each read costs a few milliseconds on the
// UI thread). A frame that arrives meanwhile is only shown. Unlike a picture, a frame without a
// code is no detection: the camera keeps looking.
//
// Without GStreamer's camera plugins, without a camera, or when it cannot start, the source says
// so in `failure()` and makes no capture session; frames handed to its sink are still read while
// it runs. Without the plugins it has no sink either.
class CameraQrScanSource final : public QrScanSource {
    Q_OBJECT

public:
    enum class Failure { none, pluginsMissing, noCamera, cannotStart };

    static constexpr std::chrono::milliseconds decodeInterval{250};

    // A null device means there is no camera. `pluginsInstalled` says whether GStreamer has what
    // a camera session needs (CameraPlugins::installed()).
    CameraQrScanSource(QCameraDevice device, bool pluginsInstalled, QObject* parent = nullptr);
    // The system's default camera.
    explicit CameraQrScanSource(QObject* parent = nullptr);
    ~CameraQrScanSource() override;
    Q_DISABLE_COPY_MOVE(CameraQrScanSource)

    void start() override;
    void stop() override;
    bool isRunning() const override { return m_running; }

    Failure failure() const { return m_failure; }
    // Where the frames arrive, from the camera or from whoever hands them in; null without
    // GStreamer's plugins.
    QVideoSink* videoSink() const { return m_sink; }
    // The frame's brightness as a grey picture: the first plane where the format keeps it there,
    // else the frame converted. Null for a frame that cannot be read.
    static QImage luminance(const QVideoFrame& frame);

Q_SIGNALS:
    void failureChanged(CameraQrScanSource::Failure failure);

private:
    void onFrame(const QVideoFrame& frame);
    void onCameraFailed();
    void setFailure(Failure failure);

    QCameraDevice m_device;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    QVideoSink* m_sink;
    QElapsedTimer m_sinceDecode;
    bool m_pluginsInstalled;
    Failure m_failure = Failure::none;
    bool m_running = false;
};
