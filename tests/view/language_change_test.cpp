#include <gtest/gtest.h>

#include <set>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "l10n/app_language.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "support/event_loop.h"
#include "view/components/delete_confirmation_dialog.h"
#include "view/dialog/modal_barrier.h"
#include "view/theme/custom_typography.h"
#include "view/view_test_window.h"
#include "view/widgets/text_label.h"

// A change of language keeps the widgets and their state: the open dialog is the same object with
// the new texts, the layout runs right to left for Persian, and the script's family leads the
// font of every widget; back in English it runs left to right again, in Lato.
TEST(InterfaceLanguage, ChangeRereadsTextsInPlace) {
    const auto window = makeThemedWindow();
    auto* styled = new QPushButton(QStringLiteral("x"), window.get());
    styled->setProperty("textStyle", QStringLiteral("h20b"));
    auto* field = new QLineEdit(QStringLiteral("x"), window.get());
    auto* label = new TextLabel(QStringLiteral("x"), CustomTypography::h16r(), window.get());
    QWidget* const widgets[] = {styled, field, label};
    for (auto* widget : widgets) {
        widget->show();
    }
    processEvents();
    const auto leadingFamily = [](const QWidget* widget) {
        return widget->font().families().value(0);
    };
    auto task = DeleteConfirmationDialog::openDialog(window.get());
    auto* dialog = qobject_cast<ConfirmationDialog*>(window->findChild<ModalBarrier*>()->dialog());
    ASSERT_EQ(dialog->yesButton()->text(), QStringLiteral("Yes"));

    InterfaceLanguage::set("fa_IR");
    EXPECT_EQ(InterfaceLanguage::code(), "fa");
    EXPECT_EQ(window->findChild<ModalBarrier*>()->dialog(), dialog);
    const auto persian = lookupAppLocalizations("fa");
    EXPECT_EQ(dialog->yesButton()->text(), persian->yes());
    EXPECT_EQ(dialog->cancelButton()->text(), persian->cancel());
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(QApplication::font().families().value(0), QStringLiteral("Lato"));
    // Also the widgets that were there before, those the style sheet styles among them.
    for (const auto* widget : widgets) {
        EXPECT_EQ(leadingFamily(widget), AppLanguage::scriptFontFamily("fa"))
            << widget->metaObject()->className();
    }
    EXPECT_EQ(styled->font().pixelSize(), 20);

    InterfaceLanguage::set("sv");  // not offered: English
    EXPECT_EQ(InterfaceLanguage::code(), "en");
    EXPECT_EQ(dialog->yesButton()->text(), QStringLiteral("Yes"));
    EXPECT_EQ(dialog->layoutDirection(), Qt::LeftToRight);
    for (const auto* widget : widgets) {
        EXPECT_EQ(leadingFamily(widget), QStringLiteral("Lato"))
            << widget->metaObject()->className();
    }
    dialog->yesButton()->click();
    EXPECT_EQ(runTask(std::move(task)), true);
}

// Qt's own dialogs speak the language shown, also one open while it changes: Debian has Qt's
// translation for eleven of the sixteen languages; in the others and in English they stay
// English.
TEST(InterfaceLanguage, QtsOwnDialogsFollowTheLanguage) {
    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("*.png"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    processEvents();
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(lookIn && buttons && buttons->button(QDialogButtonBox::Cancel));
    const QString english = lookIn->text();
    ASSERT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

    const std::set<std::string> translated{"ar", "de", "es", "fa", "fr", "it",
                                           "ja", "pt", "ru", "tr", "zh"};
    for (const auto& code : AppLanguage::supportedCodes()) {
        SCOPED_TRACE(code);
        InterfaceLanguage::set(code);
        processEvents();
        const bool expected = translated.contains(std::string(code));
        EXPECT_EQ(lookIn->text() != english, expected);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text() != QStringLiteral("Cancel"),
                  expected);
    }
    InterfaceLanguage::set("zh");
    processEvents();
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    InterfaceLanguage::set("en");
    processEvents();
    EXPECT_EQ(lookIn->text(), english);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
