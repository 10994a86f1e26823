/*
 * Passes a test's codes on as a signal only between start() and stop(); codes handed over at other
 * times are dropped, not queued.
 */
#pragma once

#include "core/system/qr_scan_source.h"

// Reports the codes a test hands it, while started.
class FakeQrScanSource final : public QrScanSource {
public:
    using QrScanSource::QrScanSource;

    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }

    void detect(const Codes& codes) {
        if (m_running) {
            Q_EMIT detected(codes);
        }
    }

private:
    bool m_running = false;
};
