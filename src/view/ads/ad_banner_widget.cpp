/*
 * Asks the advertising service for a banner once, on a later event-loop turn than construction,
 * and lets the answer decide both visibility and size.
 */
#include "view/ads/ad_banner_widget.h"

#include <QPointer>
#include <QTimer>

#include "base/async/spawn_guarded.h"

AdBannerWidget::AdBannerWidget(std::shared_ptr<AdvertisingRepository> advertising, int placement,
                               std::optional<QSize> adSize, QMargins margin, QWidget* parent)
    : QWidget(parent),
      m_advertising(std::move(advertising)),
      m_placement(placement),
      m_adSize(adSize) {
    setContentsMargins(margin);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QTimer::singleShot(0, this, [this] { spawnGuarded(load(this, m_advertising)); });
}

// Static, with a QPointer, because the widget may be destroyed during the wait; the answer is then
// dropped. The shared pointer parameter keeps the service alive until the coroutine ends.
QCoro::Task<void> AdBannerWidget::load(QPointer<AdBannerWidget> slot,
                                       std::shared_ptr<AdvertisingRepository> advertising) {
    slot->m_asked = true;
    auto loading = advertising->loadBannerAd();
    auto banner = co_await loading;
    if (slot) {
        slot->m_banner = banner;
        slot->setVisible(banner.has_value());
        slot->updateGeometry();
    }
}

// An asked size of 300 × 250 with margins of 8 all round gives 316 × 266.
QSize AdBannerWidget::sizeHint() const {
    if (!m_banner) {
        return {0, 0};
    }
    const QMargins margin = contentsMargins();
    return m_adSize.value_or(QSize(320, 50)) +
           QSize(margin.left() + margin.right(), margin.top() + margin.bottom());
}
