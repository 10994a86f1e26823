#pragma once

#include <functional>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>
#include <QByteArray>

#include "base/async/clock.h"
#include "base/async/life_token.h"
#include "base/provider/provider.h"
#include "base/provider/provider_container.h"
#include "base/state/state_notifier.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/utils/connectivity_provider.h"
#include "feature/geo_data/geo_dat_repository.h"
#include "feature/geo_data/geo_release_source.h"
#include "feature/geo_data/geoip_assets_state.h"
#include "shared_channel/native_core_providers.h"

// Downloads the latest geoip.dat and geosite.dat, checks them, installs them together in the
// core's folder and imports them. Nothing is installed unless both files arrived and read as geo
// lists once their checksum line is cut (an error page never replaces working data); the files
// installed are the cut ones, which the core reads. Failures end in the state's error text.
class GeoipAssetsNotifier final : public StateNotifier<GeoipAssetsState> {
public:
    struct Dependencies {
        std::shared_ptr<SharedPreferencesRepository> preferences;
        std::shared_ptr<GeoDatRepository> geoData;
        std::shared_ptr<Connectivity> connectivity;
        // The release API, and the folder the files go to.
        std::string apiBase;
        std::function<std::string()> applicationSupportPath;
        Clock* clock = nullptr;
    };

    static constexpr std::int64_t smallestFile = 1024;

    explicit GeoipAssetsNotifier(Dependencies dependencies);
    ~GeoipAssetsNotifier() override;
    Q_DISABLE_COPY_MOVE(GeoipAssetsNotifier)

    // Does nothing while a download runs; never throws.
    QCoro::Task<void> downloadAssets();

    // The user-facing text of a failure.
    static std::string userFriendlyError(const std::exception& error);

private:
    QCoro::Task<QByteArray> downloadFile(std::string releasePath, std::string assetName,
                                         double from, double to);
    QCoro::Task<void> run();
    void setProgress(double progress);

    Dependencies m_dependencies;
    LifeToken m_life;
};

inline const Provider<GeoipAssetsNotifier> geoipAssetsNotifierProvider{
    "geoipAssetsNotifierProvider", [](ProviderContainer& container) {
        const auto core = container.read(nativeAppCoreProvider);
        return std::make_shared<GeoipAssetsNotifier>(GeoipAssetsNotifier::Dependencies{
            .preferences = container.read(sharedPreferencesRepositoryProvider),
            .geoData = container.read(geoDatRepositoryProvider),
            .connectivity = container.read(connectivityProvider),
            .apiBase = container.read(geoReleaseSourceProvider)->apiBase,
            .applicationSupportPath = [core] { return core->directory(); },
        });
    }};
