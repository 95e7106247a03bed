// The business's records: the year's result as the posted books give it, open customer invoices
// against what customers paid, refunds a supplier owes, and a filed VAT return that closes its
// quarter for the journal and the bank alike while the records show it filed.
#include "books.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

const auto kMay2026 = std::chrono::system_clock::from_time_t(1'778'407'200);  // 2026-05-10T10:00:00Z

std::int64_t centsOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

json line(const std::string& code, std::int64_t debit, std::int64_t credit, const std::string& vat = {}) {
    json l = {{"code", code}, {"debitCents", debit}, {"creditCents", credit}};
    if (!vat.empty()) l["vatCode"] = vat;
    return l;
}

// A sale on account: receivables against revenue and its VAT at 21 %.
json sale(const std::string& date, const std::string& customer, std::int64_t net) {
    const std::int64_t vat = net * 21 / 100;
    return {{"date", date},
            {"source", "SALES_INVOICE"},
            {"memo", "Verkoop " + customer},
            {"lines", json::array({line("1300", net + vat, 0), line("8000", 0, net, "S21"), line("1510", 0, vat, "S21")})}};
}

// A customer's payment into the bank, taken off the receivables.
json received(const std::string& date, std::int64_t cents) {
    return {{"date", date}, {"memo", "Ontvangst debiteur"}, {"lines", json::array({line("1100", cents, 0), line("1300", 0, cents)})}};
}

}  // namespace

class RecordsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    std::string token;
    std::string base;

    json get(const std::string& path) {
        const Reply reply = fx->call("GET", base + path, nullptr, token);
        if (reply.status != 200) qWarning("GET %s: %d %s", path.c_str(), reply.status, reply.raw.c_str());
        return reply.body;
    }
    Reply post(const std::string& path, const json& body = json::object()) { return fx->call("POST", base + path, body, token); }

