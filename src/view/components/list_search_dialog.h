#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "base/state/async_value.h"
#include "base/state/state_notifier.h"
#include "core/model/subscription.h"
#include "view/dialog/dialog_panel.h"

class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TextLabel;

// Lists subscriptions page by page, searches them and gives back the chosen one. The owner feeds
// `stream` with row lists; the dialog asks it for more through `onLoad` with a row limit and the
// search text: 50 more rows when the list is scrolled near its end (once, until the next list
// arrives or the search changes), 50 rows with the new text on every edit of the search field,
// and 50 rows without a search text when the clear button empties it.
class ListSearchDialog final : public DialogPanel {
    Q_OBJECT

public:
    using Rows = std::vector<Model::Subscription>;
    using Stream = StateNotifier<AsyncValue<Rows>>;
    using OnLoad = std::function<void(int limit, std::optional<QString> searchTerm)>;

    static constexpr int pageSize = 50;

    ListSearchDialog(OnLoad onLoad, Stream& stream, QWidget* parent = nullptr);

    // Shows the dialog over the window of `context`: the chosen row's id, "all" for Show All, none
    // for Cancel or a dismissal. The owner has asked for the first 50 rows already, and keeps
    // `stream` until the result has come.
    static QCoro::Task<std::optional<std::string>> openDialog(QWidget* context, OnLoad onLoad,
                                                              Stream& stream);

    QLineEdit* searchField() const { return m_search; }
    QScrollArea* list() const { return m_list; }
    // The shown rows' buttons, in order.
    QList<QWidget*> rowWidgets() const;
    // The text shown in place of the list (loading shows none): the empty list's or the error's.
    QString messageText() const;
    bool isClearButtonVisible() const;
    QPushButton* showAllButton() const { return m_showAll; }
    QPushButton* cancelButton() const { return m_cancel; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void onStream(const AsyncValue<Rows>& value);
    void onScrolled();
    void onSearchEdited(const QString& text);
    void onCleared();
    void showRows(const Rows& rows);
    void retranslate();

    OnLoad m_onLoad;
    int m_counter = pageSize;
    bool m_pageRequested = false;
    bool m_showingEmpty = false;
    QLineEdit* m_search;
    QAction* m_clear;
    QStackedWidget* m_states;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QScrollArea* m_list;
    TextLabel* m_message;
    QPushButton* m_showAll;
    QPushButton* m_cancel;
};
