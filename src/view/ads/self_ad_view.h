#pragma once

#include <QScrollArea>

#include "core/app/maker_links.h"

class AnimatedTitle;
class LinkButton;
class TextLabel;

// The content of the house ad, one scrolling column: the logo, the application's name, the call
// to follow the maker, links to the maker's site and mail address, a QR code of the site, and the
// maker's four channels.
class SelfAdView final : public QScrollArea {
    Q_OBJECT

public:
    explicit SelfAdView(const MakerLinks& links, QWidget* parent = nullptr);

    // The link buttons in order: site, mail, then the four channels.
    QList<LinkButton*> linkButtons() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    AnimatedTitle* m_title;
    TextLabel* m_supportUs;
    QList<LinkButton*> m_links;
};
