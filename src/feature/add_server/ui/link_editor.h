#pragma once

#include <QPlainTextEdit>

// The text area of the import field. A paste or a drop hands its text to the field instead of
// inserting it, so that the field can refuse a text over the import's limit before Qt lays any
// of it out.
class LinkEditor final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LinkEditor(QWidget* parent = nullptr);

Q_SIGNALS:
    // The text of a paste or a drop, to replace the selection.
    void textInserted(const QString& text);

protected:
    void insertFromMimeData(const QMimeData* source) override;
};
