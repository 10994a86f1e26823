#pragma once

#include <QString>

#include "core/utils/application_folders.h"

// The platform's standard per-user folders of the application: its data in XDG_DATA_HOME
// (~/.local/share/skarnelio), its logs in XDG_STATE_HOME (~/.local/state/skarnelio), its
// configuration in XDG_CONFIG_HOME (~/.config/skarnelio). The assets are found from the
// executable's folder: its "data/assets" folder in the build tree, else the installation's
// share/skarnelio beside the bin/ folder.
class StandardApplicationFolders final : public ApplicationFolders {
public:
    // The relative place of the build tree's assets, from the executable's folder.
    static constexpr const char* assetsFolder = "data/assets";

    // The data-protection key's folder, and that of what Qt's widgets remember between runs.
    static QString configurationFolder();

    // Any path may be given instead (tests, a portable installation).
    explicit StandardApplicationFolders(QString applicationSupportPath = {},
                                        QString assetsPath = {}, QString logPath = {});

    QString applicationSupportPath() override;
    QString logPath() override;
    QString assetsPath() override;

private:
    QString m_applicationSupportPath;
    QString m_assetsPath;
    QString m_logPath;
};
