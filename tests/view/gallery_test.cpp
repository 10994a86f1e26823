// Draws every shared component and dialog in the theme and saves the pictures under
// test-output/view, to be looked at: a broken style shows there before a user sees it.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/utils/utils.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "support/test_paths.h"
#include "view/components/accordion.h"
#include "view/components/admin_privilege_dialog.h"
#include "view/components/bordered_drop_down_button.h"
#include "view/components/bordered_switch_list_tile.h"
#include "view/components/container_box.h"
#include "view/components/country_icon.h"
#include "view/components/delete_confirmation_dialog.h"
#include "view/components/link_button.h"
#include "view/components/list_info_button.h"
#include "view/components/list_search_dialog.h"
#include "view/components/list_tile_button.h"
#include "view/components/raised_button.h"
#include "view/dialog/modal_barrier.h"
#include "view/snack_bar/snack_bar_host.h"
#include "view/theme/custom_typography.h"
#include "view/view_test_window.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/switch_button.h"
#include "view/widgets/text_label.h"

namespace {

QString outputDir() {
    const QString dir = testBuildPath(u"/test-output/view");
    // mkpath() makes the missing parent directories too and is content with one that exists, so it
    // can run for each picture.
    QDir().mkpath(dir);
    return dir;
}

// Pending events run first, so the picture shows finished layouts and the latest state. A null
// picture ends only this function, not the test that called it: the pictures after it are still
// tried.
void save(QWidget* widget, const char* name) {
    processEvents();
    const auto picture = widget->grab();
    ASSERT_FALSE(picture.isNull()) << name;
    EXPECT_TRUE(
        picture.save(outputDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")))
        << name;
}

// Takes each byte for one character, so the texts passed here must stay within Latin-1; a UTF-8
// letter of two bytes would come out as two wrong characters.
QString text(const char* latin) {
    return QString::fromLatin1(latin);
}

// A page of the window's background holding the widgets one under the other.
QWidget* column(QWidget* window, std::initializer_list<QWidget*> widgets) {
    // A child of the window, which deletes it. The layout in turn makes the widgets children of
    // the page, so callers pass them without a parent and need not free them.
    auto* page = new QWidget(window);
    page->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    for (auto* widget : widgets) {
        layout->addWidget(widget);
    }
    // Keeps the widgets together at the top instead of spreading them over the height of the page.
    layout->addStretch();
    page->setGeometry(window->rect());
    page->show();
    return page;
}

}  // namespace

TEST(Gallery, Typography) {
    const auto window = makeThemedWindow({800, 900});
    auto* page = new QWidget(window.get());
    auto* layout = new QVBoxLayout(page);
    // Runs over the table itself, so a style added there appears in the picture without a change
    // here.
    for (const auto& entry : CustomTypography::table()) {
        // The name is read by its length, so it need not end in a zero byte.
        layout->addWidget(new TextLabel(
            QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size())) +
                text(" skarnelio Lato 0123"),
            entry.style));
    }
    page->setGeometry(window->rect());
    page->show();
    save(window.get(), "typography");
}

