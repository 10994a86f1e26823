#pragma once

#include <QImage>
#include <QString>

#include "core/system/qr_scan_source.h"

// The QR source of machines without a camera: a picture file, or a picture on the clipboard, read
// with libzbar. Each picture handed to it while it runs is one detection.
class ImageQrScanSource final : public QrScanSource {
    Q_OBJECT

public:
    // Pictures are scaled down to this size on their longer side first: a QR code needs far
    // fewer pixels, and a huge picture would take long.
    static constexpr int maximumSide = 2048;

    using QrScanSource::QrScanSource;

    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

    // The QR codes of the picture; none for a null picture.
    static Codes decode(const QImage& image);

    void scanImage(const QImage& image);
    // A file that is no readable picture counts as a picture without a code.
    void scanFile(const QString& path);
    // The clipboard's picture, when it holds one.
    void scanClipboard();

private:
    bool m_running = false;
};
