/*
 * Holds the text to import, in an editor that may show only its beginning. Replacements go through
 * setText(), which decides whether the text must be cut for display, while typing and small pastes
 * change the editor directly. Either way the editor's textChanged leads to onTextChanged(), which
 * updates the clear button, ends outdated messages and emits textEdited(). The line under the
 * editor shows a refused paste first, then an error, then the help text.
 */
#include "feature/add_server/ui/link_field.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/utils/share_link/input_limits.h"
#include "feature/add_server/ui/link_editor.h"
#include "l10n/app_localizations.h"
#include "l10n/display_format.h"
#include "l10n/latin_runs.h"
#include "l10n/view/interface_language.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

constexpr int maximumFieldHeight = 300;

QToolButton* iconButton(const char* name, const QIcon& icon) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(icon);
    button->setAutoRaise(true);
    // A click on the button leaves the keyboard focus in the editor.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Whether the text's UTF-8 form is longer than the import takes, counted without making it.
bool overImportLimit(const QString& text) {
    constexpr auto limit = static_cast<qsizetype>(InputLimits::pastedTextBytes);
    // Each UTF-16 unit needs at least one byte in UTF-8, so more units than the limit settles the
    // answer without a loop.
    if (text.size() > limit) {
        return true;
    }
    qsizetype bytes = 0;
    // For example "a", "é", "€" and one emoji are five units and count 1 + 2 + 3 + 2 + 2 = 10
    // bytes.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair is four bytes, two for each half.
        bytes += unit < 0x80 ? 1 : unit < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return bytes > limit;
}

// A clipboard with a sheet on it, drawn here: the icon themes that would name one are not on
// every desktop, and the style's stand-in is an open folder.
QIcon pasteIcon() {
    QPixmap pixmap(48, 48);
    // A new pixmap holds undefined pixels until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(QColor::fromRgba(AppColors::text), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(10, 8, 28, 34), 4, 4);
    painter.setBrush(QColor::fromRgba(AppColors::text));
    painter.drawRoundedRect(QRectF(17, 4, 14, 8), 2, 2);
    painter.drawLine(QPointF(17, 22), QPointF(31, 22));
    painter.drawLine(QPointF(17, 30), QPointF(27, 30));
    return QIcon(pixmap);
}

}  // namespace

LinkField::LinkField(QWidget* parent)
    : QWidget(parent),
      m_label(new TextLabel(CustomTypography::body50r())),
      m_editor(new LinkEditor),
      m_clear(iconButton("clear",
                         QIcon::fromTheme(QStringLiteral("edit-clear"),
                                          style()->standardIcon(QStyle::SP_DialogResetButton)))),
      m_paste(iconButton("paste", QIcon::fromTheme(QStringLiteral("edit-paste"), pasteIcon()))),
      m_supporting(new TextLabel(CustomTypography::body50r())) {
    setObjectName(QStringLiteral("linkField"));
    m_editor->setObjectName(QStringLiteral("linkEditor"));
    m_editor->setMaximumHeight(maximumFieldHeight);
    // Tab moves on to the next widget instead of putting a tab character into the links.
    m_editor->setTabChangesFocus(true);
    m_supporting->setObjectName(QStringLiteral("supportingText"));
    m_supporting->setMaximumLines(2);

    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_editor, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addWidget(m_paste);
    buttons->addStretch();
    box->addLayout(buttons);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_label);
    column->addLayout(box);
    column->addWidget(m_supporting);

    connect(m_editor, &QPlainTextEdit::textChanged, this, &LinkField::onTextChanged);
    // Clearing goes through setText() so that it also ends the cut state and makes the editor
    // writable again.
    connect(m_clear, &QToolButton::clicked, this, [this] { setText(QString()); });
    connect(m_paste, &QToolButton::clicked, this, &LinkField::onPasteClicked);
    connect(m_editor, &LinkEditor::textInserted, this, &LinkField::onTextInserted);
    // The editor starts empty and has sent no textChanged yet, so the button is hidden by hand.
    m_clear->setVisible(false);
    retranslate();
}

QPlainTextEdit* LinkField::editor() const {
    return m_editor;
}

