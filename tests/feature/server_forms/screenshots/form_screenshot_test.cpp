/*
 * Puts the server form into real X11 windows, checks which controls show, where they lie and what
 * they say, and saves a PNG of each case. The interface language is set in both InterfaceLanguage
 * and the theme before a window is built, and geometry is read after the window is exposed and
 * pending events have run. The first test loads complete states through the notifier; the other
 * two also type, choose and save as a user would, then wait for the messenger to report the
 * refusal. The language is shared by the whole process, so each test sets English again at its
 * end.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "feature/server_forms/ui/form_screen_test_bed.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/test_paths.h"
#include "view/components/bordered_drop_down.h"
#include "view/components/raised_button.h"
#include "view/theme/light_theme.h"
#include "view/view_test_window.h"

namespace {

// Creates the folder on each call; mkpath also succeeds when it already exists.
QString outputDir() {
    const QString dir = testBuildPath(u"/test-output/server_forms");
    QDir().mkpath(dir);
    return dir;
}

// One form to picture. The name becomes the first part of the file name and of the failure
// messages.
struct Shot {
    const char* name;
    VpnServerFormState state;
    // Controls that the picture must show, and controls it must not.
    std::vector<const char*> shown;
    // Names the form leaves out for this state, for example alpn once tls is reality.
    std::vector<const char*> hidden;
};

class FormScreenshotTest : public ::testing::Test, public FormScreenTestBed {};

TEST_F(FormScreenshotTest, TheFormOfEachProtocolInFourLanguages) {
    // The test needs windows on a real X server, so it stops at once on another platform such as
    // offscreen.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    installTheme();
    // The states are chosen for the controls that depend on them. VMess with ws and tls shows sni,
    // alpn and allowInsecure but no headType; VLESS with reality shows publicKey, shortId and
    // spiderX in place of alpn and allowInsecure; WireGuard has neither network nor security.
    const Shot shots[] = {
        {"vmess",
         VmessFormState{.address = "vmess.example.org",
                        .port = "443",
                        .id = "5a3e2b1c-7d44-4f0e",
                        .security = VmessSecurity::auto_,
                        .network = NetworkType::ws,
                        .remark = "Office",
                        .alterId = "0",
                        .requestHost = "cdn.example.org",
                        .path = "/ws",
                        .tls = TLSType::tls,
                        .sni = "cdn.example.org",
                        .fingerprint = Fingerprint::chrome,
                        .alpn = Alpn::h2,
                        .allowInsecure = false},
         {"alterId", "security", "sni", "alpn", "allowInsecure"},
         {"headType", "publicKey"}},
        {"vless_reality",
         VlessFormState{.address = "reality.example.org",
                        .port = "443",
                        .id = "5a3e2b1c-7d44-4f0e-9a61-3c2b8e7f1d20",
                        .flow = VlessFlow::xtlsVision,
                        .tls = TLSType::reality,
                        .sni = "www.example.com",
                        .fingerprint = Fingerprint::firefox,
                        .publicKey = "cHVibGljLWtleQ",
                        .shortId = "6ba85179",
                        .spiderX = "/"},
         {"flow", "encryption", "headType", "publicKey", "shortId", "spiderX"},
         {"alpn", "allowInsecure"}},
        {"shadowsocks",
         ShadowsocksFormState{.address = "ss.example.org",
                              .port = "8388",
                              .password = "secret",
                              .security = ShadowSocksSecurity::chacha20ietf,
                              .remark = "Home"},
         {"password", "security"},
         {"network"}},
        {"wireguard",
         WireguardFormState{.address = "wg.example.org",
                            .port = "51820",
                            .publicKey = "c2VydmVy",
                            .secretKey = "Y2xpZW50",
                            .reserved = std::vector<std::string>{"1", "2", "3"},
                            .localAddress = "10.0.0.2/32"},
         {"secretKey", "presharedKey", "reserved", "localAddress", "mtu"},
         {"network", "security"}},
    };
    for (const char* language : {"en", "fa", "ar", "zh"}) {
        // Compared as string_view because == on two const char pointers would compare addresses,
        // not letters.
        const bool rightToLeft =
            std::string_view(language) == "fa" || std::string_view(language) == "ar";
        InterfaceLanguage::set(language);
        lightTheme().setLanguage(*qApp, language);
        for (const Shot& shot : shots) {
            // The state is set before screen() so that the window is built from it.
            notifier().updateState(shot.state);
            auto window = screen();
            window->resize(520, 1500);
            // Qt keeps a widget with this attribute off the display, so it is cleared before the
            // wait for exposure.
            window->setAttribute(Qt::WA_DontShowOnScreen, false);
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            // Lets pending layout and paint events run, since positions are measured below.
            processEvents();
            const std::string where = std::string(shot.name) + " " + language;
            for (const char* name : shot.shown) {
                EXPECT_TRUE(shown(*window, name)) << where << " " << name;
            }
            for (const char* name : shot.hidden) {
                EXPECT_FALSE(shown(*window, name)) << where << " " << name;
            }
            // The captions start at the reading direction's side of the form.
            auto* address = control<FormTextField>(*window, "address");
            ASSERT_TRUE(address);
            auto* caption = address->findChild<QLabel*>();
            const QRect onWindow(caption->mapTo(window.get(), QPoint(0, 0)), caption->size());
            // The gap between the caption and the edge where reading starts. In a 520 wide window
            // a right-to-left caption at x 420 with width 80 has right() 499, which gives 21; left
            // to right the gap is simply the left coordinate. Either way it must stay under 60.
            const int start = rightToLeft ? window->width() - onWindow.right() : onWindow.left();
            EXPECT_LT(start, 60) << where;
            EXPECT_EQ(window->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            // A drop-down with a choice shows it in words, "none" included.
            for (const auto* dropDown : window->findChildren<BorderedDropDown*>()) {
                // An index of -1 means nothing is chosen yet, where an empty text is right, so
                // such drop-downs are passed over, as are those hidden for this protocol.
                if (dropDown->isVisibleTo(window.get()) &&
                    dropDown->comboBox()->currentIndex() >= 0) {
                    EXPECT_FALSE(dropDown->comboBox()->currentText().trimmed().isEmpty())
                        << where << " " << dropDown->objectName().toStdString();
                }
            }
            EXPECT_EQ(address->label(), InterfaceLanguage::texts().address());

            // grab() renders the widget itself, so other windows on the screen cannot get into the
            // picture.
            const QPixmap picture = window->grab();
            ASSERT_FALSE(picture.isNull());
            // Four states in four languages give sixteen files, named like vmess_en.png.
            EXPECT_TRUE(picture.save(outputDir() +
                                     QStringLiteral("/%1_%2.png")
                                         .arg(QLatin1String(shot.name), QLatin1String(language))));
        }
    }
    // The loop ends on zh, and tests that run later in this process would otherwise start in it.
    InterfaceLanguage::set("en");
}

// A refused VLESS form in a real window: each refused field carries its reason in the language,
// under the field on the reading direction's side, and the fields that were right carry none.
TEST_F(FormScreenshotTest, ARefusedFormMarksItsFieldsInEnglishAndArabic) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    installTheme();
    for (const char* language : {"en", "ar"}) {
        const bool rightToLeft = std::string_view(language) == "ar";
        InterfaceLanguage::set(language);
        lightTheme().setLanguage(*qApp, language);
        // Emptied for each language, so that the wait and front() below see this pass's message
        // and not the English one.
        m_messenger.shown.clear();
        auto window = screen();
        window->resize(520, 1100);
        window->setAttribute(Qt::WA_DontShowOnScreen, false);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pick(*window, "vpnProtocol", QStringLiteral("vless"));
        // The address is left empty and the id is no UUID, while port and remark are valid. That
        // gives two fields to refuse and two that must stay unmarked.
        type(*window, "remark", QStringLiteral("Office"));
        type(*window, "port", QStringLiteral("443"));
        type(*window, "id", QStringLiteral("not-a-uuid"));
        // Saving goes through the keyboard: Space presses the focused button. It also places the
        // focus on save, so finding it on the address afterwards proves that the refusal moved it.
        control<QWidget>(*window, "save")->setFocus();
        QTest::keyClick(control<QWidget>(*window, "save"), Qt::Key_Space);
        ASSERT_TRUE(runUntil([&] { return !m_messenger.shown.empty(); }));
        processEvents();
        const AppLocalizations& texts = InterfaceLanguage::texts();
        EXPECT_EQ(m_messenger.shown.front(), texts.formFieldsRefused()) << language;
        // The id's groups keep the id's own order among right-to-left words.
        const QString groups = QStringLiteral("8-4-4-4-12");
        // U+2068 and U+2069 open and close a Unicode isolate, which is laid out apart from the
        // text around it. They are part of the expected string, so the Arabic message must contain
        // them too.
        const QString idGroups = rightToLeft ? QChar(0x2068) + groups + QChar(0x2069) : groups;
        // A refused form must not leave a row behind.
        EXPECT_TRUE(servers().empty());
        // An empty optional stands for a field without an error. It is spelled out as
        // std::optional<QString> because the pairs in the list must share one type.
        for (const auto& [name, message] :
             {std::pair{"address", std::optional(texts.fieldAddressRequired())},
              std::pair{"id", std::optional(texts.fieldIdNotUuid(idGroups))},
              std::pair{"port", std::optional<QString>()},
              std::pair{"remark", std::optional<QString>()}}) {
            auto* field = control<FormTextField>(*window, name);
            ASSERT_TRUE(field) << name;
            EXPECT_EQ(field->error(), message) << language << " " << name;
            auto* reason = field->findChild<QWidget*>(QStringLiteral("fieldError"));
            ASSERT_TRUE(reason);
            // The label exists in accepted fields too, so its visibility is checked and not just
            // its presence.
            EXPECT_EQ(reason->isVisible(), message.has_value()) << language << " " << name;
            if (message) {
                // Under its field, starting at the reading direction's side.
                const QRect edit(field->lineEdit()->mapTo(window.get(), QPoint(0, 0)),
                                 field->lineEdit()->size());
                const QRect shown(reason->mapTo(window.get(), QPoint(0, 0)), reason->size());
                EXPECT_GT(shown.top(), edit.bottom()) << language << " " << name;
                // Measured between the edges where reading starts: right edges in Arabic, left
                // edges in English. An edit ending at 499 and a reason ending at 495 give 4,
                // within the limit of 8; abs() allows the reason to stick out on either side.
                const int start =
                    rightToLeft ? edit.right() - shown.right() : shown.left() - edit.left();
                EXPECT_LT(std::abs(start), 8) << language << " " << name;
            }
        }
        // Where the typing goes: the window's focus, whether or not the window is the active one.
        EXPECT_EQ(window->focusWidget(), control<FormTextField>(*window, "address")->lineEdit());
        const QPixmap picture = window->grab();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(
            outputDir() + QStringLiteral("/refused_vless_%1.png").arg(QLatin1String(language))));
    }
    InterfaceLanguage::set("en");
}

// The form's details in a real window, in English and Arabic: the protocol list open inside the
// window under its field (the picture is taken from the X server, list and all), every none of a
// VMess form in the language's word, and a WireGuard form whose first reserved value alone is
// refused and marked.
TEST_F(FormScreenshotTest, TheFormsDetailsInEnglishAndArabic) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    installTheme();
    // Puts a window on the display and returns whether it was exposed, so that callers can stop
    // with ASSERT_TRUE. Inside this test the name hides the test bed's shown().
    const auto shown = [](QWidget& window) {
        window.setAttribute(Qt::WA_DontShowOnScreen, false);
        window.setWindowTitle(QStringLiteral("skarnelio"));
        window.activateWindow();
        return QTest::qWaitForWindowExposed(&window);
    };
    const auto save = [](const QImage& picture, const QString& name, const char* language) {
        EXPECT_TRUE(picture.save(outputDir() +
                                 QStringLiteral("/%1_%2.png").arg(name, QLatin1String(language))));
    };
    for (const char* language : {"en", "ar"}) {
        // Adds the language to each failure in this pass, including those reported from the save
        // lambda.
        SCOPED_TRACE(language);
        InterfaceLanguage::set(language);
        lightTheme().setLanguage(*qApp, language);
        // Fetched after the language is set, so the expected texts are those of this pass.
        const AppLocalizations& texts = InterfaceLanguage::texts();
        {
            // With no protocol chosen the form is short. The window is just 420 high, against 1100
            // and 1300 below, which makes fitting the open list inside it a real test.
            notifier().updateState(NoneFormState{});
            auto window = screen();
            window->resize(520, 420);
            ASSERT_TRUE(shown(*window));
            processEvents();
            auto* protocol = control<BorderedDropDown>(*window, "vpnProtocol");
            protocol->comboBox()->showPopup();
            // A combo box opens its list in a top-level window of its own, reached through the
            // view. Hence the comparison below is in global coordinates for both.
            QWidget* popup = protocol->comboBox()->view()->window();
            ASSERT_TRUE(runUntil([&] { return popup->isVisible(); }));
            const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
            const QRect list = popup->geometry();
            EXPECT_TRUE(inside.contains(list)) << list.top() << " " << list.bottom();
            EXPECT_EQ(list.left(), protocol->mapToGlobal(QPoint(0, 0)).x());
            EXPECT_EQ(list.width(), protocol->width());
            // Visible to Qt does not yet mean drawn by the X server, so the picture waits a little
            // longer.
            runFor(std::chrono::milliseconds(300));
            // The list is a separate window that grab() on the form would miss, so the whole
            // screen is taken and then cut to the form's frame with 20 pixels added on each side.
            const QImage screenPicture = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            save(screenPicture.copy(window->frameGeometry().adjusted(-20, -20, 20, 20)),
                 QStringLiteral("protocol_list_open"), language);
            // Closed before the scope ends and takes the form's window with it.
            protocol->comboBox()->hidePopup();
        }
        {
            // The three none values have different types, two enums and the string in headType,
            // yet they must read as the same word.
            notifier().updateState(VmessFormState{.address = "vmess.example.org",
                                                  .port = "443",
                                                  .id = "5a3e2b1c-7d44-4f0e",
                                                  .security = VmessSecurity::none,
                                                  .network = NetworkType::tcp,
                                                  .headType = "none",
                                                  .tls = TLSType::none});
            auto window = screen();
            window->resize(520, 1100);
            ASSERT_TRUE(shown(*window));
            processEvents();
            for (const char* name : {"security", "headType", "tls"}) {
                EXPECT_EQ(control<BorderedDropDown>(*window, name)->comboBox()->currentText(),
                          texts.none())
                    << name;
            }
            save(windowPicture(window.get()), QStringLiteral("vmess_none"), language);
        }
        {
            notifier().updateState(NoneFormState{});
            auto window = screen();
            window->resize(520, 1300);
            ASSERT_TRUE(shown(*window));
            // 300 lies outside the accepted range and 0 inside it, so only the first of the three
            // values can be at fault.
            auto* reserved = typeWireguard(*window, {"300", "0", "0"});
            ASSERT_TRUE(reserved);
            // Cleared after typing and before saving, so that the wait ends on the message this
            // click causes.
            m_messenger.shown.clear();
            control<RaisedButton>(*window, "save")->click();
            ASSERT_TRUE(runUntil([&] { return !m_messenger.shown.empty(); }));
            processEvents();
            EXPECT_TRUE(reserved->isMarked(0));
            EXPECT_FALSE(reserved->isMarked(1));
            EXPECT_FALSE(reserved->isMarked(2));
            // Marks are kept per value, but the field has a single error text for the three
            // together.
            EXPECT_EQ(reserved->error(), std::optional(texts.fieldReservedOutOfRange()));
            save(windowPicture(window.get()), QStringLiteral("wireguard_reserved_first_refused"),
                 language);
        }
    }
    InterfaceLanguage::set("en");
    // The theme took the language as well, so it is set back along with the interface texts.
    lightTheme().setLanguage(*qApp, "en");
}

}  // namespace
