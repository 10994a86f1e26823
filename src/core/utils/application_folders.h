#pragma once

#include <QString>

// The folders of the application on this machine.
class ApplicationFolders {
public:
    virtual ~ApplicationFolders() = default;

    // The per-user folder of the application's own files (preferences, data files, the core's
    // files), without a trailing separator. It exists when the path is given: callers write into
    // it without creating it. StateError when it cannot be created.
    virtual QString applicationSupportPath() = 0;
    // The per-user folder of the application's logs (the core's log), kept apart from its data
    // so that a user finds, attaches or removes them alone; made like applicationSupportPath.
    virtual QString logPath() = 0;
    // The read-only folder of the packaged assets (geoip.dat, geosite.dat, the logo).
    virtual QString assetsPath() = 0;
};