QString LinkField::text() const {
    // While the text is cut the editor holds only the shortened form, which must not reach the
    // import.
    return m_cut ? m_text : m_editor->toPlainText();
}

void LinkField::setText(const QString& text) {
    const QString shown = DisplayText::bounded(text, shownLimits);
    // An uncut text comes back as the same string, sharing its characters.
    m_cut = shown.size() != text.size() || shown.constData() != text.constData();
    // The refusal is ended here because onTextChanged() would keep it when the new text equals the
    // one the field already held.
    if (m_refused) {
        m_refused = false;
        showSupportingText();
    }
    // The cut flag and the whole text must be set before setPlainText(), which emits textChanged
    // at once: onTextChanged() reads them through text().
    m_text = m_cut ? text : QString();
    m_editor->setReadOnly(m_cut);
    m_editor->setPlainText(shown);
}

void LinkField::setError(const QString& error) {
    m_error = error;
    // Remembers which text the message is about, so that onTextChanged() can tell a real edit from
    // a change of look.
    m_textOfMessage = text();
    m_editor->setProperty("error", !error.isEmpty());
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; polishing anew forces it.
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
    m_editor->setPlaceholderText(
        isolateLatinRuns(InterfaceLanguage::format(), texts.vpnAddressUrlHint()));
    m_paste->setToolTip(texts.pasteFromClipboard());
    m_paste->setAccessibleName(texts.pasteFromClipboard());
    showSupportingText();
}

void LinkField::showSupportingText() {
    // A refusal hides an error without erasing it; the error returns if the refusal ends while the
    // text stays the same.
    if (m_refused) {
        m_supporting->setText(InterfaceLanguage::texts().pastedTextTooLong());
        m_supporting->setTextStyle(CustomTypography::body50r().withColor(AppColors::error));
        return;
    }
    const bool failed = !m_error.isEmpty();
    m_supporting->setText(failed
                              ? m_error
                              : isolateLatinRuns(InterfaceLanguage::format(),
                                                 InterfaceLanguage::texts().vpnAddressUrlHint()));
    m_supporting->setTextStyle(
        CustomTypography::body50r().withColor(failed ? AppColors::error : AppColors::mutedText));
}

void LinkField::onTextChanged() {
    const QString current = text();
    m_clear->setVisible(!current.isEmpty());
    // The document also reports changes of its look alone; only another text ends a message.
    if ((m_refused || !m_error.isEmpty()) && current != m_textOfMessage) {
        // Cleared before setError(), whose call to showSupportingText() would otherwise show the
        // refusal again.
        m_refused = false;
        setError(QString());
    }
    Q_EMIT textEdited(current);
}

void LinkField::onPasteClicked() {
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    if (clipboard && clipboard->hasText()) {
        // The button replaces the whole text, unlike a paste from the keyboard, which goes in at
        // the cursor.
        takePasted(clipboard->text());
    }
}

void LinkField::onTextInserted(const QString& inserted) {
    if (m_cut) {
        return;  // the area takes no typing while it shows a part
    }
    const QTextCursor cursor = m_editor->textCursor();
    // A small paste into a short text goes in like typing, which keeps the cursor's place and the
    // undo history that setPlainText() would reset. Both tests are strict: a paste of exactly
    // 10,000 units takes the longer way below.
    if (inserted.size() < shownLimits.maxUnbrokenUnits &&
        m_editor->document()->characterCount() < shownLimits.maxUnits) {
        m_editor->insertPlainText(inserted);
        return;
    }
    const QString current = m_editor->toPlainText();
    // Builds the text the paste would give and checks it as a whole: with "abcdef", positions 2 to
    // 4 selected and "X" pasted, it is "ab" + "X" + "ef". Without a selection both positions are
    // the cursor's, and nothing is dropped.
    takePasted(current.left(cursor.selectionStart()) + inserted +
               current.mid(cursor.selectionEnd()));
}

void LinkField::takePasted(const QString& text) {
    if (!overImportLimit(text)) {
        setText(text);
        return;
    }
    // The field keeps what it held; only the message tells of the paste.
    m_refused = true;
    // The message speaks of the text that stays in the field, so it lasts until that text changes.
    m_textOfMessage = this->text();
    showSupportingText();
}
