#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "feature/auth/auth_state.h"

class AuthNotifier;
class ListInfoButton;
class ProfileTextField;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class RaisedButton;
class TextLabel;

// The account tab of the home screen: login and sign-up forms for a signed-out user, the e-mail
// confirmation after a sign-up, the profile form for a signed-in one. The fields keep what was
// typed while the user moves between tabs.
class ProfileTab final : public QWidget {
    Q_OBJECT

public:
    // Answers with a lower-case country code, or none when the picker was closed.
    using CountryPicker = std::function<QCoro::Task<std::optional<std::string>>(QWidget* context)>;

    // The picker defaults to the countries dialog; tests give their own answer.
    explicit ProfileTab(std::shared_ptr<AuthNotifier> notifier, CountryPicker picker = {},
                        QWidget* parent = nullptr);

    enum class View { forms, confirmation, profile };
    View view() const;

    // The parts the tests drive, in the order the forms show them.
    QTabBar* formTabs() const { return m_formTabs; }
    ProfileTextField* loginEmail() const { return m_loginEmail; }
    ProfileTextField* loginPassword() const { return m_loginPassword; }
    RaisedButton* loginButton() const { return m_loginButton; }
    ProfileTextField* signUpEmail() const { return m_signUpEmail; }
    ProfileTextField* signUpPassword() const { return m_signUpPassword; }
    ProfileTextField* signUpConfirmation() const { return m_signUpConfirmation; }
    ListInfoButton* signUpCountryRow() const { return m_signUpCountryRow; }
    RaisedButton* signUpButton() const { return m_signUpButton; }
    QPushButton* confirmedButton() const { return m_confirmedButton; }
    ProfileTextField* username() const { return m_username; }
    ListInfoButton* profileCountryRow() const { return m_profileCountryRow; }
    RaisedButton* saveButton() const { return m_saveButton; }
    QPushButton* logoutButton() const { return m_logoutButton; }
    // The country messages and the error text of a form's request as shown; empty when hidden.
    QString signUpCountryError() const;
    QString profileCountryError() const;
    QString accountError(AuthOperation form) const;
    std::optional<std::string> signUpCountry() const { return m_signUpCountry; }
    std::optional<std::string> profileCountry() const { return m_profileCountry; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildLoginForm();
    QWidget* buildSignUpForm();
    QWidget* buildConfirmation();
    QWidget* buildProfile();
    void onState(const AuthState& state);
    void onLogin();
    void onSignUp();
    void onSave();
    void onLogout();
    QCoro::Task<void> pickCountry(bool forSignUp);
    void showCountries();
    void showState(const AuthState& state);
    void showErrors(const AuthState& state);
    void showAvatar(const AuthState& state);
    void retranslate();

    std::shared_ptr<AuthNotifier> m_notifier;
    CountryPicker m_picker;
    std::optional<AuthState> m_shownState;
    std::optional<std::string> m_signUpCountry;
    std::optional<std::string> m_profileCountry;
    std::optional<QString> m_signUpCountryError;
    std::optional<QString> m_profileCountryError;
    std::string m_avatarUrl;
    std::string m_avatarShown;  // the address and the letter the avatar shows
    bool m_loadingShown = false;

    QStackedWidget* m_views;
    QTabBar* m_formTabs;
    QStackedWidget* m_forms;
    TextLabel* m_loginTitle;
    ProfileTextField* m_loginEmail;
    ProfileTextField* m_loginPassword;
    RaisedButton* m_loginButton;
    TextLabel* m_signUpTitle;
    ProfileTextField* m_signUpEmail;
    ProfileTextField* m_signUpPassword;
    ProfileTextField* m_signUpConfirmation;
    ListInfoButton* m_signUpCountryRow;
    TextLabel* m_signUpCountryErrorLabel;
    RaisedButton* m_signUpButton;
    TextLabel* m_confirmTitle;
    TextLabel* m_confirmMessage;
    QPushButton* m_confirmedButton;
    QLabel* m_avatar;
    TextLabel* m_profileTitle;
    TextLabel* m_profileEmail;
    ProfileTextField* m_username;
    ListInfoButton* m_profileCountryRow;
    TextLabel* m_profileCountryErrorLabel;
    RaisedButton* m_saveButton;
    QPushButton* m_logoutButton;
    // One error text per view, since only one view shows at a time.
    // One per form (AuthOperation).
    TextLabel* m_accountErrors[3];
};
