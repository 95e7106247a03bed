// The bank lines of the chosen period: where each was booked and which invoice it pays, filtered by
// "All", "Open" and "Booked". When its owner can show a page that books open bank lines, the heading
// offers "Book open lines", which asks for that page (reviewRequested); the owner reads the bank lines
// again (reload) once it closes.
#pragma once

#include "books/book_page.h"
#include "ui/job.h"

#include <QJsonObject>
#include <QList>

class QPushButton;

namespace quorvel {
class Page;
}

namespace quorvel {

class BookTable;
class Business;

namespace books {
// The lines a filter keeps: "OPEN" every line not "BOOKED", "BOOKED" the booked ones, else all.
QList<QJsonObject> bankLinesFor(const QList<QJsonObject>& lines, const QString& filter);

}  // namespace books

class BankBook : public BookPage {
    Q_OBJECT
public:
    // `offersReview`: the owner handles reviewRequested, so the heading offers "Book open lines".
    BankBook(const Business& business, bool offersReview = false, QWidget* parent = nullptr);

    QString filter() const { return filter_; }
    void setFilter(const QString& key);
    BookTable* table() const { return table_; }
    Q_INVOKABLE void reload();
    // Shows the page that books open lines over the book; the lines are read again once it closes.
    Job openReview(Page* review);

signals:
    // "Book open lines" was clicked: the owner shows the page that books open bank lines.
    void reviewRequested();

protected:
    void render() override;

private:
    QWidget* build(const QJsonValue& data);
    void refill();

    QString filter_ = QStringLiteral("ALL");
    QList<QJsonObject> all_;
    QWidget* chips_ = nullptr;
    BookTable* table_ = nullptr;
    QPushButton* reviewButton_ = nullptr;
};

}  // namespace quorvel
