#pragma once

#include <QWidget>

class TextLabel;

// A page that shows one centred text: the router's error page, and the stand-in of a route whose
// screen is not part of the application yet.
class MessagePage final : public QWidget {
    Q_OBJECT

public:
    explicit MessagePage(const QString& text, QWidget* parent = nullptr);

    QString text() const;

private:
    TextLabel* m_label;
};
