/*
 * Turns camera frames into detected QR codes. start() builds the session on first use, the sink
 * hands each frame to onFrame(), and a frame that is due goes through luminance() and the decoder,
 * with detected emitted only when codes were found. Trouble with plugins, device or camera is kept
 * as one Failure value, and listeners hear only of its changes.
 */
#include "feature/add_server/ui/camera_qr_scan_source.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include "feature/add_server/ui/camera_plugins.h"
#include "feature/add_server/ui/image_qr_scan_source.h"

namespace {

// The formats whose first plane holds one byte of brightness per pixel.
bool keepsLuminanceFirst(QVideoFrameFormat::PixelFormat format) {
    switch (format) {
        case QVideoFrameFormat::Format_YUV420P:
        case QVideoFrameFormat::Format_YUV422P:
        case QVideoFrameFormat::Format_YV12:
        case QVideoFrameFormat::Format_NV12:
        case QVideoFrameFormat::Format_NV21:
        case QVideoFrameFormat::Format_IMC1:
        case QVideoFrameFormat::Format_IMC2:
        case QVideoFrameFormat::Format_IMC3:
        case QVideoFrameFormat::Format_IMC4:
        case QVideoFrameFormat::Format_Y8:
            return true;
        default:
            return false;
    }
}

}  // namespace

CameraQrScanSource::CameraQrScanSource(QCameraDevice device, bool pluginsInstalled, QObject* parent)
    : QrScanSource(parent),
      m_device(std::move(device)),
      // Even a sink is made of GStreamer's elements.
      m_sink(pluginsInstalled ? new QVideoSink(this) : nullptr),
      m_pluginsInstalled(pluginsInstalled) {
    if (m_sink) {
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraQrScanSource::onFrame);
    }
}

// The plugins are checked before Qt is asked for a camera; without them a null device is passed
// on. The second call costs nothing, as the answer is kept.
CameraQrScanSource::CameraQrScanSource(QObject* parent)
    : CameraQrScanSource(
          CameraPlugins::installed() ? QMediaDevices::defaultVideoInput() : QCameraDevice(),
          CameraPlugins::installed(), parent) {}

CameraQrScanSource::~CameraQrScanSource() {
    stop();
}

void CameraQrScanSource::start() {
    // Set before the checks, so the source counts as running even when one of them fails.
    m_running = true;
    // An invalid timer lets the first frame after a start be read at once instead of after the
    // interval.
    m_sinceDecode.invalidate();
    if (!m_pluginsInstalled) {
        setFailure(Failure::pluginsMissing);
        return;
    }
    if (m_device.isNull()) {
        setFailure(Failure::noCamera);
        return;
    }
    // The session and the camera are made once and kept through stop(), so a later start only
    // turns the same camera on again.
    if (!m_camera) {
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setVideoSink(m_sink);
        m_camera = std::make_unique<QCamera>(m_device);
        connect(m_camera.get(), &QCamera::errorOccurred, this, &CameraQrScanSource::onCameraFailed);
        m_session->setCamera(m_camera.get());
    }
    m_camera->start();
    // A camera can fail within start() itself. Without this return the line below would replace
    // that failure with none.
    if (m_camera->error() != QCamera::NoError) {
        onCameraFailed();
        return;
    }
    setFailure(Failure::none);
}

void CameraQrScanSource::stop() {
    m_running = false;
    if (m_camera) {
        m_camera->stop();
    }
}

void CameraQrScanSource::onCameraFailed() {
    setFailure(Failure::cannotStart);
}

void CameraQrScanSource::setFailure(Failure failure) {
    // One fault can arrive twice, by the camera's signal and by the check in start(), but is
    // announced once.
    if (failure != m_failure) {
        m_failure = failure;
        Q_EMIT failureChanged(failure);
    }
}

void CameraQrScanSource::onFrame(const QVideoFrame& frame) {
    if (!m_running ||
        (m_sinceDecode.isValid() && m_sinceDecode.elapsed() < decodeInterval.count())) {
        return;
    }
    // Restarted before decoding, so the time a read takes counts towards the interval.
    m_sinceDecode.start();
    Codes codes = ImageQrScanSource::decode(luminance(frame));
    if (!codes.empty()) {
        Q_EMIT detected(codes);
    }
}

QImage CameraQrScanSource::luminance(const QVideoFrame& frame) {
    if (!frame.isValid()) {
        return {};
    }
    if (!keepsLuminanceFirst(frame.pixelFormat())) {
        return frame.toImage().convertToFormat(QImage::Format_Grayscale8);
    }
    // Mapping needs a frame that is not const. The copy is a cheap handle to the same pixels.
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly)) {
        return {};
    }
    // The copy owns its pixels: the frame's memory goes back to the camera when it is unmapped.
    QImage grey = QImage(mapped.bits(0), mapped.width(), mapped.height(), mapped.bytesPerLine(0),
                         QImage::Format_Grayscale8)
                      .copy();
    mapped.unmap();
    return grey;
}
