// The filter chips of a book: built once by books::chips, marked and labelled again on every render.
#pragma once

#include "books/book_widgets.h"

#include "ui/widgets.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

namespace quorvel::books {

// Marks the chip of `selected` and sets every chip's label (the language may have changed).
inline void markChips(QWidget* row, const QString& selected, const QList<QPair<QString, QString>>& entries) {
    if (!row) return;
    for (const auto& [key, label] : entries)
        if (auto* chip = row->findChild<Chip*>(QStringLiteral("chip-") + key)) {
            chip->setText(label);
            chip->setChecked(key == selected);
        }
}

}  // namespace quorvel::books
