// The sales of the chosen period per day, from the till and the platforms: sales at 9% and 21% with
// their VAT and how they were paid.
#pragma once

#include "books/book_page.h"

namespace quorvel {

class BookTable;
class Business;

class SalesBook : public BookPage {
    Q_OBJECT
public:
    SalesBook(const Business& business, QWidget* parent = nullptr);
    BookTable* table() const { return table_; }
    Q_INVOKABLE void reload();

private:
    QWidget* build(const QJsonValue& data);
    BookTable* table_ = nullptr;
};

}  // namespace quorvel
