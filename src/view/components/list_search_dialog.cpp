/*
 * Shows a list that its owner fills through a stream, while the dialog asks for rows through a
 * callback. Scrolling, typing and clearing call m_onLoad with a row limit; the answer arrives in
 * onStream(), which picks one of three pages: loading, message or list. A new list replaces the
 * rows shown before, so the limit counts from the first row and not from the last page.
 * m_pageRequested ties the two directions together, holding back further scroll requests until a
 * value arrives or the search changes.
 */
#include "view/components/list_search_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/state/qt_listen.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/components/container_box.h"
#include "view/dialog/open_modal.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/progress_indicator.h"
#include "view/widgets/text_label.h"

namespace {

// One row: the subscription's remark, or its address when it has none, on a panel.
class RowButton final : public QAbstractButton {
public:
    explicit RowButton(const Model::Subscription& row) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // As wide as the list, the remark wrapping within it.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // A remark that is present but empty counts as none, and the address is shown.
        const bool named = row.remark && !row.remark->empty();
        auto* title = new TextLabel(QString::fromStdString(named ? *row.remark : row.url),
                                    CustomTypography::h16r());
        title->setMaximumLines(2);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(title->text());
        auto* box = new ContainerBox(title);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        // The 8 pixels below the panel are the gap between rows, as m_rowsLayout itself has no
        // spacing.
        layout->setContentsMargins(0, 0, 0, 8);
        layout->addWidget(box);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor::fromRgba(AppColors::accent), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -8.5), 10, 10);
    }
};

// Draws a cross on a transparent 48 by 48 pixmap; the strokes run from 14 to 34 and so meet in the
// centre at 24.
QIcon clearIcon() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::secondAccent), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(14, 14), QPointF(34, 34));
    painter.drawLine(QPointF(34, 14), QPointF(14, 34));
    return QIcon(pixmap);
}

}  // namespace

// Members are initialised in the order the class declares them: m_rows has to stay ahead of
// m_rowsLayout, which is installed on it.
ListSearchDialog::ListSearchDialog(OnLoad onLoad, Stream& stream, QWidget* parent)
    : DialogPanel(parent),
      m_onLoad(std::move(onLoad)),
      m_search(new QLineEdit),
      m_states(new QStackedWidget),
      m_rows(new QWidget),
      m_rowsLayout(new QVBoxLayout(m_rows)),
      m_list(new QScrollArea),
      m_message(new TextLabel(CustomTypography::body50r())) {
    m_clear = m_search->addAction(clearIcon(), QLineEdit::TrailingPosition);
    m_clear->setVisible(false);
    setTitle(m_search);

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch stays the last item: it pushes a short list to the top, and showRows() and
    // rowWidgets() count on it being there.
    m_rowsLayout->addStretch();
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWidget(m_rows);
    m_message->setAlignment(Qt::AlignHCenter);
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressIndicator, 0, Qt::AlignCenter);
    auto* message = new QWidget;
    auto* messageLayout = new QVBoxLayout(message);
    messageLayout->addWidget(m_message, 0, Qt::AlignVCenter);
    // The order fixes the page numbers that onStream() uses: 0 loading, 1 message, 2 list.
    // messageText() relies on the 1 too.
    m_states->addWidget(loading);
    m_states->addWidget(message);
    m_states->addWidget(m_list);
    setContent(m_states, false);

    m_showAll = addAction(QString());
    m_cancel = addAction(QString());
    retranslate();

    // textChanged also fires when code changes the text, textEdited only when the user does. The
    // clear icon has to follow both, while only editing starts a search from here.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_clear->setVisible(!text.isEmpty()); });
    connect(m_search, &QLineEdit::textEdited, this, &ListSearchDialog::onSearchEdited);
    connect(m_clear, &QAction::triggered, this, &ListSearchDialog::onCleared);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ListSearchDialog::onScrolled);
    connect(m_showAll, &QPushButton::clicked, this, [this] { finish(std::string("all")); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish({}); });
    // Comes last because the current value is delivered at once, and onStream() needs the pages in
    // place.
    listenWhileAlive(
        this, stream, [this](const AsyncValue<Rows>& value) { onStream(value); },
        Stream::Fire::Immediately);
}

