#pragma once

#include <memory>

#include <QWidget>

#include "feature/geo_data/geoip_assets_state.h"

class Clock;
class GeoipAssetsNotifier;
class ProgressIndicator;
class QProgressBar;
class QPushButton;
class RelativeTimeTicker;
class TextLabel;

// The tile that downloads fresh geo data files: how long ago the last download was (kept true as
// `clock` moves, while the tile shows), the progress while a download runs, and a failure with
// Retry.
class GeoipDownloadAction final : public QWidget {
    Q_OBJECT

public:
    GeoipDownloadAction(std::shared_ptr<GeoipAssetsNotifier> notifier, Clock& clock,
                        QWidget* parent = nullptr);

    QString subtitle() const;
    QString progressText() const;
    QString errorText() const;
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* retryButton() const { return m_retry; }

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void showState(const GeoipAssetsState& state);
    QString subtitleOf(const GeoipAssetsState& state) const;

    std::shared_ptr<GeoipAssetsNotifier> m_notifier;
    Clock& m_clock;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    RelativeTimeTicker* m_subtitleTicker;
    ProgressIndicator* m_spinner;
    QPushButton* m_download;
    QPushButton* m_retryInline;
    QWidget* m_progressBox;
    QProgressBar* m_progress;
    TextLabel* m_progressText;
    QWidget* m_errorBox;
    TextLabel* m_error;
    QPushButton* m_retry;
};
