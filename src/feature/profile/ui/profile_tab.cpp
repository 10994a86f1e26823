/*
 * Shows one of three pages, by the account's status: the login and sign-up forms, the wait for the
 * email's confirmation, or the profile. A button checks its form's fields, and only a form that
 * passes calls the notifier; the result comes back as a new state. onState() compares that state
 * with the last one shown to decide which fields to fill or empty, then showState() draws the
 * rest. The chosen countries and their errors are kept in members of the tab, and showCountries()
 * must run after they change.
 */
#include "feature/profile/ui/profile_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "base/state/qt_listen.h"
#include "core/network/picture_download.h"
#include "feature/auth/auth_notifier.h"
#include "feature/profile/profile_validators.h"
#include "feature/profile/ui/profile_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "view/components/container_box.h"
#include "view/components/countries_dialog.h"
#include "view/components/list_info_button.h"
#include "view/components/raised_button.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/text_label.h"

namespace {

constexpr int avatarDiameter = 56;
constexpr int formTabsHeight = 520;

// The form whose request failed shows the error; the others do not.
std::size_t errorSlot(AuthOperation operation) {
    // The operation's number is the index into m_accountErrors, so the array needs a place for
    // each operation used with it.
    return static_cast<std::size_t>(operation);
}

// The service's words come in whatever language it writes; in a right-to-left interface they are
// isolated, so that their punctuation stays at their own end.
QString errorText(const AuthError& error) {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    switch (error.kind) {
        case AuthError::Kind::serviceMessage:
            return InterfaceLanguage::format().isolated(
                QString::fromStdString(error.serviceMessage));
        case AuthError::Kind::requestFailed:
            return texts.requestFailed();
        case AuthError::Kind::loginFailed:
            return texts.loginFailed();
        case AuthError::Kind::signUpFailed:
            return texts.signUpFailed();
        case AuthError::Kind::updateFailed:
            return texts.profileUpdateFailed();
        case AuthError::Kind::missingToken:
            return texts.sessionTokenMissing();
    }
    // Reached only by a value outside the kinds above. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return texts.requestFailed();
}

// Paints a circle on a transparent square. A null picture gives the letter on a coloured ground,
// which serves both before a download and when there is no picture.
QPixmap roundAvatar(const QPixmap& picture, const QString& letter) {
    QPixmap result(avatarDiameter, avatarDiameter);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, avatarDiameter, avatarDiameter);
    painter.setClipPath(circle);
    if (!picture.isNull()) {
        painter.drawPixmap(result.rect(),
                           picture.scaled(result.size(), Qt::KeepAspectRatioByExpanding,
                                          Qt::SmoothTransformation));
        return result;
    }
    painter.fillPath(circle, QColor::fromRgba(AppColors::secondAccent));
    painter.setPen(QColor::fromRgba(AppColors::text));
    painter.setFont(CustomTypography::h20b().font());
    painter.drawText(result.rect(), Qt::AlignCenter, letter);
    return result;
}

// Asks for a host as well as the scheme: a plain file name has neither, and an "ftp" address fails
// on its scheme.
bool isWebAddress(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url));
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
}

// The page becomes the parent of the widgets and so owns them. The stretch at the end keeps them
// together at the top when the page is higher than they are.
QWidget* column(std::initializer_list<QWidget*> widgets) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(16);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    layout->addStretch();
    return page;
}

// Makes a new indicator on each call with true, so callers call it only when loading really
// changes.
void showLoading(RaisedButton* button, bool loading) {
    button->setLabelWidget(loading ? new ProgressIndicator(24) : nullptr);
}

}  // namespace

