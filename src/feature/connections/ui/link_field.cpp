/*
 * Builds a multi-line text input in which the editor is the single holder of the text. Typing, the
 * clear button, the paste button and setText() all change the editor, whose textChanged signal
 * leads to onTextChanged(), and that updates the clear button and emits textEdited(). The line
 * under the editor is derived from m_error by showSupportingText(), which both setError() and a
 * language change call, so a shown error outlasts a change of language.
 */
#include "feature/connections/ui/link_field.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/view/theme/app_colors.h"
#include "core/view/theme/custom_typography.h"
#include "core/view/widgets/text_label.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"

namespace {

constexpr int maximumFieldHeight = 300;

// The button has no parent yet; the layout that takes it gives it one. Without a focus policy it
// leaves the keyboard focus in the editor when clicked, and Tab passes it by.
QToolButton* iconButton(const char* name, const QIcon& icon) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// style() can be asked in the initializer list because the QWidget base is built first. It
// supplies the fallback icon for an icon theme that lacks the named one.
LinkField::LinkField(QWidget* parent)
    : QWidget(parent),
      m_label(new TextLabel(CustomTypography::body50r())),
      m_editor(new QPlainTextEdit),
      m_clear(iconButton("clear",
                         QIcon::fromTheme(QStringLiteral("edit-clear"),
                                          style()->standardIcon(QStyle::SP_DialogResetButton)))),
      m_paste(iconButton("paste",
                         QIcon::fromTheme(QStringLiteral("edit-paste"),
                                          style()->standardIcon(QStyle::SP_DialogOpenButton)))),
      m_supporting(new TextLabel(CustomTypography::body50r())) {
    setObjectName(QStringLiteral("linkField"));
    m_editor->setObjectName(QStringLiteral("linkEditor"));
    m_editor->setMaximumHeight(maximumFieldHeight);
    // Tab moves to the next widget instead of putting a tab character into the link.
    m_editor->setTabChangesFocus(true);
    m_supporting->setMaximumLines(2);

    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_editor, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addWidget(m_paste);
    buttons->addStretch();
    box->addLayout(buttons);

    // Installing this layout on the field makes the widgets in it, those of the nested layouts
    // included, children of the field, which then deletes them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_label);
    column->addLayout(box);
    column->addWidget(m_supporting);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &LinkField::onTextChanged);
    // Clearing goes through the editor too, so the button hides itself by way of onTextChanged().
    connect(m_clear, &QToolButton::clicked, this, [this] { setText(QString()); });
    connect(m_paste, &QToolButton::clicked, this, &LinkField::onPasteClicked);
    // An editor that starts empty has sent no textChanged, so the first state is set by hand.
    m_clear->setVisible(false);
    retranslate();
}

QString LinkField::text() const {
    return m_editor->toPlainText();
}

void LinkField::setText(const QString& text) {
    m_editor->setPlainText(text);
}

void LinkField::setError(const QString& error) {
    m_error = error;
    // A style sheet rule that selects on this property is not evaluated again when the property
    // changes; taking the style off and putting it on again makes the new look appear.
    m_editor->setProperty("error", !error.isEmpty());
    m_editor->style()->unpolish(m_editor);
    m_editor->style()->polish(m_editor);
    showSupportingText();
}

void LinkField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void LinkField::retranslate() {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    m_label->setText(texts.vpnAddressUrl());
    m_editor->setPlaceholderText(texts.vpnAddressUrlHint());
    showSupportingText();
}

void LinkField::showSupportingText() {
    const bool failed = !m_error.isEmpty();
    // The error is shown as the caller worded it, so after a language change it keeps its old
    // wording until setError() is called again, while the hint is fetched anew.
    m_supporting->setText(failed ? m_error : InterfaceLanguage::texts().vpnAddressUrlHint());
    m_supporting->setTextStyle(
        CustomTypography::body50r().withColor(failed ? AppColors::error : AppColors::mutedText));
}

void LinkField::onTextChanged() {
    m_clear->setVisible(!m_editor->toPlainText().isEmpty());
    Q_EMIT textEdited(m_editor->toPlainText());
}

// Replaces the whole text rather than inserting at the cursor, and resets the undo history with
// it. A clipboard without text, such as one that holds an image, leaves the field as it was.
void LinkField::onPasteClicked() {
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    if (clipboard && clipboard->hasText()) {
        setText(clipboard->text());
    }
}
