/*
 * Lays out the privacy policy as a scrolling column of labels driven by one table. The constructor
 * makes a label per table row in that row's style, and showTexts fills the labels by the same
 * index, at construction and again on a change of language. Label i therefore belongs to row i,
 * and both loops depend on that order.
 */
#include "feature/info/ui/privacy_screen.h"

#include <functional>

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/provider/provider_container.h"
#include "core/navigation/navigation_keys.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

using Text = QString (AppLocalizations::*)() const;

// The blocks in reading order, each with its style.
struct Block {
    // Pointers to the getters rather than finished strings, so the same row can be read again from
    // the texts of another language.
    Text text;
    const TextStyle& (*style)();
};

// The order of the rows is the order on the screen. A block is added, moved or dropped here alone,
// since the labels and their texts both follow the table. It is built on the first call and lives
// until the program ends, so the returned reference stays valid.
const std::vector<Block>& blocks() {
    static const std::vector<Block> table{
        {&AppLocalizations::privacyIntro, CustomTypography::body100r},
        {&AppLocalizations::effectiveDate, CustomTypography::h20b},
        {&AppLocalizations::date, CustomTypography::body50r},
        {&AppLocalizations::infoCollection, CustomTypography::h20b},
        {&AppLocalizations::infoCollectionDesc, CustomTypography::body50r},
        {&AppLocalizations::personalData, CustomTypography::h20b},
        {&AppLocalizations::personalDataDesc, CustomTypography::body50r},
        {&AppLocalizations::usageData, CustomTypography::h20b},
        {&AppLocalizations::usageDataDesc, CustomTypography::body50r},
        {&AppLocalizations::tracking, CustomTypography::h20b},
        {&AppLocalizations::trackingDesc, CustomTypography::body50r},
        {&AppLocalizations::dataUse, CustomTypography::h20b},
        {&AppLocalizations::dataUseDesc, CustomTypography::body50r},
        {&AppLocalizations::dataTransfer, CustomTypography::h20b},
        {&AppLocalizations::dataTransferDesc, CustomTypography::body50r},
        {&AppLocalizations::dataDisclosure, CustomTypography::h20b},
        {&AppLocalizations::dataDisclosureDesc, CustomTypography::body50r},
    };
    return table;
}

}  // namespace

// The container is held by reference and has to outlive the route. The argument passed along with
// the navigation is ignored, as the screen needs none.
Route PrivacyScreen::getRoute(ProviderContainer& container) {
    const QString path = QString::fromLatin1(location);
    return Route{path, path, [&container](const std::any&) -> QWidget* {
                     auto* screen = new PrivacyScreen;
                     QObject::connect(screen, &PrivacyScreen::backClicked, screen,
                                      [navigator = container.read(navigatorKeyProvider)] {
                                          if (auto* current = navigator->current()) {
                                              current->pop();
                                          }
                                      });
                     return screen;
                 }};
}

PrivacyScreen::PrivacyScreen(QWidget* parent)
    : QWidget(parent), m_bar(new ScreenAppBar(QString())) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(24);
    for (const auto& block : blocks()) {
        auto* label = new TextLabel(block.style());
        m_blocks.push_back(label);
        layout->addWidget(label);
    }
    // Without the stretch, spare height in a tall window would be shared out among the labels and
    // pull them apart.
    layout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_bar);
    outer->addWidget(scroll, 1);
    connect(m_bar, &ScreenAppBar::backClicked, this, &PrivacyScreen::backClicked);
    // Has to come after the loop above: the labels are created empty, and showTexts goes through
    // m_blocks.
    showTexts();
}

void PrivacyScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        showTexts();
    }
    QWidget::changeEvent(event);
}

void PrivacyScreen::showTexts() {
    const auto& texts = InterfaceLanguage::texts();
    m_bar->setTitle(texts.privacyPolicy());
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        // Calls the row's getter on the current texts; the table holds member pointers, so an
        // object has to be supplied here.
        m_blocks[i]->setText((texts.*(blocks()[i].text))());
    }
}
