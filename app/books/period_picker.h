// The period picker of the books: shows the selected period ("This year  ·  2026-01-01 – 2026-12-31")
// and offers the seven periods in a menu; "Custom period" asks for a date range, typed as
// year-month-day and applied only as typed.
#pragma once

#include "books/book_period.h"

#include <QDate>
#include <QToolButton>

#include "ui/job.h"

#include <optional>

class QMenu;

namespace quorvel {

class PeriodPicker : public QToolButton {
    Q_OBJECT
public:
    explicit PeriodPicker(QWidget* parent = nullptr);

    QMenu* periodMenu() const { return menu_; }
    // Sets the period of `key`; "custom" asks for the range first.
    void choose(const QString& key);
    // Asks for a date range and sets it as the custom period; cancelling changes nothing.
    Job chooseRange();

    // The dates a custom period may span: 1 January 2015 to 31 December of next year.
    static QDate earliest();
    static QDate latest();

    // A typed range, read as shown (year-month-day): the custom period, or what is wrong with it.
    struct RangeCheck {
        std::optional<BookPeriod> period;
        QString problem;
    };
    static RangeCheck checkRange(const QString& firstText, const QString& lastText);

private:
    void render();
    QMenu* menu_;
};

}  // namespace quorvel
