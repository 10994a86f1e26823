#pragma once

#include <memory>
#include <vector>

#include "base/async/completer.h"
#include "shared_channel/vpn_channel.h"

// The channel to the native core while start-up may still be copying the data files that a proxy
// core reads (the home screen paints before that copy): the calls that start a core wait until
// open(); every other call goes through at once.
class DataFilesGatedChannel final : public VpnChannel {
public:
    explicit DataFilesGatedChannel(std::shared_ptr<VpnChannel> channel);
    Q_DISABLE_COPY_MOVE(DataFilesGatedChannel)

    // The data files are in place (or their copy failed, which the start-up reports): the calls
    // held back go on, in the order they came.
    void open();
    bool isOpen() const { return m_open; }

    QCoro::Task<QVariant> invoke(std::string method, Arguments arguments) override;

private:
    std::shared_ptr<VpnChannel> m_channel;
    bool m_open = false;
    std::vector<std::shared_ptr<Completer<bool>>> m_waiting;
};