// An empty picker is replaced by the countries dialog; passing one lets the caller supply the
// answer in another way.
ProfileTab::ProfileTab(std::shared_ptr<AuthNotifier> notifier, CountryPicker picker,
                       QWidget* parent)
    : QWidget(parent),
      m_notifier(std::move(notifier)),
      m_picker(picker ? std::move(picker) : CountryPicker(&CountriesDialog::openDialog)),
      m_views(new QStackedWidget),
      m_formTabs(new QTabBar),
      m_forms(new QStackedWidget) {
    // The error labels must exist before the forms are built, as the build methods place them in
    // their columns.
    for (auto*& label : m_accountErrors) {
        label = new TextLabel(ProfileTextField::errorStyle());
        label->hide();
    }
    auto* forms = new QWidget;
    auto* formsLayout = new QVBoxLayout(forms);
    formsLayout->setContentsMargins(0, 0, 0, 0);
    m_formTabs->addTab(QString());
    m_formTabs->addTab(QString());
    m_formTabs->setExpanding(true);
    // The forms are added in the order of the tabs, because the tab's index is used directly as
    // the form's index.
    m_forms->addWidget(buildLoginForm());
    m_forms->addWidget(buildSignUpForm());
    m_forms->setFixedHeight(formTabsHeight);
    formsLayout->addWidget(m_formTabs);
    formsLayout->addWidget(m_forms);
    formsLayout->addStretch();
    // The order of these three pages is fixed: showState() selects them by the numbers 0, 1 and 2,
    // and view() casts the same number to View.
    m_views->addWidget(forms);
    m_views->addWidget(buildConfirmation());
    m_views->addWidget(buildProfile());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ContainerBox(m_views));

    connect(m_formTabs, &QTabBar::currentChanged, m_forms, &QStackedWidget::setCurrentIndex);
    // Comes after all the pages are built, since it writes to widgets of each of them.
    retranslate();
    showState(m_notifier->state());
    // Stored before listening begins, so the first change is compared with what is on the screen
    // and not with a default state.
    m_shownState = m_notifier->state();
    listenWhileAlive(this, *m_notifier, [this](const AuthState& state) { onState(state); });
}

QWidget* ProfileTab::buildLoginForm() {
    m_loginTitle = new TextLabel(CustomTypography::h20b());
    m_loginEmail = new ProfileTextField;
    m_loginPassword = new ProfileTextField(ProfileTextField::Echo::hidden);
    m_loginButton = new RaisedButton(QString());
    connect(m_loginButton, &QPushButton::clicked, this, &ProfileTab::onLogin);
    // Enter in the password field submits the form like the button does, through the same checks.
    connect(m_loginPassword->edit(), &QLineEdit::returnPressed, this, &ProfileTab::onLogin);
    return column({m_loginTitle, m_loginEmail, m_loginPassword,
                   m_accountErrors[errorSlot(AuthOperation::login)], m_loginButton});
}

QWidget* ProfileTab::buildSignUpForm() {
    m_signUpTitle = new TextLabel(CustomTypography::h20b());
    m_signUpEmail = new ProfileTextField;
    m_signUpPassword = new ProfileTextField(ProfileTextField::Echo::hidden);
    m_signUpConfirmation = new ProfileTextField(ProfileTextField::Echo::hidden);
    m_signUpCountryRow = new ListInfoButton(QString(), QString());
    m_signUpCountryErrorLabel = new TextLabel(ProfileTextField::errorStyle());
    m_signUpCountryErrorLabel->hide();
    m_signUpButton = new RaisedButton(QString());
    // The flag tells the shared picker which form's country to set: true here, false for the
    // profile.
    connect(m_signUpCountryRow, &QPushButton::clicked, this,
            [this] { spawnGuarded(pickCountry(true)); });
    connect(m_signUpButton, &QPushButton::clicked, this, &ProfileTab::onSignUp);
    return column({m_signUpTitle, m_signUpEmail, m_signUpPassword, m_signUpConfirmation,
                   m_signUpCountryRow, m_signUpCountryErrorLabel,
                   m_accountErrors[errorSlot(AuthOperation::signUp)], m_signUpButton});
}

QWidget* ProfileTab::buildConfirmation() {
    m_confirmTitle = new TextLabel(CustomTypography::h20b());
    m_confirmMessage = new TextLabel(CustomTypography::body50r());
    m_confirmedButton = new QPushButton;
    m_confirmedButton->setProperty("variant", QStringLiteral("outlined"));
    // Only tells the notifier; the page changes when the resulting state arrives.
    connect(m_confirmedButton, &QPushButton::clicked, this,
            [this] { m_notifier->confirmEmailDone(); });
    return column({m_confirmTitle, m_confirmMessage, m_confirmedButton});
}

