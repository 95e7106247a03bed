/*
 * Builds the two financial statements from trial-balance account records and shows them in a book
 * page that can save them as PDF. profitAndLoss and balanceSheet turn the accounts into sections
 * and totals. StatementBook keeps the last answer's accounts, runs its Make function on them in
 * rebuild, and swaps the shown widget when the data version or the language changes. report turns
 * the statement on screen into a books::Report, and savePdf adds the business name before the save
 * dialog. ProfitLossBook adds a chart kept on the loaded period; BalanceBook loads from the first
 * day of the end date's year.
 */
#include "books/statement_books.h"

#include "books/book_format.h"
#include "books/calls.h"
#include "books/ledger_paths.h"
#include "books/period_loader.h"
#include "books/profit_chart.h"
#include "books/report_pdf.h"

#include "core/formats.h"
#include "core/l10n.h"
#include "ui/form.h"
#include "ui/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace books {

namespace {

QString kindOf(const QJsonObject& account) { return textOr(account, QStringLiteral("kind")); }

// The accounts of a kind as lines (code, name, amount), zero amounts left out; `total` gets their sum.
QList<StatementLine> linesOf(const QList<QJsonObject>& accounts, const char* kind,
                             const std::function<qint64(const QJsonObject&)>& amount, qint64& total) {
    QList<StatementLine> lines;
    // Each call resets `total`, so a kind with no non-zero account yields an empty list and a
    // total of 0.
    total = 0;
    for (const QJsonObject& account : accounts) {
        if (kindOf(account) != QLatin1String(kind)) continue;
        const qint64 value = amount(account);
        if (value == 0) continue;
        lines.append({textOr(account, QStringLiteral("code")), textOr(account, QStringLiteral("name")), value});
        total += value;
    }
    return lines;
}

qint64 closing(const QJsonObject& account) { return cents(account.value(QStringLiteral("closingCents"))); }

qint64 movement(const QJsonObject& account) {
    // Credit minus debit: credit 10000 and debit 500 give 9500.
    return cents(account.value(QStringLiteral("creditCents"))) - cents(account.value(QStringLiteral("debitCents")));
}

}  // namespace

Statement profitAndLoss(const QList<QJsonObject>& accounts) {
    qint64 revenue = 0, expenses = 0;
    Statement s;
    s.sections.append({l10n::tr("Opbrengsten", "Revenue", "الإيرادات"),
                       linesOf(accounts, "REVENUE", movement, revenue), 0});
    s.sections.last().total = revenue;
    s.sections.append({l10n::tr("Lasten", "Expenses", "المصروفات"),
                       linesOf(accounts, "EXPENSE", [](const QJsonObject& a) { return -movement(a); }, expenses), 0});
    s.sections.last().total = expenses;
    s.totals.append({l10n::tr("Resultaat voor belasting", "Result before tax", "النتيجة قبل الضريبة"), revenue - expenses});
    return s;
}

Statement balanceSheet(const QList<QJsonObject>& accounts) {
    qint64 assets = 0, liabilities = 0, equity = 0, results = 0;
    for (const QJsonObject& account : accounts) {
        const QString kind = kindOf(account);
        // Revenue and expense closings are summed for this year's result, since those kinds fall
        // in none of the three sections below.
        if (kind == QLatin1String("REVENUE") || kind == QLatin1String("EXPENSE")) results += closing(account);
    }
    // Turned sign: a revenue closing of -5000 and an expense closing of 3000 sum to -2000, which
    // gives a result of 2000.
    const qint64 result = 0 - results;
    Statement s;
    s.sections.append({l10n::tr("Activa", "Assets", "الأصول"), linesOf(accounts, "ASSET", closing, assets), 0});
    s.sections.last().total = assets;
    const auto negated = [](const QJsonObject& a) { return -closing(a); };
    s.sections.append({l10n::tr("Passiva", "Liabilities", "الخصوم"), linesOf(accounts, "LIABILITY", negated, liabilities), 0});
    s.sections.last().total = liabilities;
    StatementSection ownEquity{l10n::tr("Eigen vermogen", "Equity", "حقوق الملكية"),
                               linesOf(accounts, "EQUITY", negated, equity), 0};
    // The result line has no code and is added after the zero filter, so it shows even when it is
    // 0.
    ownEquity.lines.append({QString(), l10n::tr("Resultaat dit jaar", "Result this year", "نتيجة هذه السنة"), result});
    ownEquity.total = result + equity;
    s.sections.append(ownEquity);
    // The other side is equity plus liabilities plus the result. With assets 7000 and that side
    // 6900, a difference total of 100 follows.
    const qint64 otherSide = equity + liabilities + result;
    s.totals.append({l10n::tr("Totaal activa", "Total assets", "إجمالي الأصول"), assets});
    s.totals.append({l10n::tr("Totaal passiva en eigen vermogen", "Total liabilities and equity",
                              "إجمالي الخصوم وحقوق الملكية"),
                     otherSide});
    if (assets != otherSide)
        s.totals.append({l10n::tr("Verschil (controle)", "Difference (check)", "الفرق (للتحقق)"), assets - otherSide});
    return s;
}

