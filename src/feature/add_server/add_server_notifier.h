#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/async/life_token.h"
#include "base/provider/provider.h"
#include "base/state/state_notifier.h"
#include "core/app/vpn_connection_status.h"
#include "core/model/vpn.h"
#include "feature/add_server/add_server_state.h"
#include "feature/add_server/refused_links.h"

class LinkImporter;

// The import behind the add-server screen (and the developer tools): the field's text and share
// choice, and submit(), which hands them to the LinkImporter with a context of its own.
class AddServerNotifier final : public StateNotifier<AddServerState> {
public:
    explicit AddServerNotifier(std::shared_ptr<LinkImporter> importer);
    Q_DISABLE_COPY_MOVE(AddServerNotifier)

    // What the connection engine reported last; a list that cannot be reached directly is fetched
    // through the local proxy while it says connected. Empty until the caller fills it.
    void setConnectionStatus(VPNConnectionStatus status) { m_connection = status; }

    // Imports the field's text (see LinkImporter::submit for what it gives and how it fails).
    // `loading` is set while it runs and cleared on every path; the field is emptied on success.
    // A second call while one runs fails with StateError and changes nothing.
    QCoro::Task<std::vector<Vpn>> submit();

    // Whether the last import sent a crash report of its own (a link of it failed): the caller
    // then sends none for its failure, so that one import makes at most one report.
    bool lastImportReported() const { return m_lastImportReported; }
    // The links of the last import that were not added, by why.
    const RefusedLinks& lastImportRefused() const { return m_lastImportRefused; }

    void setUrl(std::string text);
    void setPublic(std::optional<bool> value);  // unset is false
    void resetLoading();
    void setIsQRCodeStatus();
    void resetQRCodeStatus();

private:
    std::shared_ptr<LinkImporter> m_importer;
    std::optional<VPNConnectionStatus> m_connection;
    bool m_lastImportReported = false;
    RefusedLinks m_lastImportRefused;
    LifeToken m_life;
};

// The import of the add-server screen, while the screen (or another user) watches it.
extern const Provider<AddServerNotifier> addServerNotifier;
