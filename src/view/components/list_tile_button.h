#pragma once

#include <QPushButton>

class TextLabel;

// A framed row as a button: a title (body100r) and, when given, an explanation under it
// (body50r, muted, justified). A click anywhere on the row emits clicked() once.
class ListTileButton final : public QPushButton {
    Q_OBJECT

public:
    ListTileButton(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // An empty subtitle shows the title alone.
    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_title;
    TextLabel* m_subtitle;
};