QCoro::Task<QString> businessName(Business business) {
    const QJsonValue list = co_await business.api().request(QStringLiteral("/organizations"));
    for (const QJsonObject& record : js::objects(js::array(list)))
        if (js::text(record, QStringLiteral("id")) == business.id()) co_return js::str(record, QStringLiteral("name"));
    co_return QString();
}

QString savePdfText() { return l10n::tr("Opslaan als pdf", "Save as PDF", "حفظ بصيغة PDF"); }

QPushButton* savePdfButton() { return secondaryButton("savePdf"); }

}  // namespace books

// ---- the frame both reports share

StatementBook::StatementBook(Business business, Title title, Title subtitle, PeriodLoader* loader, Make make,
                             QList<QWidget*> extras, QWidget* parent)
    : BookPage(std::move(title), std::move(subtitle), loader,
               [this](const QJsonValue& data) { return build(data); }, std::move(extras), true,
               parent),
      business_(std::move(business)),
      make_(make) {
    // Each step of the layout chain below is checked, so a heading without that layout leaves the
    // button out of the row.
    pdf_ = books::savePdfButton();
    connect(pdf_, &QPushButton::clicked, this, [this] { act(&StatementBook::savePdf); });
    // The button sits before the period picker.
    if (auto* heading = findChild<QLabel*>(QStringLiteral("bookTitle")))
        if (auto* row = heading->parentWidget() ? heading->parentWidget()->layout() : nullptr)
            if (auto* box = qobject_cast<QBoxLayout*>(row->itemAt(0) ? row->itemAt(0)->layout() : nullptr))
                box->insertWidget(box->count() - 1, pdf_, 0, Qt::AlignVCenter);
}

void StatementBook::reload() { loader()->load(); }

QString StatementBook::periodText(const BookPeriod& period) const {
    return period.first + QStringLiteral(" – ") + period.last;
}

books::Report StatementBook::report(const QString& business) const {
    books::Report report;
    report.business = business;
    // The title is read from the page's bookTitle label, so it is in the language shown when the
    // PDF is made.
    if (auto* title = findChild<QLabel*>(QStringLiteral("bookTitle"))) report.title = title->text();
    report.period = periodText(loader()->dataPeriod());
    report.made = QDate::fromString(amsterdamToday(), Qt::ISODate);
    for (const books::StatementSection& section : statement_.sections) {
        // Each section becomes a heading line without an amount, then its account lines with their
        // codes, then a "Total <section>" line. The statement's own totals come at the end.
        report.lines.append({section.title, std::nullopt, true, false, {}});
        for (const books::StatementLine& line : section.lines) report.lines.append({line.name, line.amount, false, false, line.code});
        report.lines.append({l10n::tr("Totaal %1", "Total %1", "إجمالي %1").arg(section.title), section.total, false, true, {}});
    }
    for (const books::StatementTotal& total : statement_.totals) report.lines.append({total.label, total.amount, false, true, {}});
    return report;
}

Job StatementBook::savePdf() {
    // Nothing is saved before the first answer has arrived; render also keeps the button disabled
    // until then.
    if (!loader()->data()) co_return;
    // A name given by setBusinessName is used as it is, even when empty. The service is asked only
    // when no name was given.
    QString business = businessName_.value_or(QString());
    if (!businessName_) {
        try {
            business = co_await books::businessName(business_);
        } catch (const std::exception&) {
            // The report is made without the name rather than not at all.
        }
    }
    co_await books::saveReportPdf(this, report(business));
}

