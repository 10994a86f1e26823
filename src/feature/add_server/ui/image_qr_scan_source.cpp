/*
 * Finds QR codes in still pictures with zbar and reports them through detected(). Files and the
 * clipboard both become a QImage and pass through scanImage(), which drops them unless the source
 * is running. The decoding is synchronous, so the signal leaves before the scan call returns.
 */
#include "feature/add_server/ui/image_qr_scan_source.h"

#include <memory>
#include <vector>

#include <zbar.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

struct ScannerDeleter {
    void operator()(zbar::zbar_image_scanner_t* scanner) const {
        zbar::zbar_image_scanner_destroy(scanner);
    }
};
struct ImageDeleter {
    void operator()(zbar::zbar_image_t* image) const { zbar::zbar_image_destroy(image); }
};

}  // namespace

QrScanSource::Codes ImageQrScanSource::decode(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    QImage gray = image;
    // Only a side over the limit causes scaling, and the proportions stay: 4096x3072 becomes
    // 2048x1536.
    if (gray.width() > maximumSide || gray.height() > maximumSide) {
        gray = gray.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    gray = gray.convertToFormat(QImage::Format_Grayscale8);
    const auto width = static_cast<unsigned>(gray.width());
    const auto height = static_cast<unsigned>(gray.height());
    // zbar wants the rows without the padding QImage puts after each.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y) {
        const uchar* row = gray.constScanLine(static_cast<int>(y));
        std::copy(row, row + width, pixels.begin() + static_cast<std::ptrdiff_t>(y * width));
    }

    // The pixel buffer is declared before the zbar objects, so it is destroyed after the image
    // that points into it.
    const std::unique_ptr<zbar::zbar_image_scanner_t, ScannerDeleter> scanner(
        zbar::zbar_image_scanner_create());
    // Every symbology is switched off first and QR then switched on; in the other order nothing
    // would be read.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    const std::unique_ptr<zbar::zbar_image_t, ImageDeleter> picture(zbar::zbar_image_create());
    zbar::zbar_image_set_format(picture.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(picture.get(), width, height);
    // With no cleanup handler zbar leaves the pixels alone on destruction; the vector keeps owning
    // them.
    zbar::zbar_image_set_data(picture.get(), pixels.data(), pixels.size(), nullptr);
    Codes codes;
    // Zero means no symbol and a negative result an error; both give an empty list.
    if (zbar::zbar_scan_image(scanner.get(), picture.get()) <= 0) {
        return codes;
    }
    for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(picture.get()); symbol;
         symbol = zbar::zbar_symbol_next(symbol)) {
        const unsigned length = zbar::zbar_symbol_get_data_length(symbol);
        // A symbol without data still takes a place in the list, so a code that was found but is
        // empty differs from no code at all.
        if (length == 0) {
            codes.emplace_back(std::nullopt);
        } else {
            codes.emplace_back(QString::fromUtf8(zbar::zbar_symbol_get_data(symbol),
                                                 static_cast<qsizetype>(length)));
        }
    }
    return codes;
}

void ImageQrScanSource::scanImage(const QImage& image) {
    // A picture without codes is reported too, as an empty list, so the listener can tell the user
    // that the attempt failed.
    if (m_running) {
        Q_EMIT detected(decode(image));
    }
}

void ImageQrScanSource::scanFile(const QString& path) {
    scanImage(QImage(path));
}

void ImageQrScanSource::scanClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Without a picture a null image goes on, which decode() answers with an empty list.
    scanImage(data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage());
}