QWidget* ProfileTab::buildProfile() {
    m_avatar = new QLabel;
    m_avatar->setFixedSize(avatarDiameter, avatarDiameter);
    m_profileTitle = new TextLabel(CustomTypography::h20b());
    m_profileEmail = new TextLabel(CustomTypography::body50r());
    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(16);
    auto* names = new QVBoxLayout;
    names->addWidget(m_profileTitle);
    names->addWidget(m_profileEmail);
    headerLayout->addWidget(m_avatar);
    headerLayout->addLayout(names, 1);

    m_username = new ProfileTextField;
    m_profileCountryRow = new ListInfoButton(QString(), QString());
    m_profileCountryErrorLabel = new TextLabel(ProfileTextField::errorStyle());
    m_profileCountryErrorLabel->hide();
    m_saveButton = new RaisedButton(QString());
    m_logoutButton = new QPushButton;
    m_logoutButton->setProperty("variant", QStringLiteral("outlined"));
    connect(m_profileCountryRow, &QPushButton::clicked, this,
            [this] { spawnGuarded(pickCountry(false)); });
    connect(m_saveButton, &QPushButton::clicked, this, &ProfileTab::onSave);
    connect(m_logoutButton, &QPushButton::clicked, this, &ProfileTab::onLogout);
    return column({header, m_username, m_profileCountryRow, m_profileCountryErrorLabel,
                   m_accountErrors[errorSlot(AuthOperation::updateProfile)], m_saveButton,
                   m_logoutButton});
}

ProfileTab::View ProfileTab::view() const {
    // Relies on the pages having been added in the order of the View values.
    return static_cast<View>(m_views->currentIndex());
}

QString ProfileTab::signUpCountryError() const {
    return m_signUpCountryError.value_or(QString());
}

QString ProfileTab::profileCountryError() const {
    return m_profileCountryError.value_or(QString());
}

QString ProfileTab::accountError(AuthOperation form) const {
    const TextLabel* label = m_accountErrors[errorSlot(form)];
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false when
    // another page or tab is in front, and an error there would be lost.
    return label->isHidden() ? QString() : label->text();
}

// Handles what depends on a change rather than on the state alone. Fields the user types in are
// touched only on such changes, so a state that merely starts or ends loading leaves the typing
// alone.
void ProfileTab::onState(const AuthState& state) {
    const AuthState previous = m_shownState.value_or(AuthState{});
    m_shownState = state;
    const bool statusChanged = previous.status != state.status;
    if (statusChanged && state.status == AuthStatus::unauthenticated && state.lastEmail &&
        !state.lastEmail->empty()) {
        // Offers the last email for the next login, but only on the step into this status, so
        // later states don't overwrite what is typed.
        m_loginEmail->setText(QString::fromStdString(*state.lastEmail));
    }
    // Passwords stay in the fields only while they may still be needed.
    if (statusChanged && (state.status != AuthStatus::unauthenticated ||
                          previous.status == AuthStatus::authenticated)) {
        // A failed login keeps the passwords, because the status stays unauthenticated. Logging
        // in, going on to the email confirmation and logging out empty all three fields.
        m_loginPassword->setText(QString());
        m_signUpPassword->setText(QString());
        m_signUpConfirmation->setText(QString());
    }
    // Refilled only when the user changed, so that a failed save keeps what was typed.
    if (state.status == AuthStatus::authenticated && state.user &&
        (statusChanged || previous.user != state.user)) {
        // A user without a name gets an empty field, not the text of the user before.
        m_username->setText(QString::fromStdString(state.user->username.value_or(std::string())));
        m_profileCountry = state.user->country;
        m_profileCountryError.reset();
    }
    // Comes last, because it draws the country row from the value set just above.
    showState(state);
}

// Draws the parts that follow from the state alone, so it can be repeated with the same state. Any
// status other than the first two shows the profile page.
void ProfileTab::showState(const AuthState& state) {
    m_views->setCurrentIndex(state.status == AuthStatus::unauthenticated          ? 0
                             : state.status == AuthStatus::needsEmailConfirmation ? 1
                                                                                  : 2);
    showErrors(state);
    // Only a change reaches the buttons; otherwise each state during a request would put a new
    // indicator in them. All three change together, as the notifier has one loading flag for all
    // the forms.
    if (state.isLoading != m_loadingShown) {
        m_loadingShown = state.isLoading;
        for (auto* button : {m_loginButton, m_signUpButton, m_saveButton}) {
            showLoading(button, state.isLoading);
        }
    }
    const std::string email = state.user ? state.user->email : std::string();
    m_profileEmail->setText(QString::fromStdString(email));
    showAvatar(state);
    showCountries();
}

