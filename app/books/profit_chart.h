// Revenue, costs and result per month of a period as a small bar chart. The months' figures come in
// one call (the service's monthly profit figures), through the load pattern: a newer period's load
// replaces an older one still on its way, and a reload keeps the figures shown until it answers.
// A failed load shows in the kit's failed line, in place of the bars.
// Revenue is the credit minus the debit of the revenue accounts, costs the debit minus the credit
// of the expense accounts, the result revenue minus costs (as in the profit and loss statement).
// A period of more than maxMonths months shows its last maxMonths months.
#pragma once

#include "books/book_period.h"
#include "core/business.h"
#include "ui/job.h"
#include "ui/load.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace quorvel {

class ProfitChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxMonths = 24;

    struct Month {
        QString first;        // YYYY-MM-DD, the month's first day inside the period
        QString last;         // YYYY-MM-DD, its last day inside the period
        qint64 revenue = 0;   // cents
        qint64 costs = 0;     // cents
        qint64 result = 0;    // cents
    };

    ProfitChart(Business business, BookPeriod period, QWidget* parent = nullptr);

    // Shows another period: loads it at once (or on first display when not yet shown).
    void setPeriod(const BookPeriod& period);
    const BookPeriod& period() const { return period_; }

    // Loads the period's months again.
    Job load();

    // The months of the period (their days and, once loaded, their figures).
    const QList<Month>& months() const { return months_; }
    bool loading() const { return load_.running(); }
    bool loaded() const { return load_.loaded(); }
    // The failure of the last load as text; "" after a success.
    QString error() const { return load_.error(); }

    // The months a period spans, each clipped to the period, the last maxMonths of them.
    static QList<Month> monthsOf(const BookPeriod& period);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Business business_;
    BookPeriod period_;
    QList<Month> months_;
    bool shown_ = false;
    Loader load_{this};
};

}  // namespace quorvel
