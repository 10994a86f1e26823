/*
 * Builds the side panel: a scrolled column of logo, name and entries above two footer labels that
 * do not scroll. Entries are created with an action and no text; retranslate() then writes the
 * captions by position, so the order of the addEntry() calls and the order of the captions must
 * agree. The LAN line is the only entry that comes and goes, and it stays last, so the count of
 * entries tells whether it is there. Clicks run the callbacks in m_actions and emit closed().
 */
#include "feature/home/ui/home_drawer.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <utility>

#include "feature/developer/ui/debug_overlay_page.h"
#include "feature/developer/ui/debug_overlay_portal_view.h"
#include "feature/home/home_shell_texts.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/logo_badge.h"
#include "view/widgets/text_label.h"

namespace {

// A button reads "&" as the mark of its shortcut key; in a catalogue text it is the character.
QString literalButtonText(QString text) {
    // "Q&A" is stored as "Q&&A", and plainText() turns it back before measuring and drawing.
    return text.replace(u'&', QStringLiteral("&&"));
}

// An entry of the list: a flat button whose text wraps onto further lines where the panel is
// too narrow for it, as a list tile's title does, instead of being cut off at the edge.
class DrawerEntry final : public QPushButton {
public:
    bool hasHeightForWidth() const override { return true; }
    // Wraps the text at the offered width, not the current one, and lets the style add its padding
    // to the measured size. The text, flags and content rectangle are those paintEvent() uses; if
    // they differed, the reserved height would no longer fit the drawn lines. The minimum of 1
    // keeps the rectangle valid when padding uses up the whole width.
    int heightForWidth(int width) const override {
        QStyleOptionButton option = styleOption(width);
        const QRect text = fontMetrics().boundingRect(
            QRect(0, 0, qMax(1, textRoom(option)), QWIDGETSIZE_MAX), textFlags(), plainText());
        return style()
            ->sizeFromContents(QStyle::CT_PushButton, &option, text.size(), this)
            .height();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option = styleOption(width());
        const QString text = plainText();
        // With the text cleared, the style paints just the button itself; otherwise its one-line
        // text would appear beneath the wrapped one.
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(style()->subElementRect(QStyle::SE_PushButtonContents, &option, this),
                         textFlags(), text);
    }

private:
    QStyleOptionButton styleOption(int width) const {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect = QRect(0, 0, width, qMax(height(), 1));
        return option;
    }
    int textRoom(const QStyleOptionButton& option) const {
        return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    }
    // The text as shown: a button's text writes "&" as "&&".
    QString plainText() const {
        return QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    // Lines start at the reading direction's side, as the one-line entries do.
    static int textFlags() { return Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap; }
};

}  // namespace

HomeDrawer::HomeDrawer(Actions actions, QString version, QString lanLine, QWidget* parent)
    : QWidget(parent),
      m_actions(std::move(actions)),
      m_version(std::move(version)),
      m_lanLine(std::move(lanLine)),
      m_list(new QVBoxLayout),
      m_versionLabel(new TextLabel(CustomTypography::h12r())),
      m_madeLabel(new TextLabel(CustomTypography::h12r())) {
    setObjectName(QStringLiteral("homeDrawer"));
    // A QWidget subclass needs this attribute for a style sheet background to be painted.
    setAttribute(Qt::WA_StyledBackground);

    auto* logo = new QLabel;
    logo->setPixmap(logoBadge(80, 10));
    logo->setAlignment(Qt::AlignCenter);
    auto* name = new TextLabel(QStringLiteral("skarnelio"), CustomTypography::logoType());
    name->setAlignment(Qt::AlignHCenter);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* portal = new DebugOverlayPortalView(name);
    portal->setObjectName(QStringLiteral("debugOverlayPortal"));
    connect(portal, &DebugOverlayPortalView::portalOpened, this, [this] {
        m_actions.open(QString::fromLatin1(DebugOverlayPage::location));
        Q_EMIT closed();
    });
    portal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->addWidget(logo);
    column->addWidget(portal);
    column->addLayout(m_list);
    // The stretch comes after the nested m_list, so a LAN entry added later still lands directly
    // below the fixed ones.
    column->addStretch(1);
    m_list->setSpacing(0);

    // The inner lambda copies the pointer, which stays valid after the constructor because the
    // arguments are string literals.
    const auto open = [this](const char* location) {
        return [this, location] {
            m_actions.open(QString::fromLatin1(location));
            Q_EMIT closed();
        };
    };
    // Unlike the page entries, these emit closed() before the action runs.
    const auto test = [this](const char* mode) {
        return [this, mode] {
            Q_EMIT closed();
            m_actions.runTest(mode);
        };
    };
    addEntry(open("/settings"));
    addEntry(open("/subscription"));
    addEntry(test("tcp"));
    addEntry(test("ping"));
    addEntry(test("http"));
    addEntry([this] {
        m_actions.resetNetwork();
        Q_EMIT closed();
    });
    addEntry([this] {
        Q_EMIT closed();
        m_actions.rateApp();
    });
    addEntry([this] {
        Q_EMIT closed();
        m_actions.startTutorial();
    });
    addEntry(open("/about"));
    addEntry(open("/privacy"));

    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The panel has a fixed width: a long entry wraps rather than shifting every entry sideways
    // under a scroll bar (in right-to-left languages, out of sight).
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    m_versionLabel->setAlignment(Qt::AlignHCenter);
    m_madeLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_versionLabel);
    layout->addWidget(m_madeLabel);
    // Has to follow the ten addEntry() calls: it ends in retranslate(), which indexes all of them
    // and gives them their first captions.
    setLanLine(std::exchange(m_lanLine, QString()));
}

