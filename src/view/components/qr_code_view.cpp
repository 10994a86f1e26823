#include "view/components/qr_code_view.h"

#include <memory>

#include <qrencode.h>
#include <QPainter>

namespace {

constexpr int quietZone = 4;

}  // namespace

QrCodeView::QrCodeView(const QString& text, int size, QWidget* parent)
    : QWidget(parent), m_text(text) {
    setFixedSize(size, size);
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) {
        return;
    }
    m_width = code->width;
    m_modules.resize(static_cast<std::size_t>(m_width * m_width));
    for (std::size_t i = 0; i < m_modules.size(); ++i) {
        // The lowest bit of each byte says whether the module is dark.
        m_modules[i] = (code->data[i] & 1) != 0;
    }
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_width == 0) {
        return;
    }
    // Whole pixels per module keep the modules sharp and without gaps; the rest is margin.
    const int total = m_width + 2 * quietZone;
    const int side = std::min(width(), height());
    const int module = std::max(1, side / total);
    const int origin = (side - module * total) / 2 + quietZone * module;
    for (int y = 0; y < m_width; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (isDark(x, y)) {
                painter.fillRect(origin + x * module, origin + y * module, module, module,
                                 Qt::black);
            }
        }
    }
}
