#pragma once

#include <memory>
#include <optional>

#include <QMargins>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "core/services/advertising_repository.h"

// A banner slot of a screen. After its first frame it asks the advertising service for a banner
// and keeps the answer while it lives; without a banner (always, on the desktop) it takes no room
// and shows nothing.
class AdBannerWidget final : public QWidget {
    Q_OBJECT

public:
    // `placement` says which slot of which screen this is (0 to 5); `adSize` the size a slot asks
    // for when it is not the standard banner (one asks for 300 × 250).
    AdBannerWidget(std::shared_ptr<AdvertisingRepository> advertising, int placement,
                   std::optional<QSize> adSize = std::nullopt, QMargins margin = {},
                   QWidget* parent = nullptr);

    int placement() const { return m_placement; }
    bool hasAsked() const { return m_asked; }
    const std::optional<AdBanner>& banner() const { return m_banner; }

    QSize sizeHint() const override;

private:
    static QCoro::Task<void> load(QPointer<AdBannerWidget> slot,
                                  std::shared_ptr<AdvertisingRepository> advertising);

    std::shared_ptr<AdvertisingRepository> m_advertising;
    int m_placement;
    std::optional<QSize> m_adSize;
    bool m_asked = false;
    std::optional<AdBanner> m_banner;
};