void HomeDrawer::setLanLine(const QString& line) {
    m_lanLine = line;
    // Ten entries mean no LAN line, eleven mean it is there. Going from one non-empty line to
    // another adds nothing; just the caption changes.
    const bool shown = m_entries.size() > fixedEntries;
    if (!line.isEmpty() && !shown) {
        addEntry([this] {
            Q_EMIT closed();
            // Reads the member at the click, so the entry copies the latest line without being
            // rebuilt.
            m_actions.copy(m_lanLine);
        });
    } else if (line.isEmpty() && shown) {
        // Deleting the button also takes it out of the layout. The pointer must leave the vector
        // before retranslate(), which would otherwise count eleven entries and write to the
        // deleted one.
        delete m_entries.back();
        m_entries.pop_back();
    }
    retranslate();
}

void HomeDrawer::addEntry(std::function<void()> action) {
    auto* entry = new DrawerEntry;
    entry->setProperty("variant", QStringLiteral("text"));
    entry->setFlat(true);
    entry->setCursor(Qt::PointingHandCursor);
    // The ignored width lets an entry become narrower than its text, which is what makes it wrap.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    entry->setSizePolicy(policy);
    // The padding reduces the room for text: at a width of 200, the two sides of 16 leave at most
    // 168.
    entry->setStyleSheet(QStringLiteral("text-align: left; padding: 12px 16px;"));
    connect(entry, &QPushButton::clicked, this, std::move(action));
    m_list->addWidget(entry);
    m_entries.push_back(entry);
}

void HomeDrawer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void HomeDrawer::retranslate() {
    const AppLocalizations& t = InterfaceLanguage::texts();
    const QString texts[] = {t.settings(),     t.subscriptionGroups(), t.tcpPingTest(),
                             t.pingTest(),     t.downloadSpeedTest(),  t.resetProxySystemSettings(),
                             t.rateApp(),      t.tutorial(),           t.about(),
                             t.privacyPolicy()};
    // Checks the number of captions but not their order: index 2 must stay the entry that runs
    // "tcp", for example. A new fixed entry needs its addEntry() call, its caption at the same
    // position and a higher fixedEntries.
    static_assert(std::size(texts) == fixedEntries);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        m_entries[i]->setText(literalButtonText(texts[i]));
    }
    if (m_entries.size() > fixedEntries) {
        m_entries.back()->setText(literalButtonText(m_lanLine));
    }
    m_versionLabel->setText(HomeShellTexts::versionLine(m_version));
    m_madeLabel->setText(t.madeWithLoveInEarth());
}