// The state holds at most one error, so at most one label shows and the others are emptied and
// hidden. A state without an error thus also removes an old one.
void ProfileTab::showErrors(const AuthState& state) {
    for (const AuthOperation form :
         {AuthOperation::login, AuthOperation::signUp, AuthOperation::updateProfile}) {
        TextLabel* label = m_accountErrors[errorSlot(form)];
        const bool own = state.error && state.error->operation == form;
        label->setText(own ? errorText(*state.error) : QString());
        label->setVisible(own);
    }
}

void ProfileTab::showAvatar(const AuthState& state) {
    const std::string email = state.user ? state.user->email : std::string();
    // An email starting with "a" gives "A"; without an email the translated placeholder is used.
    const QString letter = email.empty() ? InterfaceLanguage::texts().avatarPlaceholder()
                                         : QString::fromStdString(email).left(1).toUpper();
    const std::string url =
        state.user ? state.user->avatarUrl.value_or(std::string()) : std::string();
    // The address and the letter together identify what is drawn. If neither changed, the method
    // ends early, so the many states of a request don't load the same picture again.
    const std::string shown = url + '\n' + letter.toStdString();
    if (shown == m_avatarShown) {
        return;
    }
    m_avatarShown = shown;
    m_avatarUrl = url;
    // The letter is drawn first, so the previous user's picture goes at once and something is
    // shown if no picture comes.
    m_avatar->setPixmap(roundAvatar(QPixmap(), letter));
    // Pictures come only over the web: the address is the service's data.
    if (url.empty() || !isWebAddress(url)) {
        return;
    }
    // The coroutine takes its values as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone after this statement while the download is
    // still running.
    spawnGuarded(
        [](QPointer<ProfileTab> self, std::string address, QString initial) -> QCoro::Task<void> {
            QByteArray body;
            try {
                QCoro::Task<QByteArray> request =
                    PictureDownload::fetch(QString::fromStdString(address));
                body = co_await std::move(request);
            } catch (const std::exception&) {
                // A failed download is no error for the user: the letter stays.
                co_return;
            }
            QPixmap picture;
            // After the wait the tab may be gone, or another address may have become current; a
            // late picture is then dropped. Data that can't be read as a picture also leaves the
            // letter.
            if (self && self->m_avatarUrl == address && picture.loadFromData(body)) {
                self->m_avatar->setPixmap(roundAvatar(picture, initial));
            }
        }(this, url, letter));
}

// Draws both forms' country rows and errors from the members, whichever of them changed. A country
// without a label shows the request to select one.
void ProfileTab::showCountries() {
    const auto& texts = InterfaceLanguage::texts();
    m_signUpCountryRow->setInfo(
        ProfileValidators::countryLabel(m_signUpCountry, InterfaceLanguage::format())
            .value_or(texts.selectCountry()));
    m_profileCountryRow->setInfo(
        ProfileValidators::countryLabel(m_profileCountry, InterfaceLanguage::format())
            .value_or(texts.selectCountry()));
    m_signUpCountryErrorLabel->setText(m_signUpCountryError.value_or(QString()));
    m_signUpCountryErrorLabel->setVisible(m_signUpCountryError.has_value());
    m_profileCountryErrorLabel->setText(m_profileCountryError.value_or(QString()));
    m_profileCountryErrorLabel->setVisible(m_profileCountryError.has_value());
}

void ProfileTab::onLogin() {
    // The Enter key can get here while a request runs, so a second login is stopped here and not
    // only at the button.
    if (m_notifier->state().isLoading) {
        return;
    }
    const auto& texts = InterfaceLanguage::texts();
    // Both fields are checked before either result is used, so two wrong fields show their errors
    // together. Setting an empty result removes the error of the last attempt.
    m_loginEmail->setError(ProfileValidators::email(m_loginEmail->text(), texts));
    m_loginPassword->setError(ProfileValidators::password(m_loginPassword->text(), texts));
    if (m_loginEmail->error() || m_loginPassword->error()) {
        return;
    }
    // Spaces around the email are dropped, while the password goes out exactly as typed.
    spawnGuarded(m_notifier->login(m_loginEmail->text().trimmed().toStdString(),
                                   m_loginPassword->text().toStdString()));
}

