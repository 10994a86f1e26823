/*
 * Builds the about screen and drives its typed description. A timer asks the typewriter loop for
 * the current frame, and the frame's text number and character count pick a prefix out of the
 * stored texts. Those texts, their character ends and the loop's lengths describe the same
 * strings, so showTexts renews them together, at construction and on a change of language. The
 * reserved labels have to exist before the first showTexts, which fills them too.
 */
#include "feature/info/ui/about_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "core/services/external_link.h"
#include "core/services/url_opener.h"
#include "feature/info/ui/color_sweep_title.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/link_button.h"
#include "view/components/qr_code_view.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/logo_badge.h"
#include "view/widgets/text_label.h"

namespace {

constexpr int logoHeight = 150;
constexpr int qrSize = 200;

// Gives, for the n-th visible character, the length of the prefix that ends with it, in QString
// units. An "e" with a separate combining accent followed by "a" gives 2 and 3. The finder returns
// -1 past the last boundary, which ends the loop; an empty text gives an empty list.
std::vector<int> characterEnds(const QString& text) {
    std::vector<int> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0) {
        ends.push_back(static_cast<int>(finder.position()));
    }
    return ends;
}

}  // namespace

// The builder keeps a reference to the container, which therefore has to outlive the route. The
// navigator is looked up when the screen is built, but its current() is asked at the click, and a
// null there makes the click do nothing.
Route AboutScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     auto* screen =
                         new AboutScreen(*container.read(makerLinksProvider),
                                         container.read(urlOpenerProvider), Clock::system());
                     QObject::connect(screen, &AboutScreen::backClicked, screen,
                                      [navigator = container.read(navigatorKeyProvider)] {
                                          if (auto* current = navigator->current()) {
                                              current->pop();
                                          }
                                      });
                     return screen;
                 }};
}

// The buttons and the QR code are built from m_links, not from the parameter, which has been moved
// from by then. This relies on m_links being declared before them, since members are initialised
// in declaration order.
AboutScreen::AboutScreen(MakerLinks links, std::shared_ptr<UrlOpener> opener, Clock& clock,
                         QWidget* parent)
    : QWidget(parent),
      m_links(std::move(links)),
      m_opener(std::move(opener)),
      m_clock(clock),
      m_bar(new ScreenAppBar(QString())),
      m_title(new ColorSweepTitle(QStringLiteral("skarnelio"), clock)),
      m_description(new TextLabel(CustomTypography::body100r())),
      m_website(new LinkButton(QString::fromStdString(m_links.website),
                               QString::fromStdString(m_links.website))),
      m_mail(
          new LinkButton(QString::fromStdString(m_links.contactEmail),
                         QStringLiteral("mailto:") + QString::fromStdString(m_links.contactEmail))),
      m_qr(new QrCodeView(QString::fromStdString(m_links.website), qrSize)) {
    auto* logo = new QLabel;
    logo->setPixmap(logoBadge(logoHeight, 20));
    logo->setAlignment(Qt::AlignCenter);
    m_description->setObjectName(QStringLiteral("aboutDescription"));
    m_description->setWordWrap(true);
    m_description->setCursor(Qt::PointingHandCursor);
    // Clicks on the label are caught in eventFilter, which spares a label class with a click
    // signal.
    m_description->installEventFilter(this);
    for (LinkButton* button : {m_website, m_mail}) {
        button->setOpener(m_opener);
        // Addresses read left to right in every language: a left-to-right mark keeps a final
        // slash at the end in a right-to-left window.
        button->setText(button->text() + QChar(0x200E));
    }

    auto* channels = new QHBoxLayout;
    channels->addStretch(1);
    // The pointers lead into the member m_links, not into a local copy, so the click handlers can
    // keep them after this array is gone: the strings live as long as the screen.
    const std::pair<const char*, const std::string*> pages[] = {
        {"Telegram", &m_links.telegram},
        {"Instagram", &m_links.instagram},
        {"X", &m_links.x},
        {"YouTube", &m_links.youtube},
    };
    for (const auto& [name, address] : pages) {
        auto* button = new QPushButton(QString::fromLatin1(name));
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, address] {
            // Whether a browser took it is not the screen's concern.
            ExternalLink::open(*m_opener, QString::fromStdString(*address));
        });
        channels->addWidget(button);
        m_channels.push_back(button);
    }
    channels->addStretch(1);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(logo);
    layout->addWidget(m_title);
    layout->addWidget(descriptionPlace());
    layout->addWidget(m_website, 0, Qt::AlignHCenter);
    layout->addWidget(m_mail, 0, Qt::AlignHCenter);
    layout->addWidget(m_qr, 0, Qt::AlignHCenter);
    layout->addLayout(channels);
    // Takes up the spare height, so that in a tall window the blocks stay together at the top.
    layout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_bar);
    outer->addWidget(scroll, 1);
    connect(m_bar, &ScreenAppBar::backClicked, this, &AboutScreen::backClicked);

    // About 30 frames a second. The interval sets how smooth the typing looks, not its speed: a
    // late tick shows more characters at once, because the frame is worked out from the clock.
    m_frames.setInterval(33);
    connect(&m_frames, &QTimer::timeout, this, &AboutScreen::showFrame);
    m_frames.start();
    // Creates m_typing, which showFrame dereferences. The timer already runs, but its first tick
    // needs the event loop and so comes after this call.
    showTexts();
}

