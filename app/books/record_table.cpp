// The books' table lent to another area's list.
#include "books/book_table.h"
#include "books/sections.h"

#include <QPointer>

namespace quorvel::books {

// The row callback is connected with the table as its context, so the connection ends with the
// table. The returned row setter holds the table through a QPointer and does nothing once the
// table is gone.
RecordTable recordTable(QList<Col> columns, QList<QJsonObject> rows, std::function<void(int)> open,
                        QString fileName) {
    auto* table = new BookTable(std::move(columns), std::move(rows), true, false, std::move(fileName));
    QObject::connect(table, &BookTable::rowActivated, table, [open = std::move(open)](int row) { open(row); });
    QPointer<BookTable> guarded(table);
    return {table, table->searchField(), table->view(), [guarded](QList<QJsonObject> records) {
                if (guarded) guarded->setRows(std::move(records));
            }};
}

}  // namespace quorvel::books
