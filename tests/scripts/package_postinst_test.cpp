/*
 * Runs the real postinst script against a throwaway root and checks what it turned off, what it
 * left alone and what it printed. StubRoot builds the root, and the script finds it through
 * DPKG_ROOT and the stub commands through PATH. Those stubs and the class share their state as
 * plain files and links: setEnabled(), setRunning() and refuseStops() create them before the run,
 * the stubs change them during it, and running(), startsAtBoot(), changes() and config() read them
 * afterwards. The test is one table of cases, each with a root of its own.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <vector>

#include "script_run.h"

namespace {

const QString postinst = QStringLiteral(SKARNELIO_PACKAGING_DIR "/debian/postinst");
// What v2ray's postinst copies, with a fresh id, to /etc/v2ray/config.json.
const QString v2rayTemplate = QStringLiteral("/usr/share/v2ray/config_vmess.json");
// Relative to the root. setEnabled(), startsAtBoot() and the deb-systemd-helper stub all use this
// one path, so that they mean the same link.
const QString wantsLink =
    QStringLiteral("etc/systemd/system/multi-user.target.wants/v2ray.service");

// A missing file reads as empty, so the case without a configuration compares empty with empty,
// and a run that called no stub has no calls.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The template's id, the first one of its form in the file.
QByteArray firstId(const QByteArray& text) {
    static const QRegularExpression id(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
    return id.match(QString::fromLatin1(text)).captured().toLatin1();
}

// What etc/v2ray/config.json holds before the run: the template with a fresh id, the same with
// another port, a file of a different layout, or no file at all.
enum class Config { generated, changedPort, handWritten, none };

// A root (DPKG_ROOT) with v2ray installed as its package leaves it, and the service commands of
// the Debian helpers as stubs first on PATH: they keep the service's state in the root (systemd's
// "active" mark, the init script's pid file, the boot links) and write each call to "calls".
class StubRoot final {
public:
    // Leaves the server stopped and off at boot; setEnabled() and setRunning() add the rest. The
    // systemd flag decides which init system the root appears to run.
    StubRoot(Config config, bool systemd) {
        m_template = contents(v2rayTemplate);
        mkpath(QStringLiteral("usr/share/v2ray"));
        write(QStringLiteral("usr/share/v2ray/config_vmess.json"), m_template);
        mkpath(QStringLiteral("etc/v2ray"));
        // Without braces the text has the lower-case form that firstId() looks for, so the
        // generated file differs from the template in its id alone.
        const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
        QByteArray generated = m_template;
        generated.replace(firstId(m_template), id);
        switch (config) {
            case Config::generated:
                write(QStringLiteral("etc/v2ray/config.json"), generated);
                break;
            case Config::changedPort:
                // replace() changes the array it is called on, hence the copy. The template has to
                // contain 10086, or this case would be the same as the generated one.
                write(QStringLiteral("etc/v2ray/config.json"),
                      QByteArray(generated).replace("10086", "8443"));
                break;
            case Config::handWritten:
                // The port, the protocol and the form of the id are those of a generated file
                // while the rest is not, so a script that looked at these alone would wrongly turn
                // this server off.
                write(
                    QStringLiteral("etc/v2ray/config.json"),
                    R"({"inbounds": [{"port": 10086, "protocol": "vmess", "settings": {"clients":)"
                    R"( [{"id": ")" +
                        id + R"("}]}}], "outbounds": [{"protocol": "freedom"}]})");
                break;
            case Config::none:
                break;
        }
        mkpath(QStringLiteral("etc/init.d"));
        writeProgram(path(QStringLiteral("etc/init.d/v2ray")), QStringLiteral("#!/bin/sh\n"));
        // These are the links that stop the service, in the runlevels for halt, single user and
        // reboot. startsAtBoot() does not count them.
        for (const char* level : {"0", "1", "6"}) {
            link(QStringLiteral("etc/rc%1.d/K01v2ray").arg(QLatin1String(level)));
        }
        if (systemd) {
            // The presence of this folder is the usual sign that systemd is the running init.
            // setRunning() goes by it too.
            mkpath(QStringLiteral("run/systemd/system"));
        }
        // write() makes no folders, so this one has to exist before setRunning() puts the pid file
        // in it.
        mkpath(QStringLiteral("var/run"));
        writeStubs();
    }

    // Enables both ways at once, by runlevel links and by systemd's link, as for a package that
    // ships an init script and a unit. Turning the server off therefore takes both
    // deb-systemd-helper and update-rc.d.
    void setEnabled() {
        for (const char* level : {"2", "3", "4", "5"}) {
            link(QStringLiteral("etc/rc%1.d/S01v2ray").arg(QLatin1String(level)));
        }
        mkpath(QFileInfo(wantsLink).path());
        // The target is an absolute path outside the root and may not exist there. That is why the
        // checks ask whether the link is a link, not whether it leads anywhere.
        QFile::link(QStringLiteral("/lib/systemd/system/v2ray.service"), path(wantsLink));
    }
    // Marks the service as running in the one place that the root's init system would look. The
    // stubs and running() test only that the file exists, not what it holds.
    void setRunning() {
        write(QFileInfo::exists(path(QStringLiteral("run/systemd/system")))
                  ? QStringLiteral("active")
                  : QStringLiteral("var/run/v2ray.pid"),
              "4242\n");
    }
    // As a policy-rc.d that answers 101 makes the helpers do: nothing is stopped.
    void refuseStops() { write(QStringLiteral("refuse"), {}); }

    bool running() const {
        return QFileInfo::exists(path(QStringLiteral("active"))) ||
               QFileInfo::exists(path(QStringLiteral("var/run/v2ray.pid")));
    }
    // Any link that starts it at boot, systemd's or a runlevel's.
    bool startsAtBoot() const {
        // isSymLink() is true for a dangling link as well, where exists() would follow it and say
        // no.
        bool starts = QFileInfo(path(wantsLink)).isSymLink();
        for (const char* level : {"2", "3", "4", "5"}) {
            starts =
                starts ||
                QFileInfo(path(QStringLiteral("etc/rc%1.d/S01v2ray").arg(QLatin1String(level))))
                    .isSymLink();
        }
        return starts;
    }
    QByteArray config() const { return contents(path(QStringLiteral("etc/v2ray/config.json"))); }
    // The calls that change something, as "<command> <arguments>".
    QStringList changes() const {
        QStringList found;
        for (const QString& call : QString::fromUtf8(contents(path(QStringLiteral("calls"))))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Queries are dropped, so the script may ask as often as it likes: "systemctl --quiet
            // is-active v2ray.service" goes, "invoke-rc.d v2ray stop" stays.
            if (!call.contains(QStringLiteral("is-active")) &&
                !call.contains(QStringLiteral("is-enabled"))) {
                found << call;
            }
        }
        return found;
    }

    ScriptOutcome postinst(const QStringList& arguments) const {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DPKG_ROOT"), m_folder.path());
        environment.insert(QStringLiteral("DPKG_MAINTSCRIPT_PACKAGE"), QStringLiteral("skarnelio"));
        // The stubs come first and hide the real helpers, while the rest of PATH stays because the
        // stubs themselves need basename, rm and mv.
        environment.insert(QStringLiteral("PATH"), path(QStringLiteral("bin")) + QLatin1Char(':') +
                                                       environment.value(QStringLiteral("PATH")));
        // The leading colons pick the script's path; the bare name would be this method.
        return runProgram(::postinst, arguments, environment);
    }

private:
    QString path(const QString& relative) const { return m_folder.filePath(relative); }
    void mkpath(const QString& relative) const { QDir().mkpath(path(relative)); }
    // The assertion returns from this function only, so a failed write marks the test as failed
    // but does not stop it. The folder has to exist already.
    void write(const QString& relative, const QByteArray& text) const {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(text);
    }
    // The target is relative to the link's own folder, so etc/rc2.d/S01v2ray leads to the init
    // script inside the root.
    void link(const QString& relative) const {
        mkpath(QFileInfo(relative).path());
        QFile::link(QStringLiteral("../init.d/v2ray"), path(relative));
    }

    void writeStubs() const {
        mkpath(QStringLiteral("bin"));
        const QString root = m_folder.path();
        // Each stub begins with this line, so a call is logged even when the stub then fails or
        // refuses. The program's name and its arguments become one line, the form in which the
        // cases list their changes.
        const QString log =
            QStringLiteral("echo \"$(basename \"$0\") $*\" >> '%1/calls'\n").arg(root);
        const QString shell = QStringLiteral("#!/bin/sh\n") + log;
        // The arg() below applies to its own literal, not to the shell text before it, where the
        // root is already filled in. The last command's status is the answer: 0 only for this
        // exact query while the mark exists, so any other call of systemctl fails.
        writeProgram(path(QStringLiteral("bin/systemctl")),
                     shell + QStringLiteral("[ \"$*\" = '--quiet is-active v2ray.service' ] && "
                                            "test -e '%1/active'\n")
                                 .arg(root));
        // A refused stop still exits with 0 and leaves the mark. The exit code therefore cannot
        // tell a refusal from a stop; asking is-active afterwards can.
        writeProgram(path(QStringLiteral("bin/deb-systemd-invoke")),
                     shell + QStringLiteral("test -e '%1/refuse' && exit 0\n"
                                            "[ \"$*\" = 'stop v2ray.service' ] && "
                                            "rm -f '%1/active'\nexit 0\n")
                                 .arg(root));
        // Here a refusal does show, as exit code 101. Otherwise the stop removes the pid file,
        // which is the init script's sign of a running server.
        writeProgram(path(QStringLiteral("bin/invoke-rc.d")),
                     shell + QStringLiteral("test -e '%1/refuse' && exit 101\n"
                                            "[ \"$*\" = 'v2ray stop' ] && "
                                            "rm -f '%1/var/run/v2ray.pid'\nexit 0\n")
                                 .arg(root));
        // Answers from the link itself, so is-enabled turns false once disable has removed it. Any
        // other arguments fail, which keeps an unexpected call from passing as a success.
        writeProgram(
            path(QStringLiteral("bin/deb-systemd-helper")),
            shell + QStringLiteral("case \"$*\" in\n"
                                   "'--quiet is-enabled v2ray.service') test -L '%1/%2' ;;\n"
                                   "'disable v2ray.service') rm -f '%1/%2' ;;\n"
                                   "*) exit 1 ;;\nesac\n")
                        .arg(root, wantsLink));
        // Disabling renames the start links to stop links, as rc3.d/S01v2ray to rc3.d/K01v2ray.
        // The quotes close around $l so that the shell expands it. The final exit 0 is needed
        // because the last runlevel may have no start link, and its failed test would otherwise be
        // the result.
        writeProgram(
            path(QStringLiteral("bin/update-rc.d")),
            shell + QStringLiteral("[ \"$*\" = 'v2ray disable' ] || exit 1\n"
                                   "for l in 2 3 4 5; do\n"
                                   "  [ -L '%1/etc/rc'$l'.d/S01v2ray' ] && mv "
                                   "'%1/etc/rc'$l'.d/S01v2ray' '%1/etc/rc'$l'.d/K01v2ray'\n"
                                   "done\nexit 0\n")
                        .arg(root));
    }

    // Deletes the folder with the object, so no case sees the files of another.
    QTemporaryDir m_folder;
    QByteArray m_template;
};

}  // namespace

// On the first configuration, v2ray's own server, configured as its package generated it, ends
// stopped and off at boot, through the helpers of the init system in use, and the terminal says
// so and how to have it back. A configuration the administrator changed or wrote, an upgrade, and
// a server already off are left exactly as they are, and nothing is said.
TEST(PackagePostinst, TurnsOffOnlyTheServerThatV2raysPackageGenerated) {
    ASSERT_TRUE(QFileInfo::exists(v2rayTemplate))
        << "v2ray is not installed: run scripts/install-deps";
    // dpkg passes the version configured before as the second argument, and it is empty on a first
    // installation. The upgrade cases pass a version instead.
    const QStringList fresh{QStringLiteral("configure"), QString()};
    // The flags set up the root. The changes are the exact calls in their order; what is said is a
    // list of fragments that the output must contain, and an empty list demands silence.
    const struct {
        const char* name;
        Config config;
        QStringList arguments;
        bool systemd;
        bool running;
        bool enabled;
        bool refused;
        std::vector<const char*> changes;
        std::vector<const char*> said;
    } cases[] = {
        {"first install under systemd",
         Config::generated,
         fresh,
         true,
         true,
         true,
         false,
         {"deb-systemd-invoke stop v2ray.service", "deb-systemd-helper disable v2ray.service",
          "update-rc.d v2ray disable"},
         {"skarnelio: stopped v2ray.service and turned off its start at boot.",
          "port 10086 of every interface",
          "skarnelio: To run that server anyway: systemctl enable --now v2ray.service"}},
        {"first install under an init with runlevels",
         Config::generated,
         fresh,
         false,
         true,
         true,
         false,
         {"invoke-rc.d v2ray stop", "deb-systemd-helper disable v2ray.service",
          "update-rc.d v2ray disable"},
         {"skarnelio: stopped v2ray.service and turned off its start at boot.",
          "To run that server anyway: update-rc.d v2ray enable && service v2ray start"}},
        {"enabled where nothing runs it (a container)",
         Config::generated,
         fresh,
         false,
         false,
         true,
         false,
         {"deb-systemd-helper disable v2ray.service", "update-rc.d v2ray disable"},
         {"skarnelio: turned off the start of v2ray.service at boot."}},
        {"a policy refuses the stop",
         Config::generated,
         fresh,
         true,
         true,
         true,
         true,
         {"deb-systemd-invoke stop v2ray.service", "deb-systemd-helper disable v2ray.service",
          "update-rc.d v2ray disable"},
         {"skarnelio: turned off the start of v2ray.service at boot.",
          "skarnelio: v2ray.service still runs (its stop was refused)",
          "Stop it with: systemctl stop v2ray.service"}},
        {"already off", Config::generated, fresh, true, false, false, false, {}, {}},
        {"the administrator's port", Config::changedPort, fresh, true, true, true, false, {}, {}},
        {"the administrator's own file",
         Config::handWritten,
         fresh,
         false,
         true,
         true,
         false,
         {},
         {}},
        {"no configuration", Config::none, fresh, true, true, true, false, {}, {}},
        {"an upgrade",
         Config::generated,
         {QStringLiteral("configure"), QStringLiteral("1.0.0-1")},
         true,
         true,
         true,
         false,
         {},
         {}},
        {"an aborted upgrade",
         Config::generated,
         {QStringLiteral("abort-upgrade"), QStringLiteral("1.0.0-1")},
         true,
         true,
         true,
         false,
         {},
         {}},
    };
    for (const auto& c : cases) {
        StubRoot root(c.config, c.systemd);
        // The state has to be complete before postinst() runs.
        if (c.enabled) {
            root.setEnabled();
        }
        if (c.running) {
            root.setRunning();
        }
        if (c.refused) {
            root.refuseStops();
        }
        // Taken before the run and compared byte for byte after it, since the script may turn the
        // server off but not edit its configuration.
        const QByteArray config = root.config();
        const ScriptOutcome outcome = root.postinst(c.arguments);
        // A failing script ends the whole test here, without the cases that follow.
        ASSERT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.output.toStdString();
        QStringList changes;
        for (const char* change : c.changes) {
            changes << QString::fromLatin1(change);
        }
        EXPECT_EQ(root.changes(), changes) << c.name;
        EXPECT_EQ(root.config(), config) << c.name;
        // A case that expects any change expects the server to be turned off, so the final state
        // follows from the list of calls.
        const bool turnedOff = !c.changes.empty();
        // The server runs on if nothing was turned off or its stop was refused. For the refused
        // stop that is true && (false || true), still running; for the first install under systemd
        // true && (false || false), stopped.
        EXPECT_EQ(root.running(), c.running && (!turnedOff || c.refused)) << c.name;
        // A refusal plays no part here: the policy holds back the stop, and the start at boot goes
        // all the same.
        EXPECT_EQ(root.startsAtBoot(), c.enabled && !turnedOff) << c.name;
        for (const char* line : c.said) {
            EXPECT_TRUE(outcome.output.contains(QString::fromLatin1(line)))
                << c.name << ":\n"
                << outcome.output.toStdString();
        }
        if (c.said.empty()) {
            EXPECT_EQ(outcome.output, QString()) << c.name;
        }
        // Each line has to name its source, because the terminal shows it among the output of
        // other packages.
        for (const QString& line : outcome.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(line.startsWith(QStringLiteral("skarnelio: ")))
                << c.name << ": " << line.toStdString();
        }
    }
}