TEST(Gallery, Components) {
    const auto window = makeThemedWindow({800, 1100});
    auto* flags = new QWidget;
    auto* flagRow = new QHBoxLayout(flags);
    flagRow->addWidget(new CountryIcon(Utils::getCountryImage("de")));
    flagRow->addWidget(new CountryIcon(Utils::getCountryImage("ir")));
    flagRow->addWidget(new CountryIcon(Utils::getCountryImage("", true)));
    flagRow->addWidget(new ProgressIndicator);
    auto* sw = new SwitchButton;
    sw->setChecked(true);
    flagRow->addWidget(sw);
    flagRow->addWidget(new SwitchButton);
    auto* box = new QCheckBox(text("Checked"));
    box->setChecked(true);
    flagRow->addWidget(box);
    flagRow->addWidget(new QCheckBox(text("Unchecked")));
    flagRow->addStretch();
    auto* field = new QLineEdit;
    field->setPlaceholderText(text("Hint text"));
    auto* filled = new QLineEdit(text("Typed text"));
    auto* wrong = new QLineEdit(text("Wrong value"));
    // Set before the widget is first shown. Qt matches style sheet selectors on dynamic properties
    // when it polishes a widget; a property changed later needs another polish to have an effect.
    wrong->setProperty("error", true);
    auto* textButton = new QPushButton(text("Text button"));
    textButton->setProperty("variant", text("text"));
    auto* accordionContent = new ContainerBox(
        new TextLabel(text("Content of the open section"), CustomTypography::body50r()));
    auto* panelContent = new QWidget;
    auto* panelColumn = new QVBoxLayout(panelContent);
    // With no margins here, any space around the two controls in the picture comes from the
    // ContainerBox.
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->addWidget(new BorderedDropDownButton<int>(
        text("Mode"), {{1, text("Proxy")}, {2, text("VPN")}}, 1, nullptr));
    panelColumn->addWidget(new BorderedSwitchListTile(text("Enable sniffing"), QString(), true));
    // The order here is the order in the picture from top to bottom. One accordion is open and one
    // closed, and the line edits stand for the empty, filled and wrong states, so each look can be
    // compared with its neighbour.
    column(window.get(),
           {
               flags,
               new ContainerBox(panelContent),
               new BorderedSwitchListTile(
                   text("Allow connections from LAN"),
                   text("Other devices of the local network may use the proxy ports; the "
                        "explanation wraps onto a second line and is justified."),
                   false),
               new ListInfoButton(text("Language"), text("English")),
               new ListTileButton(text("Routing rules"), text("Countries, categories and sites")),
               new ListTileButton(text("Site checker list"), QString()),
               new Accordion(text("General"), accordionContent, true),
               new Accordion(text("Advanced"), new QWidget, false),
               field,
               filled,
               wrong,
               new RaisedButton(text("Connect")),
               new QPushButton(text("Filled button")),
               textButton,
               new LinkButton(text("example.org"), text("https://example.org")),
           });
    // The open section must have reached its final height, or the picture would catch it half way.
    ASSERT_TRUE(runUntilSectionsSettle(*window));
    // Lives on the stack and is declared after the window, so it is destroyed before the window it
    // was given.
    SnackBarHost snack(window.get());
    snack.showSnackBar(text("Config ready to add."));
    save(window.get(), "components");
    // The same, mirrored for a right-to-left language.
    InterfaceLanguage::set("fa");
    // Nothing is rebuilt: the change of language reaches the widgets that are already there. Their
    // texts are fixed strings and stay English, while the layout is mirrored.
    save(window.get(), "components_rtl");
    InterfaceLanguage::set("en");
}

TEST(Gallery, Dialogs) {
    const auto window = makeThemedWindow();
    // The task is kept while the dialog is open for its picture. Dismissing the barrier comes
    // before runTask(), which would otherwise wait for an answer nobody gives; and it must be
    // finished before the next dialog opens, as findChild() takes the first barrier it finds.
    auto remove = DeleteConfirmationDialog::openDialog(window.get());
    save(window.get(), "delete_confirmation_dialog");
    window->findChild<ModalBarrier*>()->dismiss();
    (void)runTask(std::move(remove));

    auto admin = AdminPrivilegeDialog::openDialog(window.get());
    save(window.get(), "admin_privilege_dialog");
    InterfaceLanguage::set("fa");
    // The same open dialog, with its texts read again in Persian.
    save(window.get(), "admin_privilege_dialog_fa");
    InterfaceLanguage::set("en");
    window->findChild<ModalBarrier*>()->dismiss();
    (void)runTask(std::move(admin));

    // Feeds one dialog through its three states: loading, rows, and an empty list. Declared before
    // the task, so it is still there when the task ends.
    StateController<AsyncValue<ListSearchDialog::Rows>> stream{
        AsyncValue<ListSearchDialog::Rows>::loading()};
    // The request for more rows does nothing here; the rows come from the setState() calls below.
    auto search = ListSearchDialog::openDialog(
        window.get(), [](int, std::optional<QString>) {}, stream);
    save(window.get(), "list_search_dialog_loading");
    ListSearchDialog::Rows rows;
    for (int i = 0; i < 12; ++i) {
        Model::Subscription row;
        row.id = std::to_string(i);
        row.url = "https://lists.example/sub/" + std::to_string(i);
        // Rows 1, 4, 7 and 10 stay without a remark, so the picture also shows how a row looks
        // with just its address. Row 0 has the overlong remark, the others read "Group 2", "Group
        // 3" and so on.
        if (i % 3 != 1) {
            row.remark = i == 0 ? "A subscription with a remark long enough to need a second line "
                                  "and more words than two lines can hold, cut with an ellipsis"
                                : "Group " + std::to_string(i);
        }
        rows.push_back(row);
    }
    stream.setState(AsyncValue<ListSearchDialog::Rows>::data(rows));
    save(window.get(), "list_search_dialog");
    // An empty list is data too, and has to look different from a list still loading.
    stream.setState(AsyncValue<ListSearchDialog::Rows>::data({}));
    save(window.get(), "list_search_dialog_empty");
    window->findChild<ModalBarrier*>()->dismiss();
    (void)runTask(std::move(search));
}
