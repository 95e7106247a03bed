// The VAT return of one calendar quarter, in whole euros as the tax authority's portal asks for it.
// It steps through quarters on its own (the period picker of the other books does not apply): the
// heading shows "Q{n} {year}" between a previous and a next button, and each quarter gets a loader
// of its own, so an older quarter's answer never shows under a newer heading.
#pragma once

#include "core/business.h"
#include "ui/screen.h"

#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class BookPage;
class Page;

namespace books {
struct Report;
// "Q{n} {year}" of a day's quarter.
QString quarterLabel(const QDate& day);
// The 15th of the month three months before (steps < 0) or after.
QDate quarterStep(const QDate& day, int steps);
}  // namespace books

class VatBook : public Screen {
    Q_OBJECT
public:
    // `offersExtras`: the header offers "Other VAT filings" (extrasRequested), for a home that
    // knows that page.
    VatBook(Business business, bool offersExtras = false, QWidget* parent = nullptr);

    QDate day() const { return day_; }
    void setDay(const QDate& day);
    void previous();
    void next();
    BookPage* book() const { return book_; }
    // What the shown return holds (empty until it is loaded).
    QJsonObject shownReturn() const { return shown_; }
    // The return as the PDF holds it: every box with the figures shown.
    books::Report report(const QString& business) const;
    Q_INVOKABLE void reload();
    // The business's name as the screen that opens the book holds it: the PDF then names the
    // business without asking the service (without it, the name is read when the PDF is made).
    void setBusinessName(QString name) { businessName_ = std::move(name); }

    // Shows `extras` over this book.
    Job openExtras(Page* extras);

signals:
    void extrasRequested();

protected:
    void render() override;
    void firstShown() override;

private:
    void makeBook();
    QWidget* build(const QJsonValue& data);
    void fill();
    QWidget* returnView();
    Job savePdf();

    Business business_;
    std::optional<QString> businessName_;
    QDate day_;
    QJsonObject shown_;
    QVBoxLayout* layout_;
    QPointer<BookPage> book_;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* quarter_ = nullptr;
    QPushButton* pdf_ = nullptr;
    bool offersExtras_ = false;
    QPushButton* extras_ = nullptr;
    QWidget* content_ = nullptr;
    int builtLanguage_ = -1;
    quint64 generation_ = 0;  // counts the quarters' pages; only the newest one builds
};

}  // namespace quorvel
