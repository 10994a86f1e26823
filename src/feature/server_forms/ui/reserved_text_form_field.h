#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

class QLineEdit;
class TextLabel;

// One row: the caption "Reserved" and three equally wide numeric fields without labels, showing
// elements 0, 1 and 2 of the list (empty when absent). An edit of field i reports its whole text
// with i. A refused row shows the reason below the fields until one of them is edited.
class ReservedTextFormField final : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const std::string& text, int index)>;

    ReservedTextFormField(const std::optional<std::vector<std::string>>& reserved,
                          OnChanged onChanged, QWidget* parent = nullptr);

    QLineEdit* field(int index) const { return m_fields.at(static_cast<std::size_t>(index)); }
    // The reason the row was refused; none clears the mark.
    void setError(const std::optional<QString>& message);
    std::optional<QString> error() const;

private:
    std::array<QLineEdit*, 3> m_fields{};
    TextLabel* m_error;
    bool m_marked = false;
};
