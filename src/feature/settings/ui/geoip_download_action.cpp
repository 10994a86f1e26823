/*
 * Shows one GeoipAssetsNotifier as a clickable tile. showState turns a notifier state into texts
 * and visibility; it runs at construction, when the notifier reports a change and when the
 * language changes. The three buttons and a click on the tile itself lead to start(), which only
 * asks the notifier to download: the widgets follow once the state does. The subtitle has a second
 * source of updates, a ticker that rewrites it as the clock moves.
 */
#include "feature/settings/ui/geoip_download_action.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/async/clock.h"
#include "base/async/spawn_guarded.h"
#include "base/state/qt_listen.h"
#include "feature/geo_data/geoip_assets_notifier.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/relative_time_ticker.h"
#include "view/widgets/text_label.h"

namespace {

// The last download as a time point of Clock, so that it can be set against m_clock.now(); none
// when the state holds no download time.
std::optional<Clock::TimePoint> geoipDownloadedAt(const GeoipAssetsState& state) {
    if (!state.lastDownloadTime) {
        return std::nullopt;
    }
    return Clock::TimePoint(state.lastDownloadTime->instant());
}

}  // namespace

// The clock is kept by reference and must outlive the tile, while the notifier is shared. Both
// ticker callbacks read the notifier's state when they are called, so they never work on a stale
// copy.
GeoipDownloadAction::GeoipDownloadAction(std::shared_ptr<GeoipAssetsNotifier> notifier,
                                         Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_notifier(std::move(notifier)),
      m_clock(clock),
      m_title(new TextLabel(CustomTypography::body100r())),
      m_subtitle(new TextLabel(CustomTypography::body50r().withColor(AppColors::mutedText))),
      m_subtitleTicker(new RelativeTimeTicker(
          m_subtitle, clock,
          [this]() -> std::optional<Clock::TimePoint> {
              return geoipDownloadedAt(m_notifier->state());
          },
          [this] { m_subtitle->setText(subtitleOf(m_notifier->state())); })),
      m_spinner(new ProgressIndicator(24)),
      m_download(new QPushButton),
      m_retryInline(new QPushButton),
      m_progressBox(new QWidget),
      m_progress(new QProgressBar),
      m_progressText(new TextLabel(CustomTypography::body50r())),
      m_errorBox(new QWidget),
      m_error(new TextLabel(CustomTypography::body50r().withColor(AppColors::error))),
      m_retry(new QPushButton) {
    m_retryInline->setProperty("variant", QStringLiteral("text"));
    m_retry->setProperty("variant", QStringLiteral("text"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* row = new QHBoxLayout;
    row->addLayout(texts, 1);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_download, 0, Qt::AlignVCenter);
    row->addWidget(m_retryInline, 0, Qt::AlignVCenter);

    // The bar counts in thousandths, so showState turns a progress of 0.25 into 250.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    auto* progressLayout = new QVBoxLayout(m_progressBox);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(m_progress);
    progressLayout->addWidget(m_progressText);

    m_errorBox->setObjectName(QStringLiteral("geoipError"));
    // The object name in the selector keeps the border on the box itself; a bare rule would also
    // reach the label and the button inside it.
    m_errorBox->setStyleSheet(
        QStringLiteral("#geoipError { border: 1px solid %1; border-radius: 8px; }")
            .arg(QColor::fromRgba(AppColors::error).name()));
    auto* errorLayout = new QHBoxLayout(m_errorBox);
    errorLayout->addWidget(m_error, 1);
    errorLayout->addWidget(m_retry);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addLayout(row);
    layout->addWidget(m_progressBox);
    layout->addWidget(m_errorBox);
    for (auto* button : {m_download, m_retryInline, m_retry}) {
        connect(button, &QPushButton::clicked, this, &GeoipDownloadAction::start);
    }
    setCursor(Qt::PointingHandCursor);
    // The first call fills the tile from the state as it is now; the listener takes over for later
    // changes.
    showState(m_notifier->state());
    listenWhileAlive(this, *m_notifier,
                     [this](const GeoipAssetsState& state) { showState(state); });
}

// Relative to the clock's present moment, so the same state gives different texts over time.
// Without a recorded download the hint takes its place.
QString GeoipDownloadAction::subtitleOf(const GeoipAssetsState& state) const {
    const auto& texts = InterfaceLanguage::texts();
    const std::optional<Clock::TimePoint> at = geoipDownloadedAt(state);
    return at ? texts.lastDownloaded(InterfaceLanguage::format().relativeTime(*at, m_clock.now()))
              : texts.downloadGeoipAssetsHint();
}

// A running download hides the Download and inline Retry buttons, but the tile still takes clicks;
// the check keeps such a click from starting a second download.
void GeoipDownloadAction::start() {
    if (!m_notifier->state().isDownloading) {
        spawnGuarded(m_notifier->downloadAssets());
    }
}

void GeoipDownloadAction::showState(const GeoipAssetsState& state) {
    const auto& texts = InterfaceLanguage::texts();
    m_title->setText(texts.downloadGeoipAssets());
    m_subtitle->setText(subtitleOf(state));
    m_subtitleTicker->follow();
    m_spinner->setVisible(state.isDownloading);
    m_download->setText(texts.download());
    // Spinner, Download and inline Retry share one place in the row, and exactly one of them
    // shows: the spinner while downloading, otherwise Retry after an error and Download without
    // one.
    m_download->setVisible(!state.isDownloading && !state.error);
    m_retryInline->setText(texts.retry());
    m_retryInline->setVisible(!state.isDownloading && state.error.has_value());
    m_progressBox->setVisible(state.isDownloading);
    // Both conversions cut off the fraction: 0.999 gives 999 on the bar and 99% in the text. The
    // file name changes at one half, so 0.49 still names geoip.dat and 0.5 names geosite.dat.
    m_progress->setValue(static_cast<int>(state.progress * 1000));
    m_progressText->setText(
        InterfaceLanguage::format().number(static_cast<int>(state.progress * 100)) +
        QStringLiteral("% ") +
        (state.progress < 0.5 ? QStringLiteral("Downloading geoip.dat...")
                              : QStringLiteral("Downloading geosite.dat...")));
    m_errorBox->setVisible(state.error.has_value());
    m_error->setText(QString::fromStdString(state.error.value_or("")));
    m_retry->setText(texts.retry());
}

QString GeoipDownloadAction::subtitle() const {
    return m_subtitle->text();
}

// isHidden() reports the box's own flag, not whether it is on screen, so the answer is right even
// before the tile's window is shown.
QString GeoipDownloadAction::progressText() const {
    return m_progressBox->isHidden() ? QString() : m_progressText->text();
}

QString GeoipDownloadAction::errorText() const {
    return m_errorBox->isHidden() ? QString() : m_error->text();
}

// The release must fall inside the tile, so dragging off it before letting go cancels the click. A
// click on a button is consumed by that button and does not start twice.
void GeoipDownloadAction::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        start();
    }
    QWidget::mouseReleaseEvent(event);
}

// The half-pixel inset puts the centre of the one-pixel pen inside the edge, so the outline is not
// cut off by the widget's bounds.
void GeoipDownloadAction::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::outline), 1));
    painter.setBrush(QColor::fromRgba(AppColors::surface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void GeoipDownloadAction::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        showState(m_notifier->state());
    }
    QWidget::changeEvent(event);
}
