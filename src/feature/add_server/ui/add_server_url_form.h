#pragma once

#include <memory>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/navigation/global_key.h"
#include "core/navigation/messenger.h"
#include "core/navigation/navigation.h"

class AddServerNotifier;
class AppLocalizations;
class CrashReporter;
class HomeTabNotifier;
class LinkField;
class Logger;
class QCheckBox;
class RaisedButton;
class VpnConnectionStatusNotifier;
struct AddServerState;

// The Url mode of the add-server screen: the import field, the share choice and Save. Save checks
// the field (an empty one, or one of white space only, is said to be empty and runs nothing),
// runs the import and, when it succeeds, says so, empties the field, selects the servers tab of
// the home screen and closes the route; a failure shows the message of its kind and the route
// stays open.
class AddServerUrlForm final : public QWidget {
    Q_OBJECT

public:
    struct Context {
        std::shared_ptr<AddServerNotifier> notifier;
        std::shared_ptr<VpnConnectionStatusNotifier> connection;
        std::shared_ptr<HomeTabNotifier> homeTab;
        std::shared_ptr<GlobalKey<Navigation>> navigator;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
        // Null: failures are only logged.
        std::shared_ptr<CrashReporter> crashReporter;
    };

    explicit AddServerUrlForm(Context context, QWidget* parent = nullptr);

    LinkField* field() const { return m_field; }
    QCheckBox* shareBox() const { return m_share; }
    RaisedButton* saveButton() const { return m_save; }

protected:
    void changeEvent(QEvent* event) override;

private:
    using Text = QString (AppLocalizations::*)() const;

    void retranslate();
    // Shows the text under the field, or the help text again for null.
    void showFieldError(Text error);
    void onStateChanged(const AddServerState& state);
    void onSaveClicked();
    static QCoro::Task<void> save(QPointer<AddServerUrlForm> form, Context context);

    Context m_context;
    const Logger& m_logger;
    LinkField* m_field;
    QCheckBox* m_share;
    RaisedButton* m_save;
    // What the field's error says, kept to show it in another language.
    Text m_fieldError = nullptr;
};