QWidget* StatementBook::build(const QJsonValue& data) {
    accounts_ = books::records(data, QStringLiteral("accounts"));
    // The content widget, its column and the widgets from above() are made once; later answers
    // only redraw the statement below them.
    if (!content_) {
        content_ = new QWidget;
        column_ = new QVBoxLayout(content_);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(12);
        for (QWidget* widget : above()) column_->addWidget(widget);
    }
    // Lets a subclass follow the period whose data just arrived, as the profit chart does.
    loadedPeriod(loader()->dataPeriod());
    builtVersion_ = 0;
    rebuild();
    return content_;
}

// The statement again when new figures arrived or the language changed.
void StatementBook::rebuild() {
    const int language = static_cast<int>(appLanguage().value());
    // Skipped when neither the data version nor the language has changed since the last build, so
    // render can call it on every pass.
    if (!content_ || (builtVersion_ == loader()->dataVersion() && builtLanguage_ == language)) return;
    builtVersion_ = loader()->dataVersion();
    builtLanguage_ = language;
    statement_ = make_(accounts_);
    QWidget* next = books::statement(statement_.sections, statement_.totals);
    if (shown_) {
        // The new statement takes the old one's place in the column, and the old widget is deleted
        // at once.
        column_->replaceWidget(shown_, next);
        delete shown_;
    } else {
        // On the first build it is added with stretch 1, so it takes the room under the widgets
        // from above().
        column_->addWidget(next, 1);
    }
    shown_ = next;
}

void StatementBook::render() {
    BookPage::render();
    // Rebuilding here lets a language change redraw the statement, whose texts are fixed when it
    // is made.
    rebuild();
    if (pdf_) {
        pdf_->setText(books::savePdfText());
        pdf_->setEnabled(!busy() && loader()->data().has_value());
    }
}

// ---- the two reports

ProfitLossBook::ProfitLossBook(const Business& business, QWidget* parent)
    : StatementBook(business, [] { return l10n::tr("Winst en verlies", "Profit and loss", "الأرباح والخسائر"); }, {},
                    new PeriodLoader([business](BookPeriod p) {
                        return books::trialBalance(business, p.first, p.last);
                    }),
                    &books::profitAndLoss, {}, parent) {
    setObjectName(QStringLiteral("profitLossBook"));
}

// Revenue, costs and result per month above the statement.
QList<QWidget*> ProfitLossBook::above() {
    // The chart is made on the first build, for the period of the first data.
    chart_ = new ProfitChart(business_, loader()->dataPeriod());
    chart_->setObjectName(QStringLiteral("profitChart"));
    return {chart_};
}

void ProfitLossBook::loadedPeriod(const BookPeriod& period) {
    // setPeriod is called only for a different period, not when the same period is reloaded.
    if (chart_ && !(chart_->period() == period)) chart_->setPeriod(period);
}

BalanceBook::BalanceBook(const Business& business, QWidget* parent)
    : StatementBook(business, [] { return l10n::tr("Balans", "Balance sheet", "الميزانية العمومية"); },
                    [] {
                        return l10n::tr("Stand op de einddatum van de gekozen periode",
                                        "Position at the end date of the chosen period",
                                        "المركز المالي في تاريخ نهاية الفترة المختارة");
                    },
                    // From the start of the end date's year, whatever the period's first day.
                    new PeriodLoader([business](BookPeriod p) {
                        // p.last is read as "YYYY-MM-DD"; its first four characters plus "-01-01"
                        // give the first day of that year.
                        return books::trialBalance(business, p.last.left(4) + QStringLiteral("-01-01"), p.last);
                    }),
                    &books::balanceSheet, {}, parent) {
    setObjectName(QStringLiteral("balanceBook"));
}

QString BalanceBook::periodText(const BookPeriod& period) const {
    // The balance names a single day, the period's last, instead of a range.
    return l10n::tr("Stand per %1", "Position at %1", "المركز في %1").arg(period.last);
}

}  // namespace quorvel
