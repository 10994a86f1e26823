#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "base/state/state_notifier.h"
#include "core/repository/dao/vpn_with_status.h"
#include "feature/speed_tester/speed_tester_state.h"

class ProviderContainer;
struct FastServersDialogShown;

// Shows nothing itself: when a best-server search publishes servers, it opens a dialog with the
// fastest few over its window, once per result (`FastServersDialogShown`). Closing the dialog or
// picking a server in it takes the result back, so it does not open again for the same result. A
// search that found no live server is told once (`noneAnswered`) and taken back as well.
class FastServersDialog final : public QWidget {
    Q_OBJECT

public:
    using Pick = std::function<void(const VpnWithStatus&)>;

    struct Context {
        std::shared_ptr<StateNotifier<SpeedTesterState>> tester;
        std::shared_ptr<FastServersDialogShown> shown;
        std::function<void()> clearBestServers;
        // Moves the running tutorial on to the step that points at the dialog.
        std::function<void()> nextStep;
        // Makes the picked server the current one, as a pick on the servers tab does.
        Pick pick;
        std::function<bool()> debugView;
        // Tells the user that the search ended without one server answering.
        std::function<void()> noneAnswered;
    };

    static constexpr std::size_t shownServers = 4;

    // Over the services of the run, with `pick` for a server chosen in the dialog; nothing when
    // the run has no tester.
    static FastServersDialog* create(ProviderContainer& container, Pick pick, QWidget* parent);

    FastServersDialog(Context context, QWidget* parent);

    // The dialog with `servers` over the window of `context`; completes with the server picked,
    // none when it was closed.
    static QCoro::Task<std::optional<VpnWithStatus>> dialog(QWidget* context,
                                                            std::vector<VpnWithStatus> servers,
                                                            std::function<bool()> debugView);

    void selectVpn(const VpnWithStatus& server);

private:
    void onTesterChanged(const SpeedTesterState& state);
    QCoro::Task<void> open(std::vector<VpnWithStatus> servers);

    Context m_context;
};
