#pragma once

#include <map>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

// What dpkg's database says of the machine's installed packages: what each depends on, its
// priority, and the services it ships that start at every boot. Read once, by dpkg-query; nothing
// is changed.
class InstalledPackages final {
public:
    // A service that starts at boot once its package is configured: a systemd unit with an
    // [Install] section that enables it (a template only with its DefaultInstance), or one the
    // package links into a target's .wants/ or .requires/ folder itself; or an init script with
    // runlevels to start in.
    struct BootService {
        QString package;
        // The unit's name as systemctl takes it; an init script's is its name with ".service".
        QString unit;
        // The init script's name, empty for a systemd unit.
        QString script;
        QString file;
    };

    static InstalledPackages read();

    bool isInstalled(const QString& name) const;
    // "required", "important", "standard", "optional"; empty when the package does not say.
    QString priority(const QString& name) const;
    // The packages and everything they need installed, through Pre-Depends and Depends (Recommends
    // are not installed with them): each installed alternative of a choice, each installed
    // package that provides a virtual one.
    std::set<QString> withDependencies(const QStringList& names) const;
    // The boot services of the packages, in the order of their files.
    std::vector<BootService> bootServices(const std::set<QString>& packages) const;

private:
    struct Package {
        QString priority;
        // Each entry one dependency: the names of its alternatives.
        std::vector<QStringList> needs;
    };

    std::map<QString, Package> m_packages;
    // A virtual package's name to the installed packages that provide it.
    std::map<QString, QStringList> m_providers;
};
