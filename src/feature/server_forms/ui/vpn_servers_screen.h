#pragma once

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "base/provider/provider_container.h"
#include "core/model/vpn.h"
#include "feature/server_forms/server_form_check.h"
#include "feature/server_forms/vpn_server_form_notifier.h"

class ContainerBox;
class QScrollArea;
class ProtocolFormView;
class QCheckBox;
class RaisedButton;
template <class T>
class BorderedDropDownButton;

// The manual server form, as the add-server screen shows it in its manual mode: the protocol
// drop-down, the view of the chosen protocol, whether the server is shared, and Save.
//
// It owns no form data: it watches `vpnServerFormNotifier` of the container, shows every new
// state, and hands every action to the notifier. A protocol's view is kept while its identity (the
// variant and the stored server's id) stays the same, so its fields keep their editing text, and
// made afresh when another server or a blank form comes up.
//
// Save stores the server, says that it was added (or, for a stored server, updated), selects the
// home screen's servers tab and closes the current route. A form whose fields cannot connect is
// refused at those fields, each marked with the reason, and nothing is stored; Save works again
// once they are right. Any other failure shows a message by its kind, is logged and sent to the
// crash reporter, and leaves the form as it was. A press while a save runs is dropped. A failed
// WARP registration is said in a snack bar, with its reason where there is one.
class VpnServersScreen final : public QWidget {
    Q_OBJECT

public:
    // `server`: a stored server to edit, filled into the form at once. Without one the form shows
    // the notifier's state as it finds it (the none state, unless a list item filled it).
    explicit VpnServersScreen(ProviderContainer& container,
                              const std::optional<Vpn>& server = std::nullopt,
                              QWidget* parent = nullptr);
    ~VpnServersScreen() override;

    VpnServerFormNotifier& notifier() const { return *m_notifier; }

    // Leaving with entries not saved asks whether to save them or discard them. True when the
    // form may go: nothing was entered, or the entries were discarded. Save saves as the button
    // does, which closes the screen when it succeeds and marks the fields it refuses; the answer
    // is then false, as when the question is dismissed.
    QCoro::Task<bool> mayLeave();
    // The protocol view shown, nullptr for the none state.
    ProtocolFormView* view() const { return m_view; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void onStateChanged(const VpnServerFormState& state);
    void onSaveClicked();
    void showView(const VpnServerFormState& state, bool rebuild);
    void applyTexts();
    void showRefusals(const std::vector<FieldRefusal>& refusals);
    static QCoro::Task<void> save(QPointer<VpnServersScreen> screen);

    ProviderContainer& m_container;
    ProviderWatch<VpnServerFormNotifier> m_notifier;
    BorderedDropDownButton<VPNProtocol>* m_protocol;
    QWidget* m_viewHolder;
    ContainerBox* m_viewBox;
    QScrollArea* m_scroll;
    ProtocolFormView* m_view = nullptr;
    std::optional<QString> m_viewKey;
    QCheckBox* m_share;
    RaisedButton* m_save;
    bool m_saving = false;
};
