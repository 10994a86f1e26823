#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QAbstractButton;
class TextLabel;

// A panel whose header (a title in h20b and an arrow) opens and closes the content under it. The
// content unfolds and folds over 500 ms along the standard ease curve, and the arrow turns half a
// turn with it. The open state at the first showing comes from `isOpen`; after that each click on
// the header flips it and emits toggled(). An owner that keeps open states beyond one showing
// stores them on toggled() and passes them as `isOpen` to the next panel it makes.
class Accordion final : public QWidget {
    Q_OBJECT

public:
    Accordion(const QString& title, QWidget* content, bool isOpen, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    // The unfolded share of the content on the curve, 0 (closed) to 1 (open).
    qreal progress() const;
    void setTitle(const QString& title);
    QAbstractButton* header() const { return m_header; }

Q_SIGNALS:
    void toggled();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onHeaderClicked();
    void runExpandCheck();

    bool m_open;
    bool m_shown = false;
    QVariantAnimation m_expand;
    QAbstractButton* m_header;
    TextLabel* m_title;
    QWidget* m_arrow;
    QWidget* m_reveal;
};
