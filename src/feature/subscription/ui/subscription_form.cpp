#include "feature/subscription/ui/subscription_form.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/errors/errors.h"
#include "base/logging/logger.h"
#include "base/provider/read_if_provided.h"
#include "base/state/qt_listen.h"
#include "base/text/utf16.h"
#include "core/model/enum_names.h"
#include "core/navigation/navigation_keys.h"
#include "core/services/crash_reporter.h"
#include "core/view/components/accordion.h"
#include "core/view/components/bordered_switch_list_tile.h"
#include "core/view/components/container_box.h"
#include "core/view/components/country_icon.h"
#include "core/view/components/delete_confirmation_dialog.h"
#include "core/view/components/raised_button.h"
#include "core/view/components/screen_app_bar.h"
#include "core/view/theme/app_colors.h"
#include "core/view/theme/custom_typography.h"
#include "core/view/widgets/progress_indicator.h"
#include "core/view/widgets/text_label.h"
#include "feature/connections/import_failure_message.h"
#include "feature/subscription/subscription_notifier.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace {

// How close to the end of the page the next page is asked for: a fifth of the screen's height.
constexpr int pagingShare = 5;

bool hasListAddress(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(https?://(?:www\.)?[a-zA-Z0-9-]+(?:\.[a-zA-Z0-9-]+)+(?:/[^\s]*)?)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

TextLabel* errorLabel() {
    auto* label = new TextLabel(CustomTypography::body50r().withColor(AppColors::error));
    label->hide();
    return label;
}

// One server of the subscription: its flag, its remark (or address) and its address.
QWidget* serverRow(const VpnWithStatus& row) {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new CountryIcon(row.vpn.countryIcon()));
    auto* texts = new QVBoxLayout;
    auto* name = new TextLabel(toQString(row.vpn.remark.value_or(row.vpn.countryName())),
                               CustomTypography::body100r());
    name->setMaximumLines(1);
    texts->addWidget(name);
    texts->addWidget(
        new TextLabel(toQString(row.vpn.yourIpDisplay() + ":" + std::to_string(row.vpn.port) +
                                "  " + std::string(enumName(row.vpn.protocol))),
                      CustomTypography::body50r().withColor(AppColors::mutedText)));
    line->addLayout(texts, 1);
    auto* box = new ContainerBox(content);
    box->setObjectName(QStringLiteral("serverRow"));
    return box;
}

QLineEdit* field(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

}  // namespace

Route SubscriptionForm::getRoute(ProviderContainer& container) {
    return Route{
        QString::fromLatin1(location), QStringLiteral("subscription-form"),
        [&container](const std::any&) -> QWidget* { return new SubscriptionForm(container); }};
}

void SubscriptionForm::toNavigate(Navigation& navigation) {
    spawnGuarded(navigation.push(QString::fromLatin1(location)));
}

SubscriptionForm::SubscriptionForm(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_notifier(container.read(subscriptionNotifier)),
      m_downloaded(m_notifier->state().subscription.url.starts_with("http")),
      m_appBar(new ScreenAppBar(QString())),
      m_scroll(new QScrollArea),
      m_remark(field("remark")),
      m_remarkError(errorLabel()),
      m_manually(new BorderedSwitchListTile(QString(), QString(), false)),
      m_automatically(new BorderedSwitchListTile(QString(), QString(), false)),
      m_speedChecked(new BorderedSwitchListTile(QString(), QString(), false)),
      m_url(field("url")),
      m_urlError(errorLabel()),
      m_save(new RaisedButton(QString())),
      m_update(new RaisedButton(QString())),
      m_servers(new QVBoxLayout),
      m_serverList(new QWidget) {
    setObjectName(QStringLiteral("subscriptionForm"));
    m_save->setObjectName(QStringLiteral("save"));
    m_update->setObjectName(QStringLiteral("update"));
    const auto& subscription = m_notifier->state().subscription;
    m_remark->setText(toQString(subscription.remark.value_or(std::string())));
    m_url->setText(toQString(subscription.url));
    m_url->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_manually->setValue(subscription.manuallyUpdate);
    m_automatically->setValue(subscription.automaticallyUpdate);
    m_speedChecked->setValue(subscription.isSpeedChecked);

    auto* deleteButton = new QToolButton;
    deleteButton->setObjectName(QStringLiteral("delete"));
    deleteButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-delete"),
                                           style()->standardIcon(QStyle::SP_TrashIcon)));
    deleteButton->setAutoRaise(true);
    m_appBar->addAction(deleteButton);

    m_section = new Accordion(QString(), makeForm(), true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    column->addWidget(m_section);
    m_servers->setContentsMargins(0, 0, 0, 0);
    m_servers->setSpacing(8);
    m_serverList->setLayout(m_servers);
    column->addWidget(m_serverList);
    column->addStretch();
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_scroll, 1);

    connect(m_appBar, &ScreenAppBar::backClicked, this, [this] {
        if (Navigation* navigation = m_container.read(navigatorKeyProvider)->current()) {
            navigation->pop();
        }
    });
    connect(deleteButton, &QToolButton::clicked, this, [this] {
        spawnGuarded([](QPointer<SubscriptionForm> form, ProviderContainer* providers,
                        std::shared_ptr<SubscriptionNotifier> notifier) -> QCoro::Task<void> {
            QCoro::Task<std::optional<bool>> asked = DeleteConfirmationDialog::openDialog(form);
            const std::optional<bool> answer = co_await asked;
            const auto id = notifier->state().subscription.id;
            if (!answer.value_or(false) || !id) {
                co_return;
            }
            notifier->deleteSubscription(*id);
            if (Navigation* navigation = providers->read(navigatorKeyProvider)->current()) {
                navigation->pop();
            }
        }(this, &m_container, m_notifier));
    });
    connect(m_remark, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_notifier->setSubscriptionRemark(toStdString(text)); });
    connect(m_url, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_notifier->setSubscriptionUrl(toStdString(text)); });
    connect(m_manually, &BorderedSwitchListTile::toggled, this,
            [this](bool value) { m_notifier->setSubscriptionManuallyUpdate(value); });
    connect(m_automatically, &BorderedSwitchListTile::toggled, this,
            [this](bool value) { m_notifier->setSubscriptionAutomaticallyUpdate(value); });
    connect(m_speedChecked, &BorderedSwitchListTile::toggled, this,
            [this](bool value) { m_notifier->setSubscriptionIsSpeedChecked(value); });
    connect(m_save, &RaisedButton::clicked, this, &SubscriptionForm::onSaveClicked);
    connect(m_update, &RaisedButton::clicked, this, &SubscriptionForm::onUpdateClicked);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SubscriptionForm::onScrolled);
    listenWhileAlive(
        this, *m_notifier, [this](const SubscriptionState& state) { onStateChanged(state); },
        StateNotifier<SubscriptionState>::Fire::Immediately);
    retranslate();
}