QCoro::Task<std::optional<std::string>> ListSearchDialog::openDialog(QWidget* context,
                                                                     OnLoad onLoad,
                                                                     Stream& stream) {
    return openModal<std::string>(context, new ListSearchDialog(std::move(onLoad), stream));
}

QSize ListSearchDialog::sizeHint() const {
    // As wide and as tall as the window lets a dialog be.
    return {QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 2};
}

void ListSearchDialog::onStream(const AsyncValue<Rows>& value) {
    // Loading and error values also end the wait, so scrolling can ask again after a failure.
    m_pageRequested = false;
    // Remembered so that retranslate() renews the empty list's text but leaves an error message
    // alone.
    m_showingEmpty = value.hasValue() && value.value().empty();
    if (value.isLoading()) {
        m_states->setCurrentIndex(0);
    } else if (value.hasError()) {
        m_message->setText(QStringLiteral("Error: ") + QString::fromStdString(value.errorText()));
        m_states->setCurrentIndex(1);
    } else if (value.value().empty()) {
        m_message->setText(InterfaceLanguage::texts().noItemFound());
        m_states->setCurrentIndex(1);
    } else {
        showRows(value.value());
        m_states->setCurrentIndex(2);
    }
}

void ListSearchDialog::showRows(const Rows& rows) {
    // Takes items from the front until only the stretch is left. takeAt() gives up the layout item
    // but does not delete its widget, so both are deleted here.
    while (m_rowsLayout->count() > 1) {
        auto* item = m_rowsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const auto& row : rows) {
        auto* button = new RowButton(row);
        // The handler keeps its own copy of the id, as `rows` is only borrowed for this call. A
        // row without an id finishes with the empty text.
        connect(button, &QAbstractButton::clicked, this,
                [this, id = row.id.value_or(std::string())] { finish(id); });
        m_rowsLayout->insertWidget(at++, button);
    }
}

QList<QWidget*> ListSearchDialog::rowWidgets() const {
    QList<QWidget*> rows;
    for (int i = 0; i < m_rowsLayout->count() - 1; ++i) {
        rows << m_rowsLayout->itemAt(i)->widget();
    }
    return rows;
}

QString ListSearchDialog::messageText() const {
    return m_states->currentIndex() == 1 ? m_message->text() : QString();
}

bool ListSearchDialog::isClearButtonVisible() const {
    return m_clear->isVisible();
}

// Asks for more once no more than a fifth of the window's height is left to scroll: 160 pixels in
// a window 800 high. The first request raises the limit from 50 to 100, the next to 150. The flag
// is set before the call, so further scroll steps do not repeat it.
void ListSearchDialog::onScrolled() {
    const auto* bar = m_list->verticalScrollBar();
    const int remaining = bar->maximum() - bar->value();
    if (m_pageRequested || remaining > 0.2 * window()->height()) {
        return;
    }
    m_pageRequested = true;
    m_counter += pageSize;
    m_onLoad(m_counter, m_search->text());
}

void ListSearchDialog::onSearchEdited(const QString& text) {
    m_pageRequested = false;
    m_onLoad(pageSize, text);
}

void ListSearchDialog::onCleared() {
    // clear() emits textChanged but not textEdited, so onSearchEdited() is not run and the request
    // below is the only one.
    m_search->clear();
    m_pageRequested = false;
    m_onLoad(pageSize, std::nullopt);
}

void ListSearchDialog::retranslate() {
    const auto& texts = InterfaceLanguage::texts();
    m_search->setPlaceholderText(texts.searchHint());
    m_showAll->setText(texts.showAll());
    m_cancel->setText(texts.cancel());
    if (m_showingEmpty) {
        m_message->setText(texts.noItemFound());
    }
}

void ListSearchDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    DialogPanel::changeEvent(event);
}