void ProfileTab::onSignUp() {
    if (m_notifier->state().isLoading) {
        return;
    }
    const auto& texts = InterfaceLanguage::texts();
    m_signUpEmail->setError(ProfileValidators::email(m_signUpEmail->text(), texts));
    m_signUpPassword->setError(ProfileValidators::password(m_signUpPassword->text(), texts));
    // Compared with the password as it is now, so a password edited after it was confirmed is
    // noticed.
    m_signUpConfirmation->setError(ProfileValidators::passwordConfirmation(
        m_signUpConfirmation->text(), m_signUpPassword->text(), texts));
    if (m_signUpEmail->error() || m_signUpPassword->error() || m_signUpConfirmation->error()) {
        return;
    }
    // The country is checked after the fields, so its error appears only once they pass. It stays
    // until a country is picked.
    if (!m_signUpCountry) {
        m_signUpCountryError = texts.countryRequired();
        showCountries();
        return;
    }
    spawnGuarded(m_notifier->signUp(*m_signUpCountry, m_signUpEmail->text().trimmed().toStdString(),
                                    m_signUpPassword->text().toStdString()));
}

void ProfileTab::onSave() {
    if (m_notifier->state().isLoading) {
        return;
    }
    const auto& texts = InterfaceLanguage::texts();
    m_username->setError(ProfileValidators::username(m_username->text(), texts));
    if (m_username->error()) {
        return;
    }
    // Uses the label as the test, so an absent or empty code and "all" count as no country. A code
    // that passes is therefore present, and can be dereferenced below.
    if (!ProfileValidators::countryLabel(m_profileCountry, InterfaceLanguage::format())) {
        m_profileCountryError = texts.countryRequired();
        showCountries();
        return;
    }
    spawnGuarded(
        m_notifier->updateProfile(*m_profileCountry, m_username->text().trimmed().toStdString()));
}

void ProfileTab::onLogout() {
    // Ignored during a request, like the other buttons.
    if (!m_notifier->state().isLoading) {
        m_notifier->logout();
    }
}

// Serves both forms. The flag is a parameter by value, so it is still there when the coroutine
// goes on after the dialog.
QCoro::Task<void> ProfileTab::pickCountry(bool forSignUp) {
    const QPointer<ProfileTab> self(this);
    QCoro::Task<std::optional<std::string>> picking = m_picker(this);
    const std::optional<std::string> code = co_await std::move(picking);
    // The tab can be deleted while the picker is open, so members are reached only after this
    // check. Closing the picker without a choice keeps the former country and its error.
    if (!self || !code) {
        co_return;
    }
    if (forSignUp) {
        self->m_signUpCountry = code;
        // A choice answers the error, so it goes at once and not at the next press of the button.
        self->m_signUpCountryError.reset();
    } else {
        self->m_profileCountry = code;
        self->m_profileCountryError.reset();
    }
    self->showCountries();
}

// The widgets are built with empty texts and get their words here, both at construction and on
// each change of language.
void ProfileTab::retranslate() {
    const auto& texts = InterfaceLanguage::texts();
    m_formTabs->setTabText(0, texts.login());
    m_formTabs->setTabText(1, texts.signUp());
    m_loginTitle->setText(texts.welcomeBack());
    m_loginEmail->setLabel(texts.emailLabel());
    m_loginPassword->setLabel(texts.passwordLabel());
    m_loginButton->setText(texts.login());
    m_signUpTitle->setText(texts.createAccount());
    m_signUpEmail->setLabel(texts.emailLabel());
    m_signUpPassword->setLabel(texts.passwordLabel());
    m_signUpConfirmation->setLabel(texts.confirmPasswordLabel());
    m_signUpCountryRow->setTitle(texts.countryConnectFrom());
    m_signUpButton->setText(texts.signUp());
    m_confirmTitle->setText(texts.confirmEmailTitle());
    m_confirmMessage->setText(texts.confirmEmailMessage());
    m_confirmedButton->setText(texts.confirmEmailDone());
    m_profileTitle->setText(texts.profile());
    m_username->setLabel(texts.username());
    m_profileCountryRow->setTitle(texts.countryLabel());
    m_saveButton->setText(texts.saveChanges());
    m_logoutButton->setText(texts.logout());
    // The countries' names and the request errors are words too: they are made again from the
    // stored codes and from the notifier's present error.
    showCountries();
    showErrors(m_notifier->state());
}

void ProfileTab::changeEvent(QEvent* event) {
    // The base class still gets every event, this one included.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}
