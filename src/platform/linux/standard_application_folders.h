#pragma once

#include <QString>

#include "core/utils/application_folders.h"

// The platform's standard per-user data folder of the application (on Linux
// ~/.local/share/skarnelio, following XDG_DATA_HOME), and the assets in the "data/assets" folder
// beside the executable.
class StandardApplicationFolders final : public ApplicationFolders {
public:
    // The relative place of the packaged assets, from the executable's folder.
    static constexpr const char* assetsFolder = "data/assets";

    // Either path may be given instead (tests, a portable installation).
    explicit StandardApplicationFolders(QString applicationSupportPath = {},
                                        QString assetsPath = {});

    QString applicationSupportPath() override;
    QString assetsPath() override;

private:
    QString m_applicationSupportPath;
    QString m_assetsPath;
};
