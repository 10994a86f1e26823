#pragma once

#include <QPushButton>

class TextLabel;

// A framed row as a button: a title (body100r) at the start and the current value (body50b) at
// the end. Clicking it emits clicked().
class ListInfoButton final : public QPushButton {
    Q_OBJECT

public:
    ListInfoButton(const QString& title, const QString& info, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setInfo(const QString& info);
    QString title() const;
    QString info() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_title;
    TextLabel* m_info;
};
