#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>

#include "base/provider/provider_container.h"
#include "core/app/config.h"
#include "core/navigation/navigation_keys.h"
#include "core/repository/database_provider.h"
#include "core/repository/http_repository_providers.h"
#include "core/repository/shared_preferences_providers.h"
#include "core/services/crash_reporter.h"
#include "core/utils/dns_resolver_provider.h"
#include "feature/server_forms/server_form_test_bed.h"
#include "feature/server_forms/ui/form_text_field.h"
#include "feature/server_forms/ui/reserved_text_form_field.h"
#include "feature/server_forms/ui/vpn_servers_screen.h"
#include "feature/server_forms/vpn_server_form_providers.h"
#include "l10n/app_localizations.h"
#include "platform/fake/fake_crash_reporter.h"
#include "view/components/bordered_drop_down.h"

class RecordingNavigation final : public Navigation {
public:
    void go(const QString&, std::any) override {}
    QCoro::Task<std::any> push(const QString&, std::any) override { co_return std::any(); }
    void pop(std::any) override { ++pops; }
    QString location() const override { return QStringLiteral("/add-server"); }
    int pops = 0;
};

class RecordingMessenger final : public Messenger {
public:
    void showSnackBar(const QString& text) override { shown.push_back(text); }
    const AppLocalizations& texts() const override { return *m_texts; }
    std::vector<QString> shown;

private:
    std::unique_ptr<AppLocalizations> m_texts = lookupAppLocalizations("en");
};

// A root container over the test bed's services, with a navigator and a snack-bar host that
// record what they are asked.
class FormScreenTestBed : public ServerFormTestBed {
public:
    explicit FormScreenTestBed(const std::optional<QString>& databaseFolder = std::nullopt)
        : ServerFormTestBed(databaseFolder) {
        ProviderContainer& c = m_container;
        c.overrideWithValue(databaseProvider, database());
        c.overrideWithValue(httpRepositoryProvider, m_http);
        c.overrideWithValue(configProvider, std::make_shared<Config>(Config{.clientId = clientId}));
        c.overrideWithValue(sharedPreferencesRepositoryProvider, m_preferences);
        c.overrideWithValue(dnsResolverProvider, std::shared_ptr<DnsResolver>(m_dns));
        c.overrideWith(warpRepositoryOptionsProvider, [this](ProviderContainer&) {
            return std::make_shared<WarpRepository::Options>(warpOptions());
        });
        c.overrideWithValue(crashReporterProvider, std::shared_ptr<CrashReporter>(m_reporter));
        c.read(navigatorKeyProvider)->attach(m_navigation);
        c.read(scaffoldMessengerKeyProvider)->attach(m_messenger);
    }
    // The form's first read of the stored WARP server answers on a later turn; it ends before
    // the database goes, which would leave it waiting for good.
    ~FormScreenTestBed() { processEvents(); }

    std::unique_ptr<VpnServersScreen> screen(const std::optional<Vpn>& server = std::nullopt) {
        auto made = std::make_unique<VpnServersScreen>(m_container, server);
        made->resize(480, 1400);
        made->show();
        return made;
    }

    // The control of the screen that edits the named field; nullptr when there is none.
    template <class T = QWidget>
    static T* control(const QWidget& screen, const char* name) {
        return screen.findChild<T*>(QString::fromLatin1(name));
    }
    static bool shown(const QWidget& screen, const char* name) {
        const QWidget* widget = control(screen, name);
        return widget && widget->isVisibleTo(&screen);
    }
    // Types the text into the named field as a user would: the whole field replaced.
    static void type(const QWidget& screen, const char* name, const QString& text) {
        auto* field = control<FormTextField>(screen, name);
        ASSERT_TRUE(field) << name;
        typeInto(field->lineEdit(), text);
    }
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Picks WireGuard and types what it needs, the reserved values as given; gives the reserved
    // row, none when the form has none.
    static ReservedTextFormField* typeWireguard(const QWidget& screen,
                                                const std::array<const char*, 3>& reserved) {
        pick(screen, "vpnProtocol", QStringLiteral("wireguard"));
        const QString key = QStringLiteral("a2tra2tra2tra2tra2tra2tra2tra2tra2tra2tra2s=");
        type(screen, "address", QStringLiteral("198.51.100.46"));
        type(screen, "port", QStringLiteral("51820"));
        type(screen, "secretKey", key);
        type(screen, "publicKey", key);
        auto* row = control<ReservedTextFormField>(screen, "reserved");
        for (int i = 0; row && i < 3; ++i) {
            typeInto(row->field(i), QString::fromLatin1(reserved[static_cast<std::size_t>(i)]));
        }
        return row;
    }
    // Picks the entry with the label in the named drop-down, as a user would.
    static void pick(const QWidget& screen, const char* name, const QString& label) {
        auto* dropDown = control<BorderedDropDown>(screen, name);
        ASSERT_TRUE(dropDown) << name;
        QComboBox* combo = dropDown->comboBox();
        const int index = combo->findText(label, Qt::MatchExactly);
        ASSERT_GE(index, 0) << name << " has no " << label.toStdString();
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    static QString selection(const QWidget& screen, const char* name) {
        auto* dropDown = control<BorderedDropDown>(screen, name);
        return dropDown && dropDown->comboBox()->currentIndex() >= 0
                   ? dropDown->comboBox()->currentText()
                   : QStringLiteral("<none>");
    }
    static QString fieldText(const QWidget& screen, const char* name) {
        auto* field = control<FormTextField>(screen, name);
        return field ? field->lineEdit()->text() : QStringLiteral("<no field>");
    }

    VpnServerFormNotifier& notifier() { return *m_container.read(vpnServerFormNotifier); }

    ProviderContainer m_container;
    RecordingNavigation m_navigation;
    RecordingMessenger m_messenger;
    std::shared_ptr<FakeCrashReporter> m_reporter = std::make_shared<FakeCrashReporter>();
};
