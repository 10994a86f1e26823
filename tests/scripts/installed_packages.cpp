/*
 * Builds a picture of the installed packages from one dpkg-query listing and answers questions
 * about it. read() parses the listing into two maps, packages by name and providers by virtual
 * name, and withDependencies() walks both to close a list of names over its dependencies.
 * bootServices() takes such a set but not the maps: it asks dpkg-query again who owns each unit
 * and init script, then reads those files from disk to decide which start at boot.
 */
#include "installed_packages.h"

#include <deque>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString dpkgQuery(const QStringList& arguments) {
    QProcess process;
    // No shell is involved, so the * of a pattern reaches dpkg-query unexpanded.
    process.start(QStringLiteral("dpkg-query"), arguments);
    process.waitForFinished(60000);
    // -S ends with 1 when one of its patterns matches nothing; what matched is still printed.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// "name:arch (>= 1.2)" to "name".
QString packageName(const QString& written) {
    QString name = written.trimmed();
    // Without a match indexOf gives -1, and left(-1) returns the whole string, so a bare name
    // passes unchanged.
    name = name.left(name.indexOf(QRegularExpression(QStringLiteral("[ (:]"))));
    return name;
}

// Splits on commas, then on bars: "debconf (>= 0.5) | debconf-2.0, libc6" gives {debconf,
// debconf-2.0} and {libc6}. An empty field gives no entries, and each entry holds at least one
// name, which read() relies on when it takes front().
std::vector<QStringList> dependencies(const QString& field) {
    std::vector<QStringList> entries;
    for (const QString& entry : field.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList alternatives;
        for (const QString& alternative : entry.split(QLatin1Char('|'))) {
            alternatives << packageName(alternative);
        }
        entries.push_back(alternatives);
    }
    return entries;
}

// An unreadable file gives an empty text, which the two checks below take as not starting at boot.
QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whether enabling the unit (as a package's configuration does) links it into a target.
bool enabledByItsInstallSection(const QString& text, const QString& unit) {
    bool inInstall = false;
    bool wanted = false;
    bool defaultInstance = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inInstall = line == QLatin1String("[Install]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // An assignment without a value counts for nothing. A commented-out one gets this far with
        // a key such as "#WantedBy", which matches none of the names below.
        if (!inInstall || equals < 0 || line.mid(equals + 1).trimmed().isEmpty()) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        wanted = wanted || key == QLatin1String("WantedBy") || key == QLatin1String("RequiredBy") ||
                 key == QLatin1String("UpheldBy");
        defaultInstance = defaultInstance || key == QLatin1String("DefaultInstance");
    }
    return wanted && (!unit.contains(QLatin1String("@.")) || defaultInstance);
}

// The gap after the colon may hold only spaces and tabs. With \s there, an empty "#
// Default-Start:" would run on to the "#" of the next line and count as having runlevels.
bool startsInARunlevel(const QString& script) {
    static const QRegularExpression defaultStart(QStringLiteral("^#\\s*Default-Start:[ \\t]*\\S"),
                                                 QRegularExpression::MultilineOption);
    return defaultStart.match(script).hasMatch();
}

}  // namespace

InstalledPackages InstalledPackages::read() {
    InstalledPackages installed;
    const QString table = dpkgQuery(
        {QStringLiteral("-W"),
         QStringLiteral("-f=${db:Status-Status}\\t${Package}\\t${Priority}\\t${Provides}\\t"
                        "${Pre-Depends}\\t${Depends}\\n")});
    for (const QString& line : table.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The split keeps empty fields, so a package without dependencies still has six. Removed
        // packages whose configuration files remain are listed too and must not count as
        // installed.
        if (fields.size() != 6 || fields[0] == QLatin1String("not-installed") ||
            fields[0] == QLatin1String("config-files")) {
            continue;
        }
        // One entry for every architecture's copy of the package.
        Package& package = installed.m_packages[fields[1]];
        package.priority = fields[2];
        for (const QString& field : {fields[4], fields[5]}) {
            for (QStringList& need : dependencies(field)) {
                package.needs.push_back(std::move(need));
            }
        }
        for (const QStringList& provided : dependencies(fields[3])) {
            installed.m_providers[provided.front()] << fields[1];
        }
    }
    return installed;
}

bool InstalledPackages::isInstalled(const QString& name) const {
    return m_packages.contains(name);
}

QString InstalledPackages::priority(const QString& name) const {
    const auto found = m_packages.find(name);
    return found == m_packages.end() ? QString() : found->second.priority;
}

std::set<QString> InstalledPackages::withDependencies(const QStringList& names) const {
    std::set<QString> found;
    std::deque<QString> waiting(names.begin(), names.end());
    while (!waiting.empty()) {
        const QString name = waiting.front();
        waiting.pop_front();
        const auto package = m_packages.find(name);
        // Names that are not installed drop out here, so the loop below can queue names freely.
        // The failed insert of a name already found is what ends dependency cycles.
        if (package == m_packages.end() || !found.insert(name).second) {
            continue;
        }
        for (const QStringList& alternatives : package->second.needs) {
            for (const QString& alternative : alternatives) {
                waiting.push_back(alternative);
                if (const auto providers = m_providers.find(alternative);
                    providers != m_providers.end()) {
                    waiting.insert(waiting.end(), providers->second.begin(),
                                   providers->second.end());
                }
            }
        }
    }
    return found;
}

std::vector<InstalledPackages::BootService> InstalledPackages::bootServices(
    const std::set<QString>& packages) const {
    // Group 2 is the .wants/ or .requires/ folder, if there is one, and group 5 the unit's name:
    // "/lib/systemd/system/sockets.target.wants/dbus.socket" gives "sockets.target.wants/" and
    // "dbus.socket".
    static const QRegularExpression unitFile(
        QStringLiteral("^(/usr)?/lib/systemd/system/(([^/]+)\\.(wants|requires)/)?"
                       "([^/]+\\.(service|socket|timer|path))$"));
    static const QRegularExpression initScript(QStringLiteral("^/etc/init\\.d/([^/]+)$"));
    std::vector<BootService> services;
    std::set<std::pair<QString, QString>> seen;
    const QString owners =
        dpkgQuery({QStringLiteral("-S"), QStringLiteral("/lib/systemd/system/*"),
                   QStringLiteral("/usr/lib/systemd/system/*"), QStringLiteral("/etc/init.d/*")});
    for (const QString& line : owners.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "package[:arch][, package...]: path"; diversions have lines of their own.
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon < 0 || line.startsWith(QLatin1String("diversion by "))) {
            continue;
        }
        const QString path = line.mid(colon + 2);
        BootService service;
        service.file = path;
        if (const auto unit = unitFile.match(path); unit.hasMatch()) {
            service.unit = unit.captured(5);
            // A link of the package into a target starts the unit whatever its [Install] says.
            if (!unit.hasCaptured(2) && !enabledByItsInstallSection(fileText(path), service.unit)) {
                continue;
            }
        } else if (const auto script = initScript.match(path);
                   script.hasMatch() && startsInARunlevel(fileText(path))) {
            service.script = script.captured(1);
            service.unit = service.script + QStringLiteral(".service");
        } else {
            continue;
        }
        for (const QString& owner : line.left(colon).split(QStringLiteral(", "))) {
            service.package = packageName(owner);
            // A unit file and its link under .wants/ give the same key and are reported once. A
            // script "ssh" has the key "sshssh.service", so it stays apart from a unit
            // "ssh.service" of the same package.
            if (packages.contains(service.package) &&
                seen.emplace(service.package, service.script + service.unit).second) {
                services.push_back(service);
            }
        }
    }
    return services;
}
