#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/settings/settings_state.h"
#include "view/router/back_guard.h"
#include "view/router/route.h"

class Accordion;
class Clock;
class GeoipAssetsNotifier;
class AccordionStateNotifier;
class Navigation;
class Messenger;
class PageStorage;
class ProviderContainer;
class QScrollArea;
class RaisedButton;
class ScreenAppBar;
class SettingsNotifier;
template <class T>
class GlobalKey;

// Every user setting in five sections that open and close, and Save. Each control writes its
// change into the record in memory at once; Save stores it and leaves. The back button leaves at
// once when nothing is left unsaved; otherwise it asks whether to save the changes or discard
// them (which puts the record back as stored), and stays when the question is dismissed or the
// save fails.
class SettingsScreen final : public QWidget, public BackGuard {
    Q_OBJECT

public:
    // Answers with a chosen code, or none when closed: the language picker and the country
    // picker, replaceable so that tests answer them.
    using Picker = std::function<QCoro::Task<std::optional<std::string>>(QWidget* context)>;
    struct Context {
        std::shared_ptr<SettingsNotifier> settings;
        std::shared_ptr<AccordionStateNotifier> sections;
        std::shared_ptr<GlobalKey<Navigation>> navigator;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
        Picker languagePicker;
        Picker countryPicker;
        // The geo data download tile shows when given.
        std::shared_ptr<GeoipAssetsNotifier> geoAssets;
        Clock* clock = nullptr;
        // Where the list's scrolling is kept for the run; not given: the list starts at the top.
        std::shared_ptr<PageStorage> pageStorage;
        // After the settings were stored (the home screen's LAN line follows them).
        std::function<void()> saved;
    };
    // The storage key of the list's scrolling.
    static inline const char* const scrollKey = "settings-list";

    static inline const char* const location = "/settings";
    static Route getRoute(ProviderContainer& container);

    explicit SettingsScreen(Context context, QWidget* parent = nullptr);

    // The section of a key ("general", "connection", "routing", "advanced", "configuration").
    Accordion* section(const std::string& key) const;
    // A control by the localisation key of its label, for tests.
    QWidget* control(const std::string& labelKey) const;
    RaisedButton* saveButton() const { return m_save; }
    QScrollArea* scrollArea() const { return m_scroll; }
    ScreenAppBar* appBar() const { return m_appBar; }

    // Asks about changes not saved, as the back button does; true when the screen may go.
    QCoro::Task<bool> mayPop() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        std::string labelKey;
        QWidget* widget;
        std::function<bool(const SettingsState&)> visible;
        std::function<void(const SettingsState&)> show;
        std::function<void()> retranslate;
    };
    struct Section {
        std::string key;
        std::function<QString()> title;
        Accordion* accordion;
        std::vector<Row> rows;
    };

    void buildSections();
    void addSection(std::string key, std::function<QString()> title, std::vector<Row> rows);
    void onState(const SettingsState& state);
    void onSave();
    // Stores the settings; false, with the reason said, when they were not stored.
    bool store();
    void pop();
    QCoro::Task<void> leave();
    void onScrollRangeChanged(int minimum, int maximum);
    void onScrolled(int offset);
    void push(const QString& location, std::any extra = {});
    QCoro::Task<void> pickLanguage();
    QCoro::Task<void> pickRoute();
    void retranslate();

    Context m_context;
    ScreenAppBar* m_appBar;
    QScrollArea* m_scroll;
    QWidget* m_list;
    RaisedButton* m_save;
    std::vector<Section> m_sections;
    // Until the list is long enough to show the kept place, its own movements are not kept.
    bool m_restoring = false;
};
