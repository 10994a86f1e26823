/*
 * Builds the body of the update view: a version line, release notes and two link buttons in one
 * scrollable, centred column. The constructor makes the widgets and the layout once; the wording
 * is set by showTexts, which runs at the end of construction and again on each language change.
 * The update's data is fixed at construction, so another state needs another widget. A press hands
 * its link to ExternalLink with the borrowed opener, which must outlive this widget.
 */
#include "feature/app_update/ui/app_update_widget.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/services/external_link.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

AppUpdateWidget::AppUpdateWidget(AppUpdaterState state, UrlOpener& opener, QWidget* parent)
    : QWidget(parent),
      m_state(std::move(state)),
      m_opener(opener),
      m_version(new TextLabel(CustomTypography::h20b())),
      m_notes(new TextLabel(CustomTypography::body50r())),
      m_store(new QPushButton),
      m_direct(new QPushButton) {
    m_notes->setObjectName(QStringLiteral("notes"));
    // The labels and buttons were made without a parent; the layouts and the scroll area take them
    // over below, so they die with this widget.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    layout->addWidget(m_version, 0, Qt::AlignHCenter);
    layout->addWidget(m_notes, 0, Qt::AlignHCenter);
    m_store->setProperty("variant", QStringLiteral("outlined"));
    m_direct->setProperty("variant", QStringLiteral("outlined"));
    layout->addWidget(m_store, 0, Qt::AlignHCenter);
    layout->addWidget(m_direct, 0, Qt::AlignHCenter);
    layout->addStretch();

    auto* scroll = new QScrollArea;
    // Lets the column follow the width of the viewport; otherwise it would keep its own size and
    // the centring would not be relative to the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(column);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(m_store, &QPushButton::clicked, this, [this] { onLinkPressed(m_state.storeLink); });
    connect(m_direct, &QPushButton::clicked, this, [this] { onLinkPressed(m_state.directLink); });
    showTexts();
}

QString AppUpdateWidget::versionText() const {
    return m_version->text();
}

QString AppUpdateWidget::notesText() const {
    return m_notes->text();
}

void AppUpdateWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        showTexts();
    }
    QWidget::changeEvent(event);
}

void AppUpdateWidget::showTexts() {
    const auto& texts = InterfaceLanguage::texts();
    m_version->setText(
        texts.newVersionLabel(QString::fromStdString(m_state.version.value_or(std::string()))));
    m_notes->setText(QString::fromStdString(m_state.description.value_or(std::string())));
    m_store->setText(texts.downloadFromStore());
    m_direct->setText(texts.downloadFromDirectLink());
}

void AppUpdateWidget::onLinkPressed(const std::optional<std::string>& link) {
    ExternalLink::open(m_opener, QString::fromStdString(link.value_or(std::string())));
}
