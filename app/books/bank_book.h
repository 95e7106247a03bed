// The bank lines of the chosen period: where each was booked and which invoice it pays, filtered by
// "All", "Open" and "Booked". When the bank area installs its review page, the heading offers
// "Book open lines", which opens it and reads the bank lines again once it closes.
#pragma once

#include "books/book_page.h"

#include <QJsonObject>
#include <QList>

#include <functional>

class QPushButton;

namespace quorvel {

class Api;
class BookTable;
class Page;

namespace books {
// The lines a filter keeps: "OPEN" every line not "BOOKED", "BOOKED" the booked ones, else all.
QList<QJsonObject> bankLinesFor(const QList<QJsonObject>& lines, const QString& filter);

// The page that books open bank lines, made for the client and the organization's id. None at
// first: the bank book then offers no button for it.
using BankReviewFactory = std::function<Page*(Api& api, const QString& org)>;
void setBankReview(BankReviewFactory factory);
}  // namespace books

class BankBook : public BookPage {
    Q_OBJECT
public:
    BankBook(Api& api, QString org, QWidget* parent = nullptr);

    QString filter() const { return filter_; }
    void setFilter(const QString& key);
    BookTable* table() const { return table_; }
    Q_INVOKABLE void reload();

protected:
    void render() override;

private:
    QWidget* build(const QJsonValue& data);
    void refill();
    Job review();

    Api& api_;
    QString org_;
    QString filter_ = QStringLiteral("ALL");
    QList<QJsonObject> all_;
    QWidget* chips_ = nullptr;
    BookTable* table_ = nullptr;
    QPushButton* reviewButton_ = nullptr;
};

}  // namespace quorvel