QWidget* SubscriptionForm::makeForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_remark);
    column->addWidget(m_remarkError);
    column->addWidget(m_manually);
    column->addWidget(m_automatically);
    column->addWidget(m_speedChecked);
    column->addWidget(m_url);
    column->addWidget(m_urlError);
    column->addWidget(m_save);
    column->addWidget(m_update);
    // A pasted or decrypted list is never downloaded: nothing to switch, edit or update.
    for (QWidget* part : {static_cast<QWidget*>(m_manually), static_cast<QWidget*>(m_automatically),
                          static_cast<QWidget*>(m_url), static_cast<QWidget*>(m_update)}) {
        part->setVisible(m_downloaded);
    }
    return form;
}

int SubscriptionForm::serverRows() const {
    return static_cast<int>(m_listed);
}

void SubscriptionForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void SubscriptionForm::retranslate() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    m_appBar->setTitle(texts.subscriptionGroup() + QStringLiteral(" (%1)").arg(m_listed));
    m_section->setTitle(texts.editForm());
    m_remark->setPlaceholderText(texts.remark());
    m_remark->setToolTip(texts.remark());
    m_manually->setTitle(texts.updateManually());
    m_automatically->setTitle(texts.updateAutomatically());
    m_speedChecked->setTitle(texts.enableSortingSpeed());
    m_url->setPlaceholderText(texts.urlHint());
    m_url->setToolTip(texts.url());
    m_save->setText(texts.save());
    if (!m_updating) {
        m_update->setText(texts.update());
    }
}

void SubscriptionForm::onStateChanged(const SubscriptionState& state) {
    if (state.updating != m_updating) {
        m_updating = state.updating;
        m_update->setLabelWidget(m_updating ? new ProgressIndicator(24) : nullptr);
    }
    if (state.vpns.size() != m_listed ||
        m_servers->count() != static_cast<int>(state.vpns.size())) {
        while (QLayoutItem* item = m_servers->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto& row : state.vpns) {
            m_servers->addWidget(serverRow(row));
        }
        m_listed = state.vpns.size();
        retranslate();
    }
}

bool SubscriptionForm::validate() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    const bool remarkOk = !m_remark->text().isEmpty();
    m_remarkError->setText(texts.pleaseEnterRemark());
    m_remarkError->setVisible(!remarkOk);
    bool urlOk = true;
    if (m_downloaded) {
        const QString url = m_url->text();
        urlOk = !url.isEmpty() && hasListAddress(url);
        m_urlError->setText(url.isEmpty() ? texts.pleaseEnterUrl() : texts.pleaseEnterValidUrl());
    }
    m_urlError->setVisible(!urlOk);
    return remarkOk && urlOk;
}

void SubscriptionForm::onSaveClicked() {
    if (!validate()) {
        return;
    }
    Messenger* messenger = m_container.read(scaffoldMessengerKeyProvider)->current();
    try {
        m_notifier->submit();
    } catch (const std::exception& error) {
        if (messenger) {
            messenger->showSnackBar(messenger->texts().yourChangesNotSaved());
        }
        const std::string message = "SubscriptionForm: " + describeError(error);
        Logger::get("SubscriptionForm").fine(message);
        if (auto reporter = readIfProvided(m_container, crashReporterProvider)) {
            spawnGuarded(reporter->captureException(message + ".", {}));
        }
        return;
    }
    if (messenger) {
        messenger->showSnackBar(messenger->texts().yourChangesSavedSuccessfully());
    }
    if (Navigation* navigation = m_container.read(navigatorKeyProvider)->current()) {
        navigation->pop();
    }
}

void SubscriptionForm::onUpdateClicked() {
    if (m_notifier->state().updating) {
        return;
    }
    spawnGuarded([](std::shared_ptr<SubscriptionNotifier> notifier,
                    std::shared_ptr<GlobalKey<Messenger>> key) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            QCoro::Task<void> refresh = notifier->update();
            co_await refresh;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && key->current()) {
            key->current()->showSnackBar(importFailureMessage(failure, key->current()->texts()));
        }
    }(m_notifier, m_container.read(scaffoldMessengerKeyProvider)));
}

void SubscriptionForm::onScrolled() {
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    const int screenHeight = screen() ? screen()->size().height() : height();
    if (bar->maximum() - bar->value() <= screenHeight / pagingShare) {
        m_notifier->fetchMore();
    }
}