QWidget* AboutScreen::descriptionPlace() {
    // Under the typed text lie the five texts in full, kept out of sight but in the layout: the
    // place is as tall as the tallest of them at the width there is, so nothing below it moves
    // while a text appears.
    auto* place = new QWidget;
    auto* stack = new QGridLayout(place);
    stack->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < m_reserved.size(); ++i) {
        auto* full = new TextLabel(CustomTypography::body100r());
        full->setWordWrap(true);
        QSizePolicy policy = full->sizePolicy();
        // A hidden widget normally drops out of its layout; this keeps its size counted.
        policy.setRetainSizeWhenHidden(true);
        full->setSizePolicy(policy);
        full->hide();
        // The full texts and the typed one share a single grid cell, which grows to the largest of
        // them.
        stack->addWidget(full, 0, 0);
        m_reserved[i] = full;
    }
    stack->addWidget(m_description, 0, 0);
    return place;
}

// Advances the loop to the present and cuts the text at the end of the last typed character. With
// ends 2 and 3, one character gives the first 2 units and two give 3. Zero is handled apart, as
// there is no end before the first character.
QString AboutScreen::descriptionText() {
    const auto frame = m_typing->at(m_clock.now());
    const auto& ends = m_characterEnds[frame.text];
    const int length =
        frame.characters == 0 ? 0 : ends[static_cast<std::size_t>(frame.characters - 1)];
    return m_texts[frame.text].left(length);
}

void AboutScreen::showFrame() {
    const QString text = descriptionText();
    // During the pause the frame stays the same, so the label is left alone and no layout or
    // repaint is caused.
    if (text != m_description->text()) {
        m_description->setText(text);
    }
}

void AboutScreen::showTexts() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    m_bar->setTitle(t.about());
    m_texts = {t.aboutDescription1(), t.aboutDescription2(), t.aboutDescription3(),
               t.aboutDescription4(QString::fromStdString(m_links.website)),
               t.aboutDescription5(QString::fromStdString(m_links.contactEmail))};
    // The ends are appended below, so those of the previous language have to go first, or the
    // indices would still lead to them.
    m_characterEnds.clear();
    std::vector<int> lengths;
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        m_reserved[i]->setText(m_texts[i]);
        m_characterEnds.push_back(characterEnds(m_texts[i]));
        // The loop counts visible characters, not QString units, so its counts match the entries
        // of m_characterEnds.
        lengths.push_back(static_cast<int>(m_characterEnds.back().size()));
    }
    // The loop is created once and later given new lengths, so a change of language keeps the
    // place among the five descriptions.
    if (m_typing) {
        m_typing->setLengths(std::move(lengths), m_clock.now());
    } else {
        m_typing.emplace(std::move(lengths), m_clock.now());
    }
    showFrame();
}

void AboutScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        showTexts();
    }
    QWidget::changeEvent(event);
}

bool AboutScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_description && event->type() == QEvent::MouseButtonRelease) {
        m_typing->showInFull(m_clock.now());
        // Shows the full text at once instead of at the next timer tick.
        showFrame();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
