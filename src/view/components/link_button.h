#pragma once

#include <memory>

#include <QPushButton>

class UrlOpener;

// A text (h20b, in the text buttons' accent) that opens a URI in the platform's default way: a
// web page in the browser, a mail link in the mail program. The press does not wait; a URI that
// does not parse or that nothing can open goes to the guarded zone as an error ("Could not
// launch " and the URI), and the button shows nothing.
class LinkButton final : public QPushButton {
    Q_OBJECT

public:
    LinkButton(const QString& text, const QString& link, QWidget* parent = nullptr);

    QString link() const { return m_link; }
    void setLink(const QString& link) { m_link = link; }
    // Opens through `opener` instead of the desktop's default.
    void setOpener(std::shared_ptr<UrlOpener> opener) { m_opener = std::move(opener); }

private:
    void onClicked();

    QString m_link;
    std::shared_ptr<UrlOpener> m_opener;
};
