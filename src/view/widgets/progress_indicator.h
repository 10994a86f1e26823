#pragma once

#include <QVariantAnimation>
#include <QWidget>

// A spinning arc in the accent colour that says "working" where no progress can be told.
class ProgressIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit ProgressIndicator(int diameter = 36, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QVariantAnimation m_turn;
};
