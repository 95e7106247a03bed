// The two reports of the books: the profit and loss account of the chosen period, and the balance
// sheet at the period's end date (from the trial balance of its year up to that day).
#pragma once

#include "books/book_page.h"
#include "books/book_period.h"
#include "books/book_widgets.h"
#include "core/business.h"

#include <QJsonObject>
#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace quorvel {

class ProfitChart;

namespace books {
struct Report;
// The business's name as the service lists it ("" when it cannot be read).
QCoro::Task<QString> businessName(Business business);
// A "Save as PDF" button for a report's heading.
QPushButton* savePdfButton();
QString savePdfText();
}  // namespace books

namespace books {

struct Statement {
    QList<StatementSection> sections;
    QList<StatementTotal> totals;
};

// Revenue and expenses per account (credit − debit, expenses with the sign turned), zero lines left
// out, and the result before tax.
Statement profitAndLoss(const QList<QJsonObject>& accounts);
// Assets, liabilities and equity at their closing balances, zero lines left out; the year's result
// (0 − the closing balances of revenue and expenses) as the last line of equity; the two sides as
// totals, and their difference as a third total only when they differ.
Statement balanceSheet(const QList<QJsonObject>& accounts);

}  // namespace books

// What both reports share: the statement built from the trial balance, in the language of the
// moment, below optional widgets of the report's own.
class StatementBook : public BookPage {
    Q_OBJECT
public:
    using Make = books::Statement (*)(const QList<QJsonObject>&);

    const books::Statement& statement() const { return statement_; }
    // The report as the PDF holds it: the statement shown, its period and the business.
    books::Report report(const QString& business) const;
    Q_INVOKABLE void reload();
    // The business's name as the screen that opens the book holds it: the PDF then names the
    // business without asking the service (without it, the name is read when the PDF is made).
    void setBusinessName(QString name) { businessName_ = std::move(name); }

protected:
    StatementBook(Business business, Title title, Title subtitle, PeriodLoader* loader, Make make,
                  QList<QWidget*> extras, QWidget* parent);
    void render() override;
    // Placed above the statement when the content is first built.
    virtual QList<QWidget*> above() { return {}; }
    virtual void loadedPeriod(const BookPeriod&) {}
    // How the report names its period.
    virtual QString periodText(const BookPeriod& period) const;

    Business business_;

private:
    QWidget* build(const QJsonValue& data);
    void rebuild();
    Job savePdf();

    Make make_;
    QList<QJsonObject> accounts_;
    books::Statement statement_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* shown_ = nullptr;
    quint64 builtVersion_ = 0;
    int builtLanguage_ = -1;
    QPushButton* pdf_ = nullptr;
    std::optional<QString> businessName_;
};

class ProfitLossBook : public StatementBook {
    Q_OBJECT
public:
    ProfitLossBook(const Business& business, QWidget* parent = nullptr);
    ProfitChart* chart() const { return chart_; }

protected:
    QList<QWidget*> above() override;
    void loadedPeriod(const BookPeriod& period) override;

private:
    ProfitChart* chart_ = nullptr;
};

class BalanceBook : public StatementBook {
    Q_OBJECT
public:
    BalanceBook(const Business& business, QWidget* parent = nullptr);

protected:
    QString periodText(const BookPeriod& period) const override;
};

}  // namespace quorvel