private slots:
    void init() {
        fx = std::make_unique<ServiceFixture>();
        QVERIFY(fx->pinClock(kMay2026));
        token = fx->signIn("demo@quorvel.test");
        const Reply orgs = fx->call("GET", "/organizations", nullptr, token);
        base = "/organizations/" + std::to_string(orgs.body[0].value("id", std::int64_t{0}));
    }

    // What one more entry does to the result of the year up to 30 June: only posted lines of this
    // year up to that day count, revenue as credit and expenses as debit.
    void resultOfTheYear_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("account");  // booked against the bank
        QTest::addColumn<qint64>("cents");      // debit of the account when positive, credit when negative
        QTest::addColumn<qint64>("revenue");
        QTest::addColumn<qint64>("expenses");
        QTest::newRow("revenue in the year") << "2026-04-02" << "POSTED" << "8020" << qint64(-5'000) << qint64(5'000) << qint64(0);
        QTest::newRow("an expense in the year") << "2026-06-30" << "POSTED" << "4300" << qint64(2'500) << qint64(0) << qint64(2'500);
        QTest::newRow("an expense credited") << "2026-04-02" << "POSTED" << "4300" << qint64(-700) << qint64(0) << qint64(-700);
        QTest::newRow("after the day asked for") << "2026-07-01" << "POSTED" << "8020" << qint64(-5'000) << qint64(0) << qint64(0);
        QTest::newRow("the year before") << "2025-06-30" << "POSTED" << "8020" << qint64(-5'000) << qint64(0) << qint64(0);
        QTest::newRow("a draft") << "2026-04-02" << "DRAFT" << "4300" << qint64(2'500) << qint64(0) << qint64(0);
        QTest::newRow("a balance account") << "2026-04-02" << "POSTED" << "0510" << qint64(2'500) << qint64(0) << qint64(0);
    }
    void resultOfTheYear() {
        QFETCH(QString, date);
        QFETCH(QString, status);
        QFETCH(QString, account);
        QFETCH(qint64, cents);
        QFETCH(qint64, revenue);
        QFETCH(qint64, expenses);
        const json before = get("/reports/pnl?period=year&date=2026-06-30");
        QCOMPARE_JSON(before["from"], json("2026-01-01"));
        QCOMPARE(centsOf(before, "profit"), centsOf(before, "revenue") - centsOf(before, "expenses"));
        const std::int64_t a = cents > 0 ? cents : 0, c = cents < 0 ? -cents : 0;
        const Reply posted = post("/books/journals", {{"date", date.toStdString()},
                                                      {"status", status.toStdString()},
                                                      {"lines", json::array({line(account.toStdString(), a, c), line("1100", c, a)})}});
        QCOMPARE(posted.status, 201);
        const json after = get("/reports/pnl?period=year&date=2026-06-30");
        QCOMPARE(centsOf(after, "revenue") - centsOf(before, "revenue"), std::int64_t(revenue));
        QCOMPARE(centsOf(after, "expenses") - centsOf(before, "expenses"), std::int64_t(expenses));
        QCOMPARE(centsOf(after, "profit") - centsOf(before, "profit"), std::int64_t(revenue - expenses));
    }

    void resultRefusesWhatItCannotRead_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("code");
        QTest::newRow("a month") << "?period=month&date=2026-05-01" << "INVALID_PERIOD";
        QTest::newRow("no day") << "?period=year&date=2026-02-30" << "INVALID_DATE";
        QTest::newRow("a time") << "?period=year&date=2026-05-01T10:00" << "INVALID_DATE";
    }
    void resultRefusesWhatItCannotRead() {
        QFETCH(QString, query);
        QFETCH(QString, code);
        const Reply reply = fx->call("GET", base + "/reports/pnl" + query.toStdString(), nullptr, token);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.message(), code.toStdString());
        // Without a day it is the year up to today.
        QCOMPARE_JSON(get("/reports/pnl?period=year")["to"], json("2026-05-10"));
    }

    // Payments off the receivables settle the oldest invoices first; what is left stands on the
    // newest ones, and a paid invoice leaves the list.
    void customerInvoicesOpenUntilPaid() {
        QCOMPARE(get("/customer-invoices/open").size(), std::size_t{0});
        QCOMPARE(post("/books/journals", sale("2026-04-01", "Hotel De Brug", 10'000)).status, 201);  // 121.00
        QCOMPARE(post("/books/journals", sale("2026-04-15", "Café Noord", 5'000)).status, 201);      // 60.50
        json open = get("/customer-invoices/open");
        QCOMPARE(open.size(), std::size_t{2});
        QCOMPARE_JSON(open[0]["customer"], json("Hotel De Brug"));
        QCOMPARE(centsOf(open[0], "remaining_cents"), std::int64_t{12'100});
        QCOMPARE(centsOf(open[1], "remaining_cents"), std::int64_t{6'050});

        QCOMPARE(post("/books/journals", received("2026-04-20", 15'000)).status, 201);
        open = get("/customer-invoices/open");
        QCOMPARE(open.size(), std::size_t{1});
        QCOMPARE_JSON(open[0]["customer"], json("Café Noord"));
        QCOMPARE(centsOf(open[0], "remaining_cents"), std::int64_t{18'150 - 15'000});

        QCOMPARE(post("/books/journals", received("2026-04-28", 3'150)).status, 201);
        QCOMPARE(get("/customer-invoices/open").size(), std::size_t{0});
        QCOMPARE(get("/customer-credits/refunds/open").size(), std::size_t{0});
    }

    // DS-17 (100.00) is paid 60.00 and credited 40.00: nothing is owed. Paid in full on top, the
    // supplier owes the 40.00 credit back.
    void supplierOwesWhatWasCreditedAfterPayment() {
        QCOMPARE(get("/supplier-credits/refunds/open").size(), std::size_t{0});
        {
            std::lock_guard guard(fx->service().lock());
            Store& db = fx->service().store();
            auto invoice = db.prepare("SELECT id, org_id FROM purchase_invoices WHERE invoice_number = 'DS-17'");
            QVERIFY(invoice.step());
            const std::int64_t id = invoice.integer(0), org = invoice.integer(1);
            db.prepare("INSERT INTO bank_lines(org_id, booking_date, counterparty, description, amount_cents, status) "
                       "VALUES(?, '2026-04-02', 'Drukkerij Snel', 'DS-17 rest', -4000, 'BOOKED')")
                .bind(1, org)
                .run();
            db.prepare("INSERT INTO bank_allocations(bank_line_id, purchase_invoice_id, amount_cents) VALUES(?, ?, 4000)")
                .bind(1, db.lastId()).bind(2, id)
                .run();
        }
        const json refunds = get("/supplier-credits/refunds/open");
        QCOMPARE(refunds.size(), std::size_t{1});
        QCOMPARE_JSON(refunds[0]["supplier"], json("Drukkerij Snel"));
        QCOMPARE_JSON(refunds[0]["credit_number"], json("DS-17"));
        QCOMPARE(centsOf(refunds[0], "remaining_cents"), std::int64_t{4'000});
    }

    // Recording the filed return of the first quarter closes it: the journal and the bank both
    // refuse a posting in it, the quarter after stays open, and the records show the period filed.
    void filedReturnClosesItsQuarter() {
        QCOMPARE_JSON(get("/vat/2026-02-15")["status"], json("OPEN"));
        const json balanced = json::array({line("4300", 1'000, 0), line("1100", 0, 1'000)});
        json open;
        for (const json& t : get("/bank/transactions?status=OPEN"))
            if (t.value("booking_date", "").rfind("2026-03-02", 0) == 0 && !t.value("duplicate", false)) open = t;
        QVERIFY(open.is_object());

        const Reply filed = post("/vat-filings", {{"confirmSubmitted", true}, {"reference", "OB-2026-Q1"}, {"date", "2026-02-15"}});
        QCOMPARE(filed.status, 201);

        const Reply journal = post("/books/journals", {{"date", "2026-03-10"}, {"lines", balanced}});
        QCOMPARE(journal.status, 409);
        QCOMPARE(journal.message(), std::string("PERIOD_FILED"));
        const Reply booking = post("/bank/transactions/" + open["id"].get<std::string>() + "/book", {{"category", "CASH_DEPOSIT"}});
        QCOMPARE(booking.status, 409);
        QCOMPARE(booking.message(), std::string("PERIOD_FILED"));
        bool stillOpen = false;
        for (const json& t : get("/bank/transactions?status=OPEN")) stillOpen = stillOpen || t["id"] == open["id"];
        QVERIFY(stillOpen);
        QCOMPARE(post("/books/journals", {{"date", "2026-04-01"}, {"lines", balanced}}).status, 201);

        const json period = get("/vat/2026-02-15");
        QCOMPARE_JSON(period["status"], json("FILED"));
        QCOMPARE_JSON(period["reference"], json("OB-2026-Q1"));
        QCOMPARE_JSON(get("/vat/2026-05-10")["status"], json("OPEN"));
        QCOMPARE(post("/vat-filings", {{"confirmSubmitted", true}, {"reference", "OB-2026-Q1"}, {"date", "2026-03-31"}}).status, 409);
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
