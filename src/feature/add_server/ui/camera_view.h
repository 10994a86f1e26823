#pragma once

#include <QImage>
#include <QWidget>

#include "feature/add_server/ui/camera_qr_scan_source.h"

class QVideoFrame;
class TextLabel;

// What the camera sees, filling the view and cropped to it; or, when the source has no camera,
// lacks GStreamer's plugins or cannot start the camera, the reason in words in the middle of the
// view.
class CameraView final : public QWidget {
    Q_OBJECT

public:
    explicit CameraView(CameraQrScanSource& source, QWidget* parent = nullptr);

    TextLabel* failureLabel() const { return m_failure; }
    // The frame shown last (null before the first).
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onFrame(const QVideoFrame& frame);
    void showFailure();

    CameraQrScanSource& m_source;
    TextLabel* m_failure;
    QImage m_picture;
};
