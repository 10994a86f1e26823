#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

class QLineEdit;
class TextLabel;

// One row: the caption "Reserved" and three equally wide numeric fields without labels, showing
// elements 0, 1 and 2 of the list (empty when absent). An edit of field i reports its whole text
// with i. A refused row marks the fields of the refused values, each until it is edited, and shows
// the reason below the fields while any of them is marked.
class ReservedTextFormField final : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const std::string& text, int index)>;
    static constexpr int fieldCount = 3;

    ReservedTextFormField(const std::optional<std::vector<std::string>>& reserved,
                          OnChanged onChanged, QWidget* parent = nullptr);

    QLineEdit* field(int index) const { return m_fields.at(static_cast<std::size_t>(index)); }
    // The reason the row was refused and the places in the list of the refused values, at least
    // one (a place beyond the third has no field: only the reason shows); none clears every mark.
    void setError(const std::optional<QString>& message, std::set<int> refused);
    std::optional<QString> error() const;
    bool isMarked(int index) const;

private:
    void showMarks();

    std::array<QLineEdit*, fieldCount> m_fields{};
    TextLabel* m_error;
    std::optional<QString> m_message;
    std::set<int> m_refused;
};
