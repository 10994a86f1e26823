/*
 * Hands the text of a paste or drop to a listener and inserts nothing itself.
 */
#include "feature/add_server/ui/link_editor.h"

#include <QMimeData>

LinkEditor::LinkEditor(QWidget* parent) : QPlainTextEdit(parent) {}

void LinkEditor::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) {
        Q_EMIT textInserted(source->text());
    }
}
