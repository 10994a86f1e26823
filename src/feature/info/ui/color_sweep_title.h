#pragma once

#include <optional>

#include <QTimer>
#include <QWidget>

#include "base/async/clock.h"

// The product name in the logo's face with a band of the theme's accents sweeping across it (see
// colorSweepPosition), from the moment it is made. The phase comes from the clock.
class ColorSweepTitle final : public QWidget {
    Q_OBJECT

public:
    ColorSweepTitle(const QString& text, Clock& clock, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    std::optional<double> sweepPosition() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QFont titleFont() const;

    QString m_text;
    Clock& m_clock;
    Clock::TimePoint m_start;
    QTimer m_frames;
};
