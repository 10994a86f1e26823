#pragma once

#include <functional>
#include <string>

#include <QStyledItemDelegate>

// Draws one server row: the flag in a 40 × 40 box, the country's name over the city, remark and
// (in the debug view) owner, and at the end the delay figure and the protocol. Rows of the user's
// own servers end with a menu button; a row whose server is being tested turns a spinner in place
// of its figure; the row of the current server is tinted and marked at its leading edge. Mirrored
// for right-to-left languages.
class ServerItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 76;

    struct Options {
        // The row shows the delay measured here rather than the speed figure.
        bool ownDelay = false;
        bool menuButton = false;
        std::function<bool()> debugView;
    };

    explicit ServerItemDelegate(Options options, QObject* parent = nullptr);

    // Whether the server of an id is being tested now; none: no row is.
    void setUnderTest(std::function<bool(const std::string& id)> underTest);
    // Whether the server of an id is the current one; none: no row is.
    void setCurrent(std::function<bool(const std::string& id)> isCurrent);
    // Where the menu button of a row lies, none when the rows have none.
    QRect menuButtonRect(const QRect& row, Qt::LayoutDirection direction) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Options m_options;
    std::function<bool(const std::string& id)> m_underTest;
    std::function<bool(const std::string& id)> m_isCurrent;
};
