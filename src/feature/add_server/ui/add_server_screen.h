#pragma once

#include <memory>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "base/provider/provider_container.h"
#include "feature/add_server/add_server_notifier.h"
#include "feature/add_server/server_form_type.h"
#include "feature/add_server/ui/qr_reader_screen.h"
#include "view/router/back_guard.h"
#include "view/router/route.h"

class AddServerUrlForm;
class QStackedWidget;
class ScreenAppBar;
class VpnServersScreen;

// The screen of "/add-server" ("Connection"): the mode selector, then the Url form, the form by
// hand or the QR reader by the mode chosen last, then the banner slot. Opened with a link (a deep
// link's), it shows the Url form with the link in its field after its first frame. The form by
// hand (VpnServersScreen) is made when its mode is first chosen; the QR reader exists only while
// its mode is chosen. The back arrow asks first when the form by hand holds entries not saved,
// and shows that form when they are to be saved.
class AddServerScreen final : public QWidget, public BackGuard {
    Q_OBJECT

public:
    // "/add-server", taking the extra argument as the initial link when it is a QString.
    static Route getRoute(ProviderContainer& container);

    AddServerScreen(ProviderContainer& container, QString initialLink, QWidget* parent = nullptr);

    ScreenAppBar* appBar() const { return m_appBar; }
    AddServerUrlForm* urlForm() const { return m_urlForm; }
    // The QR reader while its mode is chosen, else nullptr.
    QRReaderScreen* qrReader() const { return m_qrReader; }
    QWidget* currentMode() const;
    // The form by hand, nullptr until its mode is first chosen.
    VpnServersScreen* manualForm() const { return m_manual; }

    QCoro::Task<bool> mayPop() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void onTypeChanged(ServerFormType type);
    void onBackClicked();
    QCoro::Task<void> leave();
    void showInitialLink();

    ProviderContainer& m_container;
    ProviderWatch<AddServerNotifier> m_notifier;
    std::shared_ptr<ServerFormTypeTabNotifier> m_tab;
    QString m_initialLink;
    ScreenAppBar* m_appBar;
    QStackedWidget* m_modes;
    AddServerUrlForm* m_urlForm;
    // The form by hand, made when its mode is first chosen.
    VpnServersScreen* m_manual;
    QPointer<QRReaderScreen> m_qrReader;
};
