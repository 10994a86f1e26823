/*
 * Builds the house ad as one scrolling column from the maker's links. The constructor makes the
 * title and the call to follow without text, lays out the column from the logo down, and ends with
 * retranslate(), which a language change runs again. Captions, addresses and channel names come
 * from the links or from fixed strings and are set once. The link buttons share one list, whose
 * order both the layout code and the callers of linkButtons() rely on.
 */
#include "view/ads/self_ad_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>

#include "base/text/utf16.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/link_button.h"
#include "view/components/qr_code_view.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/animated_title.h"
#include "view/widgets/text_label.h"

namespace {

constexpr int logoHeight = 150;
constexpr int logoCornerRadius = 40;
constexpr int qrSize = 150;
constexpr int channelIconSize = 32;

// The logo drawn at the given height, its corners rounded.
QLabel* makeLogo() {
    QSvgRenderer renderer(QStringLiteral(":/assets/skarnelio_logo.svg"));
    const QSizeF natural = renderer.defaultSize();
    // The width follows the drawing's own proportions: a drawing of 300 by 100 gives 300 * 150 /
    // 100 = 450. A drawing that fails to load has no positive height; the square fallback then
    // avoids dividing by it.
    const int width =
        natural.height() > 0 ? qRound(natural.width() * logoHeight / natural.height()) : logoHeight;
    QPixmap pixmap(width, logoHeight);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(pixmap.rect()), logoCornerRadius, logoCornerRadius);
    // Set before the drawing is rendered, as a clip affects only what is painted after it; the
    // corners outside it stay transparent.
    painter.setClipPath(frame);
    renderer.render(&painter, QRectF(pixmap.rect()));
    // Painting has to end before the pixmap is handed to the label, because a pixmap should not be
    // copied while a painter is active on it.
    painter.end();
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("adLogo"));
    logo->setPixmap(pixmap);
    logo->setAlignment(Qt::AlignHCenter);
    return logo;
}

LinkButton* makeChannel(const std::string& address, const char* icon, const char* name) {
    auto* button = new LinkButton({}, toQString(address));
    button->setIcon(QIcon(QStringLiteral(":/assets/") + QString::fromLatin1(icon)));
    button->setIconSize(QSize(channelIconSize, channelIconSize));
    // The button has an icon and no caption, so the name is given as a tooltip and to screen
    // readers.
    button->setToolTip(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromLatin1(name));
    return button;
}

}  // namespace

SelfAdView::SelfAdView(const MakerLinks& links, QWidget* parent)
    : QScrollArea(parent),
      m_title(new AnimatedTitle({})),
      m_supportUs(new TextLabel(CustomTypography::h16r())) {
    // The content takes the width of the viewport, and the area scrolls once the column is higher
    // than the page.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(16);

    column->addWidget(makeLogo());
    column->addWidget(m_title);
    m_supportUs->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_supportUs);

    const QString site = toQString(links.website);
    const QString mail = toQString(links.contactEmail);
    // The caption is the host alone, without scheme or path. The website has to carry its scheme:
    // QUrl reads a bare name as a path, which leaves the host, and so the caption, empty.
    m_links.append(new LinkButton(QUrl(site).host(), site));
    m_links.append(new LinkButton(mail, QStringLiteral("mailto:") + mail));
    for (auto* link : m_links) {
        column->addWidget(link, 0, Qt::AlignHCenter);
    }

    column->addWidget(new QrCodeView(site, qrSize), 0, Qt::AlignHCenter);

    auto* channels = new QHBoxLayout;
    channels->setSpacing(12);
    channels->addStretch();
    m_links.append(makeChannel(links.telegram, "channel_messenger.png", "Telegram"));
    m_links.append(makeChannel(links.instagram, "channel_photos.png", "Instagram"));
    m_links.append(makeChannel(links.x, "channel_microblog.png", "X"));
    m_links.append(makeChannel(links.youtube, "channel_video.png", "YouTube"));
    // Starts at 2 because the site and mail buttons, at 0 and 1, already stand in the column; 2 to
    // 5 are the channels. A link added ahead of them has to move this start as well. The stretches
    // on both sides keep the row centred.
    for (auto i = 2; i < m_links.size(); ++i) {
        channels->addWidget(m_links[i]);
    }
    channels->addStretch();
    column->addLayout(channels);
    column->addStretch();
    setWidget(content);
    retranslate();
}

QList<LinkButton*> SelfAdView::linkButtons() const {
    return m_links;
}

void SelfAdView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QScrollArea::changeEvent(event);
}

// Reads the texts afresh on each call, so it serves both the first filling and a later change of
// language. It needs both labels to exist.
void SelfAdView::retranslate() {
    const auto& texts = InterfaceLanguage::texts();
    m_title->setText(texts.appName());
    m_supportUs->setText(texts.supportUsText());
}
