/*
 * Holds the state of one import form and runs its import. submit() marks the state as loading,
 * gives the LinkImporter a fresh ImportContext and, when the import ends, copies what that context
 * learned back into the state. The setters each replace the state with a changed copy.
 */
#include "feature/add_server/add_server_notifier.h"

#include "base/async/scope_exit.h"
#include "base/errors/errors.h"
#include "base/provider/provider_container.h"
#include "feature/add_server/import_context.h"
#include "feature/add_server/link_importer.h"
#include "feature/add_server/link_importer_provider.h"

const Provider<AddServerNotifier> addServerNotifier{
    "addServerNotifier",
    [](ProviderContainer& container) {
        return std::make_shared<AddServerNotifier>(container.read(linkImporterProvider));
    },
    ProviderLifetime::WhileWatched};

AddServerNotifier::AddServerNotifier(std::shared_ptr<LinkImporter> importer)
    : StateNotifier(AddServerState{}), m_importer(std::move(importer)) {}

QCoro::Task<std::vector<Vpn>> AddServerNotifier::submit() {
    // The flag in the state is itself the guard against a second run, so it is tested before
    // anything is changed and set before the first wait.
    if (state().isLoading()) {
        throw StateError("an import is running already");
    }
    setState(state().copyWith(
        {.loading = std::optional<bool>(true), .ipLookUpError = false, .httpRequestError = false}));
    // The notifier may be destroyed while the import waits; the watch lets the end of the run find
    // that out before it touches a member.
    const LifeToken::Watch alive = m_life.watch();
    auto importer = m_importer;
    auto context = std::make_shared<ImportContext>(state().isPublic);
    bool imported = false;
    // Runs on success and on an exception alike. It refers to the locals above, so it must be
    // declared after them to be destroyed first.
    const ScopeExit importEnded([this, &alive, &context, &imported] {
        if (alive.expired()) {
            return;
        }
        m_lastImportReported = context->reported;
        m_lastImportRefused = context->refused;
        AddServerState next = state().copyWith({.isPublic = context->isPublic,
                                                .loading = std::optional<bool>(false),
                                                .ipLookUpError = context->ipLookUpError,
                                                .httpRequestError = context->httpRequestError});
        // After a failure the text stays in the field, so that it can be corrected and sent again.
        if (imported) {
            next.url.clear();
        }
        setState(std::move(next));
    });
    QCoro::Task<std::vector<Vpn>> import = importer->submit(state().url, context, m_connection);
    std::vector<Vpn> servers = co_await import;
    imported = true;
    co_return servers;
}

void AddServerNotifier::setUrl(std::string text) {
    setState(state().copyWith({.url = std::move(text)}));
}

void AddServerNotifier::setPublic(std::optional<bool> value) {
    setState(state().copyWith({.isPublic = value.value_or(false)}));
}

void AddServerNotifier::resetLoading() {
    setState(state().copyWith({.loading = std::optional<bool>(false)}));
}

void AddServerNotifier::setIsQRCodeStatus() {
    setState(state().copyWith({.isQRCode = true}));
}

void AddServerNotifier::resetQRCodeStatus() {
    setState(state().copyWith({.isQRCode = false}));
}
