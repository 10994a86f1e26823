#pragma once

#include <vector>

#include <QWidget>

// A QR code of a text, black on white with a quiet zone of four modules, drawn at a fixed size.
// A text too long for any QR version draws an empty white square.
class QrCodeView final : public QWidget {
    Q_OBJECT

public:
    QrCodeView(const QString& text, int size, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Modules per side, 0 when the text could not be encoded.
    int moduleCount() const { return m_width; }
    bool isDark(int x, int y) const { return m_modules[static_cast<std::size_t>(y * m_width + x)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_width = 0;
    std::vector<bool> m_modules;
};
