// A refused field's message takes its own room: it shows under the field's frame, inside what
// holds it, in every dialog and form that refuses at a field, left to right and right to left.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "base/async/spawn_guarded.h"
#include "core/utils/validator.h"
#include "feature/add_server/ui/link_field.h"
#include "feature/profile/ui/profile_text_field.h"
#include "feature/server_forms/ui/form_text_field.h"
#include "feature/server_forms/ui/reserved_text_form_field.h"
#include "feature/settings/ui/network_address_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "view/dialog/modal_barrier.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

namespace {

// What a case shows: the field's frame, and the widget its message and the frame must stay in.
struct Refused {
    // Not owned: both widgets live in the case's window and are valid as long as it is. A null
    // frame means the dialog did not open.
    QWidget* frame = nullptr;
    QWidget* holder = nullptr;
    QString message;
};

// Brings widgets with different parents into the window's coordinates, so their rectangles can be
// compared. A field at (10, 40) in a dialog at (100, 200) comes out at (110, 240).
QRect onWindow(const QWidget* widget) {
    return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
}

// A label counts when it and its parents are shown and its text is exactly the message; a hidden
// label with the same text is passed over. Null when there is none.
const TextLabel* shownMessage(const QWidget& holder, const QString& message) {
    for (const auto* label : holder.findChildren<TextLabel*>()) {
        if (label->isVisible() && label->text() == message) {
            return label;
        }
    }
    return nullptr;
}

// The texts are taken by value because the coroutine goes on after the caller has returned;
// references could dangle by then. The window behind `context` must outlive it. The answer is
// dropped, as the cases look at the open dialog and not at its result.
QCoro::Task<void> askForUrl(QWidget* context, QString title, QString error) {
    QCoro::Task<std::optional<QString>> asking = NetworkAddressDialog::show(
        context, QStringLiteral("e.g. https://example.org"), title, error,
        [](const QString& typed) { return Validator::isValidURL(typed.toStdString()); });
    co_await std::move(asking);
}

// Asks with a one-field dialog as the rule screens do, types `text` and presses Save.
Refused refuseInDialog(QWidget& window, const QString& title, const QString& error,
                       const QString& text) {
    // Not awaited: a refused dialog stays open, so waiting for its answer here would not end.
    spawnGuarded(askForUrl(&window, title, error));
    // Looks the dialog up afresh at each call and gives null while there is no barrier or it holds
    // another kind of dialog, which lets runUntil() poll it.
    const auto dialog = [&window]() -> NetworkAddressDialog* {
        auto* barrier = window.findChild<ModalBarrier*>();
        return barrier ? qobject_cast<NetworkAddressDialog*>(barrier->dialog()) : nullptr;
    };
    if (!runUntil([&] { return dialog() != nullptr; })) {
        return {};
    }
    dialog()->field()->setText(text);
    dialog()->saveButton()->click();
    // A layout pass can post further layout requests, so a second round runs before the geometry
    // is read.
    processEvents();
    processEvents();
    return {dialog()->field(), dialog(), dialog()->error()};
}

// A control on its own in a column of the window, above a neighbour it must not reach.
template <class Control>
Control* inColumn(QWidget& window, Control* control) {
    auto* page = new QWidget(&window);
    auto* column = new QVBoxLayout(page);
    // The layout gives the control to the page as its child. That is why the cases can name
    // parentWidget() as the holder, and why the window deletes the control in the end.
    column->addWidget(control);
    column->addWidget(new QLineEdit);
    // Takes the spare height, so the control is not stretched and a message has to claim its own
    // room above the neighbour.
    column->addStretch(1);
    page->setGeometry(window.rect());
    page->show();
    return control;
}

TEST(FieldMessages, ARefusedFieldsMessageLiesUnderItsFrame) {
    struct Case {
        const char* name;
        // Builds the field in the given window, brings it to its refused state and tells where to
        // look. Events must have been processed before it returns, since the caller measures at
        // once.
        std::function<Refused(QWidget& window, const AppLocalizations& texts)> refuse;
    };
    const Case cases[] = {
        {"Add URL, a text that is no URL",
         [](QWidget& window, const AppLocalizations& texts) {
             return refuseInDialog(window, texts.addUrl(), texts.pleaseEnterValidUrl(),
                                   QStringLiteral("not a url"));
         }},
        {"Add URL, nothing typed",
         [](QWidget& window, const AppLocalizations& texts) {
             return refuseInDialog(window, texts.addUrl(), texts.pleaseEnterValidUrl(), QString());
         }},
        {"Add IP or URL",
         [](QWidget& window, const AppLocalizations& texts) {
             return refuseInDialog(window, texts.addIpOrUrl(), texts.pleaseEnterValidIpOrUrl(),
                                   QStringLiteral("a b"));
         }},
        {"a server form's field",
         [](QWidget& window, const AppLocalizations& texts) {
             auto* field = inColumn(window, new FormTextField(texts.port(), "0", {}, {}));
             field->setError(texts.fieldPortOutOfRange());
             processEvents();
             return Refused{field->lineEdit(), field->parentWidget(), *field->error()};
         }},
        {"a server form's reserved values",
         [](QWidget& window, const AppLocalizations& texts) {
             auto* row = inColumn(window, new ReservedTextFormField(std::nullopt, {}));
             // Only the field at index 1 is named as wrong, and its frame is the one measured; the
             // message belongs to the row as a whole.
             row->setError(texts.fieldReservedOutOfRange(), {1});
             processEvents();
             return Refused{row->field(1), row->parentWidget(), *row->error()};
         }},
        {"an account form's field",
         [](QWidget& window, const AppLocalizations& texts) {
             auto* field = inColumn(window, new ProfileTextField);
             field->setLabel(texts.emailLabel());
             field->setError(texts.emailInvalid());
             processEvents();
             return Refused{field->edit(), field->parentWidget(), *field->error()};
         }},
        {"the import's link field",
         [](QWidget& window, const AppLocalizations& texts) {
             auto* field = inColumn(window, new LinkField);
             field->setError(texts.noValidUrlsFound());
             processEvents();
             return Refused{field->editor(), field->parentWidget(), field->error()};
         }},
    };
    for (const char* language : {"en", "ar"}) {
        // Set before the window is made, and from the same code as the texts, so that layout
        // direction and message agree: "en" runs left to right, "ar" right to left.
        InterfaceLanguage::set(language);
        const auto texts = lookupAppLocalizations(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            // A new window for each case keeps the searches by type from finding a label or
            // barrier of the case before.
            const auto window = makeThemedWindow({480, 600});
            const Refused refused = c.refuse(*window, *texts);
            ASSERT_TRUE(refused.frame);
            ASSERT_FALSE(refused.message.isEmpty());
            const TextLabel* message = shownMessage(*refused.holder, refused.message);
            ASSERT_TRUE(message);
            const QRect frame = onWindow(refused.frame);
            const QRect shown = onWindow(message);
            const QRect holder = onWindow(refused.holder);
            EXPECT_FALSE(shown.intersects(frame))
                << "frame " << frame.top() << "-" << frame.bottom() << ", message " << shown.top()
                << "-" << shown.bottom();
            // QRect::bottom() is top + height - 1. A frame at 100 with a height of 40 ends at 139,
            // so the message may start at 140 at the earliest. This also rules out a message above
            // or beside the frame, which the check for overlap alone would let pass.
            EXPECT_GT(shown.top(), frame.bottom());
            // The message must not get its room by squeezing the frame, nor be cut itself: wrapped
            // at the width it has, its whole text must fit its height.
            EXPECT_GE(frame.height(), refused.frame->sizeHint().height());
            EXPECT_GE(shown.height(), message->heightForWidth(shown.width()));
            EXPECT_TRUE(holder.contains(shown));
            // The cases with a dialog still have a task waiting for its answer. Dismissing the
            // barrier ends it, and the wait below lets it finish before the window it points to is
            // destroyed at the end of the loop.
            if (auto* barrier = window->findChild<ModalBarrier*>()) {
                barrier->dismiss();
            }
            EXPECT_TRUE(runUntilSpawnedTasksEnd());
        }
    }
    // The language is shared by the whole process, so it goes back to English for the tests that
    // follow.
    InterfaceLanguage::set("en");
}

}  // namespace
