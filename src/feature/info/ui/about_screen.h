#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "base/async/clock.h"
#include "core/app/maker_links.h"
#include "feature/info/typewriter_loop.h"
#include "view/router/route.h"

class ColorSweepTitle;
class LinkButton;
class ProviderContainer;
class QPushButton;
class QrCodeView;
class ScreenAppBar;
class TextLabel;
class UrlOpener;

// The about screen: the logo, the product name with its colour sweep, the five descriptions typed
// out one after the other (a click shows the current one in full) in a place as tall as the
// tallest of them, the links to the maker's web site and contact address, a QR code of the web
// site and the maker's four channels. The animations follow the clock; the layout stays still.
class AboutScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/about";
    static Route getRoute(ProviderContainer& container);

    AboutScreen(MakerLinks links, std::shared_ptr<UrlOpener> opener, Clock& clock,
                QWidget* parent = nullptr);

    ColorSweepTitle* title() const { return m_title; }
    TextLabel* description() const { return m_description; }
    // The description as it stands at this moment of the clock.
    QString descriptionText();
    LinkButton* websiteButton() const { return m_website; }
    LinkButton* mailButton() const { return m_mail; }
    QrCodeView* qrCode() const { return m_qr; }
    // Telegram, Instagram, X and YouTube, in this order.
    const std::vector<QPushButton*>& channelButtons() const { return m_channels; }

Q_SIGNALS:
    void backClicked();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* descriptionPlace();
    void showTexts();
    void showFrame();

    MakerLinks m_links;
    std::shared_ptr<UrlOpener> m_opener;
    Clock& m_clock;
    ScreenAppBar* m_bar;
    ColorSweepTitle* m_title;
    TextLabel* m_description;
    // The descriptions in full, unseen, that keep the description's place.
    std::array<TextLabel*, 5> m_reserved{};
    LinkButton* m_website;
    LinkButton* m_mail;
    QrCodeView* m_qr;
    std::vector<QPushButton*> m_channels;
    // Each description with the ends of its characters (grapheme clusters, so that a letter and
    // its marks appear together).
    std::vector<QString> m_texts;
    std::vector<std::vector<int>> m_characterEnds;
    std::optional<TypewriterLoop> m_typing;
    QTimer m_frames;
};
