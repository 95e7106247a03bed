// The books: journal entries that must balance, the trial balance across the turn of the
// financial year, the VAT return as the sum of its booked VAT lines, the seeded books agreeing with
// each other, and who may read and write them.
#include "books.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// Turns the QByteArray values kept in QTest data columns into std::string, so they can be parsed
// as JSON or compared with a Reply's message.
std::string str(const QByteArray& bytes) { return bytes.toStdString(); }

// Rounds cents down to whole euros, towards minus infinity rather than towards zero. C++ division
// truncates, so the negative branch adds 99 to the magnitude first. For example, 2'199 gives 21,
// -150 gives -((150 + 99) / 100) = -2, and -100 gives -(199 / 100) = -1.
std::int64_t floorEuros(std::int64_t cents) { return cents >= 0 ? cents / 100 : -((-cents + 99) / 100); }
// Rounds cents up to whole euros by negating the floor of the negated amount. For example, 1'942
// gives -floorEuros(-1'942) = -(-20) = 20, which is Q1 2026's box 5b, and -150 gives -1.
std::int64_t ceilEuros(std::int64_t cents) { return -floorEuros(-cents); }

// Any value that is not a JSON integer counts as 0, so an absent figure compares as zero instead
// of throwing during conversion. An amount sent as a float or a string also reads as 0 here.
std::int64_t centsOf(const json& object, const char* key) {
    const json value = memberOf(object, key);
    return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

// Returns the first trial-balance account with this code, or nullopt when none has it. Callers
// check the result with QVERIFY before dereferencing it.
std::optional<json> account(const json& trialBalance, const std::string& code) {
    const json accounts = memberOf(trialBalance, "accounts");
    for (const json& a : accounts)
        if (a.value("code", "") == code) return a;
    return std::nullopt;
}

// Builds one journal line in cents. The vatCode key is added only when a code is given, and
// checkVatAgainstJournal counts a line only when that key is present.
json line(const std::string& code, std::int64_t debit, std::int64_t credit, const std::string& vat = {}) {
    json l = {{"code", code}, {"debitCents", debit}, {"creditCents", credit}};
    if (!vat.empty()) l["vatCode"] = vat;
    return l;
}

// The pinned clock for filingClosesTheQuarter. At this instant the first quarter of 2026 has
// ended, so its filing is not refused as PERIOD_NOT_ENDED.
const auto kMay2026 = std::chrono::system_clock::from_time_t(1'778'407'200);  // 2026-05-10T10:00:00Z

}  // namespace

// Each test function gets a fresh fixture through init() and cleanup(), signed in as demo@.
// Entries posted in one function therefore never reach the balances another one checks.
class BooksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceFixture> fx;
    // Session token of demo@, set in init() and sent with every call made through get().
    std::string token;
    std::string base;  // /organizations/{demo@'s business}

    // Id of the first organisation listed for the signed-in user. It is 0 when the reply is not a
    // non-empty array, so the paths built from it fail their status checks rather than throwing.
    std::int64_t firstOrg(ServiceFixture& f, const std::string& who) {
        const Reply orgs = f.call("GET", "/organizations", nullptr, who);
        return orgs.body.is_array() && !orgs.body.empty() ? orgs.body[0].value("id", std::int64_t{0}) : 0;
    }

    // Reads a path under base as demo@. A status other than 200 only logs a warning with the raw
    // reply, and the body is still returned, so the caller's comparison is what fails.
    json get(const std::string& path) {
        const Reply reply = fx->call("GET", base + path, nullptr, token);
        if (reply.status != 200) qWarning("GET %s: %d %s", path.c_str(), reply.status, reply.raw.c_str());
        return reply.body;
    }

    // The VAT return of the quarter holding `day` against the booked VAT lines of that quarter's
    // journal: the unrounded figures are their sums, the boxes their rounding.
    static void checkVatAgainstJournal(ServiceFixture& f, const std::string& token, const std::string& base,
                                       const Day& day) {
        // Any day of a quarter selects its return. The quarter's first and last days bound the
        // journal read that is summed against that return.
        const Quarter q = quarterOf(day);
        const Reply vat = f.call("GET", base + "/vat/" + day.iso(), nullptr, token);
        const Reply journal =
            f.call("GET", base + "/books/journals?from=" + q.first.iso() + "&to=" + q.last.iso(), nullptr, token);
        QCOMPARE(vat.status, 200);
        QCOMPARE(journal.status, 200);
        // `due` sums credit minus debit on the payable VAT accounts 1510, 1511 and 1512, and
        // `input` sums debit minus credit on 1520. dueByCode splits `due` by VAT code, so that
        // boxes 1a, 1b and 4b can each be checked on their own.
        std::int64_t due = 0, input = 0;
        std::map<std::string, std::int64_t> dueByCode;
        for (const json& entry : journal.member("journals"))
            for (const json& l : memberOf(entry, "lines")) {
                // Only lines carrying a vatCode count. A line on 1510 without one adds nothing to
                // either sum.
                if (!l.contains("vatCode")) continue;
                const std::string code = l.value("code", "");
                const std::int64_t debit = centsOf(l, "debitCents"), credit = centsOf(l, "creditCents");
                if (code == "1520") input += debit - credit;
                else if (code == "1510" || code == "1511" || code == "1512") {
                    due += credit - debit;
                    dueByCode[l.value("vatCode", "")] += credit - debit;
                }
            }
        const json cents = vat.member("cents");
        const json boxes = vat.member("boxes");
        // The unrounded figures: 5a is the VAT due, 5b the input VAT, and 5g their difference, all
        // in cents.
        QCOMPARE(centsOf(cents, "5a"), due);
        QCOMPARE(centsOf(cents, "5b"), input);
        QCOMPARE(centsOf(cents, "5g"), due - input);
        QCOMPARE(centsOf(memberOf(cents, "1a"), "vat"), dueByCode["S21"]);
        QCOMPARE(centsOf(memberOf(cents, "1b"), "vat"), dueByCode["S9"]);
        QCOMPARE(centsOf(memberOf(cents, "4b"), "vat"), dueByCode["EU_PURCHASE"]);
        // Each box is floored to euros on its own, and 5a in euros is the sum of those rounded
        // boxes, not the floor of the total. For example, two boxes of 60 cents VAT each give 5a =
        // 0 + 0 = 0, while flooring their 120 cents would give 1.
        std::int64_t dueEuros = 0;
        for (const char* box : {"1a", "1b", "1c", "1d", "1e", "2a", "4a", "4b"}) {
            QCOMPARE(centsOf(memberOf(boxes, box), "vat"), floorEuros(centsOf(memberOf(cents, box), "vat")));
            QCOMPARE(centsOf(memberOf(boxes, box), "base"), floorEuros(centsOf(memberOf(cents, box), "base")));
            dueEuros += centsOf(memberOf(boxes, box), "vat");
        }
        QCOMPARE(centsOf(boxes, "5a"), dueEuros);
        // Input VAT is rounded up to whole euros. In Q1 2026, 1'942 cents becomes 20, so 5g = (21
        // + 9) - 20 = 10.
        QCOMPARE(centsOf(boxes, "5b"), ceilEuros(input));
        QCOMPARE(centsOf(boxes, "5g"), dueEuros - ceilEuros(input));
        // The return must span exactly the quarter that holds `day`.
        QCOMPARE_JSON(vat.member("start"), json(q.first.iso()));
        QCOMPARE_JSON(vat.member("end"), json(q.last.iso()));
    }

private slots:
    // A new fixture for every test function; an empty token stops the function at once. base
    // points at demo@'s first business.
    void init() {
        fx = std::make_unique<ServiceFixture>();
        token = fx->signIn("demo@quorvel.test");
        QVERIFY(!token.empty());
        base = "/organizations/" + std::to_string(firstOrg(*fx, token));
    }
    // Drops the fixture after each function. demoYearAgrees resets it early and works on a fixture
    // of its own.
    void cleanup() { fx.reset(); }

    // An entry is stored only when its debits equal its credits, in whole cents, on known accounts;
    // a refused entry leaves the journal as it was.
    void entriesMustBalance_data() {
        // Each row gives the entry as JSON text, the expected status, and the expected message,
        // which is empty on success.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        // Serialises the JSON body into a QByteArray, because the data columns hold Qt types.
        auto row = [](const char* name, const json& body, int status, const char* message) {
            QTest::newRow(name) << QByteArray::fromStdString(body.dump()) << status << QByteArray(message);
        };
        // Debits of 50.00 and 10.50 against a credit of 60.50. This is why every accepted row
        // reports totalCents 6'050.
        const json balanced = json::array({line("4300", 5'000, 0, "INPUT"), line("1520", 1'050, 0, "INPUT"),
                                           line("1600", 0, 6'050)});
        row("balanced", {{"date", "2026-03-10"}, {"memo", "Printerpapier"}, {"lines", balanced}}, 201, "");
        // A draft that balances is accepted, but as the test shows it does not add to the March
        // journal list.
        row("balanced draft", {{"date", "2026-03-10"}, {"status", "DRAFT"}, {"lines", balanced}}, 201, "");
        // A difference of one cent is enough to refuse the entry: debit 5'000 against credit
        // 4'999.
        row("one cent short", {{"date", "2026-03-10"}, {"lines", {line("4300", 5'000, 0), line("1600", 0, 4'999)}}}, 400,
            "UNBALANCED_ENTRY");
        // Drafts must balance just as posted entries must.
        row("unbalanced draft",
            {{"date", "2026-03-10"}, {"status", "DRAFT"}, {"lines", {line("4300", 5'000, 0), line("1600", 0, 1)}}}, 400,
            "UNBALANCED_ENTRY");
        // The lines balance at zero yet are refused, so a line needs an amount above zero.
        row("zero amounts",
            {{"date", "2026-03-10"}, {"lines", {line("4300", 0, 0), line("1600", 0, 0)}}}, 400, "INVALID_AMOUNT");
        json fraction = {{"date", "2026-03-10"}, {"lines", {line("4300", 1, 0), line("1600", 0, 1)}}};
        // line() takes integers, so the half cents are written into the JSON after it is built.
        fraction["lines"][0]["debitCents"] = 0.5;
        fraction["lines"][1]["creditCents"] = 0.5;
        row("half a cent", fraction, 400, "INVALID_AMOUNT");
        json text = {{"date", "2026-03-10"}, {"lines", {line("4300", 1, 0), line("1600", 0, 1)}}};
        text["lines"][0]["debitCents"] = "100";
        row("amount as text", text, 400, "INVALID_AMOUNT");
        // Both debits are -100 and the credits 0, so the entry is also out of balance. It is still
        // refused as INVALID_AMOUNT, which means amounts are checked before the balance.
        row("negative amount", {{"date", "2026-03-10"}, {"lines", {line("4300", -100, 0), line("1600", -100, 0)}}}, 400,
            "INVALID_AMOUNT");
        // Debits and credits balance at 100, but one line carries both sides, which is refused.
        row("both sides on one line",
            {{"date", "2026-03-10"}, {"lines", {line("4300", 100, 100), line("1600", 0, 0)}}}, 400, "INVALID_AMOUNT");
        // A single line is refused as TOO_FEW_LINES even though its zero amounts would also be
        // invalid, so the line count is checked first.
        row("one line", {{"date", "2026-03-10"}, {"lines", {line("4300", 0, 0)}}}, 400, "TOO_FEW_LINES");
        // Unknown accounts and VAT codes answer 422, while shape errors answer 400.
        row("unknown account", {{"date", "2026-03-10"}, {"lines", {line("9999", 100, 0), line("1600", 0, 100)}}}, 422,
            "UNKNOWN_ACCOUNT");
        row("unknown VAT code",
            {{"date", "2026-03-10"}, {"lines", {line("4300", 100, 0, "S42"), line("1600", 0, 100)}}}, 422,
            "UNKNOWN_VAT_CODE");
        // 30 February does not exist.
        row("no such day", {{"date", "2026-02-30"}, {"lines", balanced}}, 400, "INVALID_DATE");
        // The seed files the fourth quarter of 2025, so an entry dated inside it is refused with
        // 409 even though it balances.
        row("in a filed quarter", {{"date", "2025-11-10"}, {"lines", balanced}}, 409, "PERIOD_FILED");
    }
    // Counts the March journal before and after the post. Only an accepted entry without a status,
    // or with status POSTED, makes the list one longer.
    void entriesMustBalance() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        const std::string march = "/books/journals?from=2026-03-01&to=2026-03-31";
        const std::size_t before = get(march)["journals"].size();
        const Reply reply = fx->call("POST", base + "/books/journals", json::parse(str(body)), token);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.message(), str(message));
        const json entry = json::parse(str(body));
        // An entry with no status field is treated as posted.
        const bool posted = status == 201 && entry.value("status", "POSTED") == "POSTED";
        QCOMPARE(get(march)["journals"].size(), before + (posted ? 1 : 0));
        // Both accepted rows send the `balanced` lines, so both report a total of 6'050.
        if (status == 201) QCOMPARE(centsOf(reply.body, "totalCents"), std::int64_t{6'050});
    }

    // Revenue and expense accounts start again on 1 January; the year before's result (2025:
    // 1,000.00 sales less 200.00 office costs) stands in equity from then on.
    void yearBoundaryCarriesResultIntoEquity_data() {
        // Balances are in cents, debit positive and credit negative.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<qlonglong>("opening");
        QTest::addColumn<qlonglong>("closing");
        // December 2025 sales opened at nothing and closed with a credit of 1,000.00.
        QTest::newRow("sales in December") << QByteArray("2025-12-01") << QByteArray("2025-12-31") << QByteArray("8000")
                                           << 0LL << -100'000LL;
        QTest::newRow("capital in December") << QByteArray("2025-12-01") << QByteArray("2025-12-31")
                                             << QByteArray("0500") << 0LL << -1'000'000LL;
        // From 2026 on, capital holds the 2025 result: -1'000'000 - (100'000 - 20'000) =
        // -1'080'000.
        QTest::newRow("capital from January") << QByteArray("2026-01-01") << QByteArray("2026-03-31")
                                              << QByteArray("0500") << -1'080'000LL << -1'080'000LL;
        // No capital moves in early January, so mid-January opens the same as 1 January.
        QTest::newRow("capital from mid-January") << QByteArray("2026-01-15") << QByteArray("2026-03-31")
                                                  << QByteArray("0500") << -1'080'000LL << -1'080'000LL;
        // Revenue starts again at 0 on 1 January. The first quarter's sales then come to 100.00.
        QTest::newRow("sales start again") << QByteArray("2026-01-01") << QByteArray("2026-03-31") << QByteArray("8000")
                                           << 0LL << -10'000LL;
        // A period that starts in 2025 keeps December's sales: -100'000 - 10'000 = -110'000. The
        // revenue reset at the year's turn applies to openings, not within a period.
        QTest::newRow("sales over the turn of the year") << QByteArray("2025-12-01") << QByteArray("2026-01-31")
                                                         << QByteArray("8000") << 0LL << -110'000LL;
        // The opening on 11 January already holds the sales of 1–10 January, because revenue
        // resets at the start of the year, not at the start of the period. All 100.00 of the
        // quarter's sales were booked before the 11th.
        QTest::newRow("sales opening within the year") << QByteArray("2026-01-11") << QByteArray("2026-03-31")
                                                       << QByteArray("8000") << -10'000LL << -10'000LL;
        // A balance-sheet account keeps its balance across the turn of the year.
        QTest::newRow("bank keeps its balance") << QByteArray("2026-01-01") << QByteArray("2026-03-31")
                                                << QByteArray("1100") << 975'800LL << 1'088'950LL;
    }
    // Apart from the chosen account, the openings and the closings over all accounts must each add
    // up to zero. That holds only if the carried result is accounted for.
    void yearBoundaryCarriesResultIntoEquity() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, code);
        QFETCH(qlonglong, opening);
        QFETCH(qlonglong, closing);
        const std::string period = "?from=" + str(from) + "&to=" + str(to);
        const json tb = get("/books/trial-balance" + period);
        const std::optional<json> a = account(tb, str(code));
        QVERIFY(a);
        QCOMPARE(centsOf(*a, "openingCents"), opening);
        QCOMPARE(centsOf(*a, "closingCents"), closing);
        std::int64_t openings = 0, closings = 0;
        for (const json& each : tb["accounts"]) {
            openings += centsOf(each, "openingCents");
            closings += centsOf(each, "closingCents");
        }
        QCOMPARE(openings, std::int64_t{0});
        QCOMPARE(closings, std::int64_t{0});

        // The account's own ledger opens and closes the same, its running balance step by step.
        const json ledger = get("/books/accounts/" + str(code) + period);
        QCOMPARE(centsOf(ledger, "openingCents"), opening);
        QCOMPARE(centsOf(ledger, "closingCents"), closing);
        // The running balance starts at the opening and moves by debit minus credit on each line.
        // Every step must match balanceCents, and the last step must match the closing.
        std::int64_t running = opening;
        for (const json& l : ledger["lines"]) {
            running += centsOf(l, "debitCents") - centsOf(l, "creditCents");
            QCOMPARE(centsOf(l, "balanceCents"), running);
        }
        QCOMPARE(running, std::int64_t(closing));
    }

    // The monthly figures are what each month's trial balance shows for the revenue and expense
    // accounts: a draft counts only once posted, a month at the edge of the period is clipped to
    // it, and of a long period the last 24 months are given.
    void profitByMonthIsEachMonthsTrialBalance_data() {
        // Each row gives the period, the start of its first month as answered, and the number of
        // months.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QByteArray>("firstMonth");
        QTest::addColumn<int>("months");
        QTest::newRow("a year") << QByteArray("2026-01-01") << QByteArray("2026-12-31") << QByteArray("2026-01-01") << 12;
        // The months are 15–30 November, December, January and 1–10 February: four in all. The
        // first and last are clipped to the period.
        QTest::newRow("over the turn of the year, clipped")
            << QByteArray("2025-11-15") << QByteArray("2026-02-10") << QByteArray("2025-11-15") << 4;
        QTest::newRow("one day") << QByteArray("2026-01-20") << QByteArray("2026-01-20") << QByteArray("2026-01-20") << 1;
        // July 2024 to December 2026 is 30 months, so only the last 24 are given, starting at 1
        // January 2025.
        QTest::newRow("thirty months: the last 24")
            << QByteArray("2024-07-01") << QByteArray("2026-12-31") << QByteArray("2025-01-01") << 24;
    }
    // Every row's period contains 20 January 2026, so the posted sale of 121.00 makes at least one
    // month non-zero.
    void profitByMonthIsEachMonthsTrialBalance() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, firstMonth);
        QFETCH(int, months);
        // A booked sale in January and a draft cost there that does not count.
        QCOMPARE(fx->call("POST", base + "/books/journals",
                          {{"date", "2026-01-20"}, {"memo", "Sale"}, {"lines", {line("1000", 12'100, 0), line("8000", 0, 12'100)}}},
                          token)
                     .status,
                 201);
        // The draft cost on 21 January must not show in any month. The one-day row leaves it out
        // by date as well.
        QCOMPARE(fx->call("POST", base + "/books/journals",
                          {{"date", "2026-01-21"}, {"memo", "Draft"}, {"status", "DRAFT"},
                           {"lines", {line("4900", 5'000, 0), line("1000", 0, 5'000)}}},
                          token)
                     .status,
                 201);
        const json answer = get("/books/profit-by-month?from=" + str(from) + "&to=" + str(to));
        const json list = memberOf(answer, "months");
        QCOMPARE(int(list.size()), months);
        QCOMPARE_JSON(list[0]["from"], json(str(firstMonth)));
        // The last month ends at the requested end, not at the end of its calendar month.
        QCOMPARE_JSON(list[list.size() - 1]["to"], json(str(to)));
        bool someFigure = false;
        // Each month is recomputed from its own trial balance. Revenue is credit minus debit on
        // REVENUE accounts and costs are debit minus credit on EXPENSE accounts; for example,
        // January's sale adds 12'100 to revenue.
        for (const json& month : list) {
            const json tb = get("/books/trial-balance?from=" + month.value("from", "") + "&to=" + month.value("to", ""));
            std::int64_t revenue = 0, costs = 0;
            for (const json& a : memberOf(tb, "accounts")) {
                const std::int64_t movement = centsOf(a, "creditCents") - centsOf(a, "debitCents");
                if (a.value("kind", "") == "REVENUE") revenue += movement;
                else if (a.value("kind", "") == "EXPENSE") costs -= movement;
            }
            QCOMPARE(centsOf(month, "revenueCents"), revenue);
            QCOMPARE(centsOf(month, "costsCents"), costs);
            QCOMPARE(centsOf(month, "resultCents"), revenue - costs);
            someFigure = someFigure || revenue != 0 || costs != 0;
        }
        QVERIFY(someFigure);  // the comparison is not between empty months only
        // An end before the start is refused.
        QCOMPARE(fx->call("GET", base + "/books/profit-by-month?from=2026-02-01&to=2026-01-01", nullptr, token).status, 400);
    }

    // The return of a quarter is the sum of the VAT on its booked lines; a draft counts only once
    // it is posted. Q1 2026: 1a 100/21, 1b 100/9, input 9.00 + 17.36 - 6.94 = 19.42 (rounded up).
    void vatReturnIsTheSumOfItsVatLines() {
        // Q1 2026 in euros: 5a is 21 + 9 = 30, 5b is 19.42 rounded up to 20, and 5g is 10. In
        // cents, 5g is 3'000 - 1'942 = 1'058.
        const json q1 = get("/vat/2026-02-14");
        QCOMPARE_JSON(q1["boxes"]["1a"], json({{"base", 100}, {"vat", 21}}));
        QCOMPARE_JSON(q1["boxes"]["1b"], json({{"base", 100}, {"vat", 9}}));
        QCOMPARE_JSON(q1["boxes"]["5a"], json(30));
        QCOMPARE_JSON(q1["boxes"]["5b"], json(20));
        QCOMPARE_JSON(q1["boxes"]["5g"], json(10));
        QCOMPARE_JSON(q1["cents"]["5g"], json(3'000 - 1'942));
        QCOMPARE_JSON(q1["status"], json("OPEN"));
        // The deadline is the last day of the month after the quarter: 30 April for Q1 2026 and 31
        // January for Q4 2025.
        QCOMPARE_JSON(q1["deadline"], json("2026-04-30"));
        checkVatAgainstJournal(*fx, token, base, Day{2026, 2, 14});

        // The seed has filed Q4 2025, with 168 euros due in box 5g.
        const json q4 = get("/vat/2025-12-31");
        QCOMPARE_JSON(q4["status"], json("FILED"));
        QCOMPARE_JSON(q4["deadline"], json("2026-01-31"));
        QCOMPARE_JSON(q4["boxes"]["5g"], json(168));
        checkVatAgainstJournal(*fx, token, base, Day{2025, 10, 1});

        // 121.00 at 21 %, first as a draft, then posted.
        const json sale = {{"date", "2026-03-20"},
                           {"status", "DRAFT"},
                           {"lines", {line("1000", 12'100, 0), line("8000", 0, 10'000, "S21"), line("1510", 0, 2'100, "S21")}}};
        const Reply draft = fx->call("POST", base + "/books/journals", sale, token);
        QCOMPARE(draft.status, 201);
        // While the sale is a draft, 1a still holds only the seed's 100.00 at 21 %.
        QCOMPARE_JSON(get("/vat/2026-03-01")["cents"]["1a"], json({{"base", 10'000}, {"vat", 2'100}}));
        const std::string posting = base + "/books/journals/" + std::to_string(draft.body.value("id", 0)) + "/post";
        QCOMPARE(fx->call("POST", posting, nullptr, token).status, 200);
        // A second post of the same entry is refused with 409.
        QCOMPARE(fx->call("POST", posting, nullptr, token).status, 409);
        // Once posted, the sale adds its 10'000 base and 2'100 VAT to box 1a.
        QCOMPARE_JSON(get("/vat/2026-03-01")["cents"]["1a"], json({{"base", 20'000}, {"vat", 4'200}}));
        checkVatAgainstJournal(*fx, token, base, Day{2026, 3, 1});
    }

    // A reversed entry stays in the journal marked REVERSED, beside its counter-entry; together
    // they leave every balance as before.
    void reversalNetsOut() {
        const std::string period = "/books/trial-balance?from=2026-01-01&to=2026-12-31";
        // Collects the non-zero closing balances by account code as JSON. The states before and
        // after the reversal can then be compared whole.
        auto closings = [&] {
            std::map<std::string, std::int64_t> out;
            const json tb = get(period);
            for (const json& a : tb["accounts"])
                if (centsOf(a, "closingCents") != 0) out[a.value("code", "")] = centsOf(a, "closingCents");
            return json(out);
        };
        const json before = closings();
        const Reply entry = fx->call("POST", base + "/books/journals",
                                     {{"date", "2026-03-12"}, {"memo", "Lunch"}, {"lines", {line("4900", 2'500, 0), line("1000", 0, 2'500)}}},
                                     token);
        QCOMPARE(entry.status, 201);
        const std::string reverse = base + "/books/journals/" + std::to_string(entry.body.value("id", 0)) + "/reverse";
        // The counter-entry is dated the next day. The original entry is returned with status
        // REVERSED.
        const Reply reversed = fx->call("POST", reverse, {{"date", "2026-03-13"}}, token);
        QCOMPARE(reversed.status, 201);
        QCOMPARE_JSON(reversed.body["reversed"]["status"], json("REVERSED"));
        // An entry already reversed cannot be reversed again.
        QCOMPARE(fx->call("POST", reverse, json::object(), token).status, 409);
        QCOMPARE_JSON(closings(), before);
        std::string statuses;
        // Both entries remain: the original marked REVERSED, then its counter-entry POSTED, in
        // that order. The string gets a trailing space after each status.
        const json journal = get("/books/journals?from=2026-03-12&to=2026-03-13");
        for (const json& e : journal["journals"])
            statuses += e.value("status", "") + " ";
        QCOMPARE(statuses, std::string("REVERSED POSTED "));
    }

    // Filing a return closes the quarter's VAT onto the return balance and the quarter for posting.
    void filingClosesTheQuarter_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        // confirmSubmitted is absent.
        QTest::newRow("not confirmed") << QByteArray(R"({"date":"2026-03-31","reference":"OB-1"})") << 400
                                       << QByteArray("CONFIRMATION_REQUIRED");
        // The reference " x " is refused.
        QTest::newRow("short reference") << QByteArray(R"({"date":"2026-03-31","reference":" x ","confirmSubmitted":true})")
                                         << 400 << QByteArray("INVALID_REFERENCE");
        // 2026-04-01 lies in Q2, which is not over at the pinned 10 May.
        QTest::newRow("quarter not over") << QByteArray(R"({"date":"2026-04-01","reference":"OB-2","confirmSubmitted":true})")
                                          << 409 << QByteArray("PERIOD_NOT_ENDED");
        // Q4 2025 is filed in the seed.
        QTest::newRow("filed before") << QByteArray(R"({"date":"2025-12-01","reference":"OB-4","confirmSubmitted":true})")
                                      << 409 << QByteArray("ALREADY_FILED");
        // The only row that files.
        QTest::newRow("first quarter") << QByteArray(R"({"date":"2026-03-31","reference":"OB-2026-Q1","confirmSubmitted":true})")
                                       << 201 << QByteArray();
    }
    // After a refused filing Q1 stays OPEN. After the one that succeeds, its unrounded 1'058 cents
    // stand on 1530 beside the 16'800 (168.00) of the Q4 2025 return, and Q1 takes no more
    // entries.
    void filingClosesTheQuarter() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        QVERIFY(fx->pinClock(kMay2026));
        const Reply reply = fx->call("POST", base + "/vat-filings", json::parse(str(body)), token);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.message(), str(message));
        const json q1 = get("/vat/2026-01-01");
        QCOMPARE_JSON(q1["status"], json(status == 201 ? "FILED" : "OPEN"));
        if (status != 201) return;
        QCOMPARE_JSON(q1["reference"], json("OB-2026-Q1"));
        QCOMPARE_JSON(q1["cents"]["5g"], json(1'058));  // the boxes still read the same
        const json tb = get("/books/trial-balance?from=2026-01-01&to=2026-03-31");
        QVERIFY(account(tb, "1530"));
        QCOMPARE(centsOf(*account(tb, "1530"), "closingCents"), std::int64_t{-(1'058 + 16'800)});
        const Reply late = fx->call("POST", base + "/books/journals",
                                    {{"date", "2026-03-31"}, {"lines", {line("4900", 100, 0), line("1000", 0, 100)}}}, token);
        QCOMPARE(late.status, 409);
        QCOMPARE(late.message(), std::string("PERIOD_FILED"));
    }

    // The service's day is the day in the Netherlands, as the client's amsterdamToday: UTC+1 in
    // winter, UTC+2 from 01:00 UTC on the last Sunday of March to 01:00 UTC on the last Sunday of
    // October (29 March and 25 October in 2026).
    void dutchDayOfAnInstant_data() {
        // Each row gives a UTC instant and the Dutch day it falls on.
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("day");
        // 23:30 UTC in winter is 00:30 the next day at UTC+1.
        QTest::newRow("winter, 23:30 UTC") << "2026-01-15T23:30:00Z" << "2026-01-16";
        QTest::newRow("winter, 22:59 UTC") << "2026-01-15T22:59:59Z" << "2026-01-15";
        QTest::newRow("summer, 22:30 UTC") << "2026-07-15T22:30:00Z" << "2026-07-16";
        // 21:59:59 UTC in summer is 23:59:59 the same day at UTC+2.
        QTest::newRow("summer, 21:59 UTC") << "2026-07-15T21:59:59Z" << "2026-07-15";
        QTest::newRow("before summer time, 23:30 UTC") << "2026-03-28T23:30:00Z" << "2026-03-29";
        // 00:59 UTC on 29 March is still winter time, 01:59 local.
        QTest::newRow("last Sunday of March, 00:59 UTC") << "2026-03-29T00:59:00Z" << "2026-03-29";
        // 22:00 UTC after the change is midnight at UTC+2, so the day is 30 March.
        QTest::newRow("last Sunday of March, 22:00 UTC") << "2026-03-29T22:00:00Z" << "2026-03-30";
        QTest::newRow("end of the first quarter") << "2026-03-31T22:30:00Z" << "2026-04-01";
        QTest::newRow("last Sunday of October, 00:59 UTC") << "2026-10-25T00:59:00Z" << "2026-10-25";
        // From 01:00 UTC on 25 October the offset is UTC+1 again, so 22:30 UTC is 23:30 local on
        // the same day.
        QTest::newRow("last Sunday of October, 22:30 UTC") << "2026-10-25T22:30:00Z" << "2026-10-25";
        // 23:00 UTC is midnight at UTC+1, so the day is 26 October.
        QTest::newRow("last Sunday of October, 23:00 UTC") << "2026-10-25T23:00:00Z" << "2026-10-26";
        QTest::newRow("new year's eve") << "2026-12-31T23:00:00Z" << "2027-01-01";
        QTest::newRow("new year's eve, 22:59 UTC") << "2026-12-31T22:59:59Z" << "2026-12-31";
    }
    // Checks dayOf directly, then pins the fixture's clock to the same instant. The owner overview
    // must then report the same day.
    void dutchDayOfAnInstant() {
        QFETCH(QString, instant);
        QFETCH(QString, day);
        const auto at = parseIsoTime(instant.toStdString());
        QVERIFY(at);
        QCOMPARE(QString::fromStdString(dayOf(*at).iso()), day);
        // The overview's "As of" says the same day.
        QVERIFY(fx->pinClock(*at));
        QCOMPARE_JSON(memberOf(get("/owner-overview"), "asOf"), json(day.toStdString()));
    }

    // Around midnight the service's quarters, periods and default days are the Dutch ones: at 00:30
    // on 1 April in Amsterdam (22:30 UTC on 31 March) the first quarter is over, and at 23:30 on
    // 31 March (21:30 UTC) it is not.
    void quartersTurnAtDutchMidnight_data() {
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("today");
        QTest::addColumn<bool>("ended");
        QTest::newRow("00:30 on 1 April in Amsterdam") << "2026-03-31T22:30:00Z" << "2026-04-01" << true;
        QTest::newRow("23:30 on 31 March in Amsterdam") << "2026-03-31T21:30:00Z" << "2026-03-31" << false;
    }
    // Pinning the clock just before or after Dutch midnight must change four things together:
    // whether Q1 has ended, the date given to a reversal sent without one, the quarter in the
    // assistant's VAT card, and whether Q1 may be filed.
    void quartersTurnAtDutchMidnight() {
        QFETCH(QString, instant);
        QFETCH(QString, today);
        QFETCH(bool, ended);
        QVERIFY(fx->pinClock(*parseIsoTime(instant.toStdString())));
        QCOMPARE_JSON(get("/vat/2026-03-15")["ended"], json(ended));
        // A reversal without a day is dated today.
        const Reply posted = fx->call("POST", base + "/books/journals",
                                      {{"date", "2026-03-31"}, {"lines", {line("4900", 100, 0), line("1000", 0, 100)}}}, token);
        QCOMPARE(posted.status, 201);
        // The entry's id is read as an integer and becomes 0 if it is absent.
        const Reply reversed = fx->call("POST", base + "/books/journals/" + std::to_string(centsOf(posted.body, "id")) + "/reverse",
                                        json::object(), token);
        QCOMPARE(reversed.status, 201);
        QCOMPARE_JSON(memberOf(reversed.body, "reversal")["date"], json(today.toStdString()));
        // The assistant's VAT answer is about the quarter of today.
        const std::string conv = fx->call("POST", base + "/conversations", {{"locale", "nl"}}, token).body.value("id", "");
        const Reply answer = fx->call("POST", base + "/conversations/" + conv + "/messages", {{"message", "Hoeveel btw?"}}, token);
        // The first card of the last message in the assistant's reply.
        const json card = memberOf(answer.member("messages").back(), "payload")["cards"][0];
        QCOMPARE_JSON(card["label"], json(ended ? "Btw Q2 2026" : "Btw Q1 2026"));
        QCOMPARE_JSON(card["period"]["end"], json(ended ? "2026-06-30" : "2026-03-31"));
        // Filing the first quarter's return waits for its end in the Netherlands.
        const Reply filed = fx->call("POST", base + "/vat-filings",
                                     {{"date", "2026-03-31"}, {"reference", "OB-2026-Q1"}, {"confirmSubmitted", true}}, token);
        // The Q1 return can be filed only once 31 March has ended in the Netherlands.
        QCOMPARE(filed.status, ended ? 201 : 409);
        if (!ended) QCOMPARE(filed.message(), std::string("PERIOD_NOT_ENDED"));
    }

    // The lists the book pages read, with the fields they read.
    void bookLists() {
        // The first quarter's purchase invoices in order. MF-1001 is unpaid and has no paid_on
        // key, while DS-17 is 60.00 paid and 40.00 credited.
        const json invoices = get("/books/purchase-invoices?from=2026-01-01&to=2026-03-31");
        QCOMPARE(invoices.size(), std::size_t(2));
        QCOMPARE_JSON(invoices[0]["invoice_number"], json("MF-1001"));
        QCOMPARE_JSON(invoices[0]["gross_cents"], json(10'900));
        QCOMPARE_JSON(invoices[0]["paid_cents"], json(0));
        QVERIFY(!invoices[0].contains("paid_on"));
        QCOMPARE_JSON(invoices[0]["accounts"], json("7000 Inkoop grondstoffen en goederen"));
        QCOMPARE_JSON(invoices[1]["invoice_number"], json("DS-17"));
        QCOMPARE_JSON(invoices[1]["gross_cents"], json(10'000));
        QCOMPARE_JSON(invoices[1]["paid_cents"], json(6'000));
        QCOMPARE_JSON(invoices[1]["credited_cents"], json(4'000));
        QCOMPARE_JSON(invoices[1]["paid_on"], json("2026-02-20"));
        QCOMPARE_JSON(invoices[1]["status"], json("POSTED"));

        // February–March bank lines: the DS-17 payment of 60.00, a line booked to bank costs, an
        // open line with no booked_to, and a possible duplicate.
        const json bank = get("/books/bank-lines?from=2026-02-01&to=2026-03-31");
        QCOMPARE(bank.size(), std::size_t(4));
        QCOMPARE_JSON(bank[0]["invoices"], json("DS-17"));
        QCOMPARE_JSON(bank[0]["amount_cents"], json(-6'000));
        QCOMPARE_JSON(bank[1]["booked_to"], json("4600 Bankkosten"));
        QCOMPARE_JSON(bank[2]["status"], json("OPEN"));
        QVERIFY(!bank[2].contains("booked_to"));
        QCOMPARE_JSON(bank[3]["status"], json("REVIEW_DUPLICATE"));

        // Sales days run up to, not including, "to".
        QCOMPARE(get("/sales-days?from=2026-01-10&to=2026-01-10").size(), std::size_t(0));
        // from 10 to 11 January returns only the 10th.
        const json days = get("/sales-days?from=2026-01-10&to=2026-01-11");
        QCOMPARE(days.size(), std::size_t(1));
        // The id is copied from the row itself, so its value does not matter. Grosses include VAT:
        // 10'900 holds 900 at 9 % and 12'100 holds 2'100 at 21 %, and cash plus card is 23'000,
        // their total.
        QCOMPARE_JSON(days[0], json({{"id", days[0]["id"]},
                                     {"sales_date", "2026-01-10"},
                                     {"source", "Kassa"},
                                     {"gross_9_cents", 10'900},
                                     {"gross_21_cents", 12'100},
                                     {"vat_9_cents", 900},
                                     {"vat_21_cents", 2'100},
                                     {"cash_cents", 3'000},
                                     {"card_cents", 20'000},
                                     {"online_cents", 0},
                                     {"status", "POSTED"}}));
        // Without a period, both sales days of the seed are listed.
        QCOMPARE(get("/sales-days").size(), std::size_t(2));

        // The sales day of 10 January is in the journal as one entry of 230.00.
        const json journal = get("/books/journals?from=2026-01-10&to=2026-01-10");
        QCOMPARE(journal["journals"].size(), std::size_t(1));
        QCOMPARE_JSON(journal["journals"][0]["source"], json("SALES_DAY"));
        QCOMPARE_JSON(journal["journals"][0]["totalCents"], json(23'000));
    }

    void periodsAreChecked_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("no period") << QByteArray("/books/journals") << 400;
        // An end before the start is refused.
        QTest::newRow("end before start") << QByteArray("/books/trial-balance?from=2026-02-01&to=2026-01-31") << 400;
        // 2026 is no leap year, so 29 February does not exist.
        QTest::newRow("no such day") << QByteArray("/books/bank-lines?from=2026-02-01&to=2026-02-29") << 400;
        // A period of one day is allowed.
        QTest::newRow("one day") << QByteArray("/books/purchase-invoices?from=2026-02-03&to=2026-02-03") << 200;
        QTest::newRow("unknown account") << QByteArray("/books/accounts/9999?from=2026-01-01&to=2026-01-31") << 404;
        // An impossible VAT day answers 404, not 400.
        QTest::newRow("VAT of no day") << QByteArray("/vat/2026-13-01") << 404;
        // Dates must be written with two-digit months and days.
        QTest::newRow("sales from no day") << QByteArray("/sales-days?from=2026-1-1") << 400;
    }
    void periodsAreChecked() {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QCOMPARE(fx->call("GET", base + str(path), nullptr, token).status, status);
    }

    // Members of another business find no books; a member who only sends receipts sees no figures
    // and nobody but owners and managers (bookkeepers) writes entries.
    void whoReadsAndWritesTheBooks_data() {
        QTest::addColumn<QByteArray>("role");  // of twee@ in demo@'s business; "" for none
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("write");
        // Without a membership, the business appears not to exist.
        QTest::newRow("no member") << QByteArray() << 404 << 404;
        QTest::newRow("data entry") << QByteArray("DATA_ENTRY") << 403 << 403;
        QTest::newRow("reviewer") << QByteArray("REVIEWER") << 200 << 403;
        QTest::newRow("manager") << QByteArray("MANAGER") << 200 << 201;
        QTest::newRow("bookkeeper") << QByteArray("ACCOUNTANT") << 200 << 201;
    }
    // Gives twee@ the row's role in demo@'s business by writing the membership straight into the
    // store. twee@ then reads every book list and tries to post an entry.
    void whoReadsAndWritesTheBooks() {
        QFETCH(QByteArray, role);
        QFETCH(int, read);
        QFETCH(int, write);
        const std::int64_t org = firstOrg(*fx, token);
        const std::string other = fx->signIn("twee@quorvel.test");
        if (!role.isEmpty()) {
            // The service lock is held while the store is used directly.
            std::lock_guard guard(fx->service().lock());
            fx->service().store().prepare("INSERT INTO memberships(user_id, org_id, role) "
                                          "SELECT id, ?, ? FROM users WHERE email = 'twee@quorvel.test'")
                .bind(1, org).bind(2, str(role))
                .run();
        }
        for (const char* path : {"/books/journals?from=2026-01-01&to=2026-12-31", "/books/trial-balance?from=2026-01-01&to=2026-12-31",
                                 "/books/accounts/1100?from=2026-01-01&to=2026-12-31",
                                 "/books/purchase-invoices?from=2026-01-01&to=2026-12-31",
                                 "/books/bank-lines?from=2026-01-01&to=2026-12-31", "/sales-days", "/vat/2026-01-01"}) {
            const Reply reply = fx->call("GET", base + path, nullptr, other);
            // A failure names the path that answered wrongly.
            QVERIFY2(reply.status == read, path);
        }
        const Reply entry = fx->call("POST", base + "/books/journals",
                                     {{"date", "2026-03-10"}, {"lines", {line("4900", 100, 0), line("1000", 0, 100)}}}, other);
        QCOMPARE(entry.status, write);
    }

    // Every demo business's year: the trial balance balances, the VAT return of every quarter is
    // the sum of its VAT lines, and the sales, purchase and bank books agree with the ledgers.
    void demoYearAgrees_data() {
        // Each row gives the signed-in user and the index of the business in that user's
        // organisation list.
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<int>("business");
        QTest::newRow("bakery") << QByteArray("demo@quorvel.test") << 0;
        QTest::newRow("bicycle shop") << QByteArray("twee@quorvel.test") << 0;
        QTest::newRow("rental") << QByteArray("twee@quorvel.test") << 1;
        QTest::newRow("hairdresser (bookkeeper's client)") << QByteArray("office@quorvel.test") << 0;
    }
    // Replaces the test fixture with one built with "demo" and checks one business's year from
    // several books at once.
    void demoYearAgrees() {
        QFETCH(QByteArray, email);
        QFETCH(int, business);
        fx.reset();
        ServiceFixture demo("demo");
        const std::string who = demo.signIn(str(email));
        QVERIFY(!who.empty());
        const Reply orgs = demo.call("GET", "/organizations", nullptr, who);
        QVERIFY(orgs.body.is_array() && orgs.body.size() > std::size_t(business));
        const std::string org = "/organizations/" + std::to_string(orgs.body[business].value("id", 0));
        auto fetch = [&](const std::string& path) {
            const Reply r = demo.call("GET", org + path, nullptr, who);
            // QCOMPARE returns from its enclosing function on failure, so it is wrapped in a void
            // lambda inside this json-returning one. The failure is recorded and the body is still
            // returned.
            [&] { QCOMPARE(r.status, 200); }();
            return r.body;
        };
        const Day today = dayOf(demo.service().now());
        // From May on this checks the current year, otherwise the year before. For example, 10
        // March 2026 gives 2025.
        const int year = today.month >= 5 ? today.year : today.year - 1;
        const std::string period = "?from=" + std::to_string(year) + "-01-01&to=" + std::to_string(year) + "-12-31";

        const json tb = fetch("/books/trial-balance" + period);
        std::int64_t debit = 0, credit = 0, closing = 0;
        std::map<std::string, std::int64_t> close;
        for (const json& a : tb["accounts"]) {
            debit += centsOf(a, "debitCents");
            credit += centsOf(a, "creditCents");
            closing += centsOf(a, "closingCents");
            close[a.value("code", "")] = centsOf(a, "closingCents");
        }
        // Debits must equal credits, and the closings must add up to zero.
        QCOMPARE(debit, credit);
        QCOMPARE(closing, std::int64_t{0});
        QVERIFY(close["8000"] + close["8010"] < 0);  // there were sales

        // Sales days: revenue and VAT as the ledgers have them.
        std::int64_t net = 0, vat9 = 0, vat21 = 0;
        // The sales-day end is exclusive, so the end is 1 January of the next year to include 31
        // December.
        for (const json& d : fetch("/sales-days?from=" + std::to_string(year) + "-01-01&to=" + std::to_string(year + 1) + "-01-01")) {
            net += centsOf(d, "gross_9_cents") + centsOf(d, "gross_21_cents") - centsOf(d, "vat_9_cents") - centsOf(d, "vat_21_cents");
            vat9 += centsOf(d, "vat_9_cents");
            vat21 += centsOf(d, "vat_21_cents");
        }
        // The net sales of the sales days, gross less VAT, must equal the credit on 8000 and 8010.
        QCOMPARE(-(close["8000"] + close["8010"]), net);

        // Purchases: what is still to pay is what the payables account holds.
        std::int64_t outstanding = 0;
        // Still to pay is gross less paid less credited, summed over the invoices. It must equal
        // the credit balance of 1600.
        for (const json& p : fetch("/books/purchase-invoices" + period))
            outstanding += centsOf(p, "gross_cents") - centsOf(p, "paid_cents") - centsOf(p, "credited_cents");
        QCOMPARE(-close["1600"], outstanding);

        // Bank: the opening balance plus the booked lines is the bank account.
        std::int64_t booked = 0;
        for (const json& b : fetch("/books/bank-lines" + period))
            if (b.value("status", "") == "BOOKED") booked += centsOf(b, "amount_cents");
        const json ledger = fetch("/books/accounts/1100" + period);
        QCOMPARE(centsOf(ledger, "closingCents"), close["1100"]);
        // The bank account's balance is its booked bank lines plus 12,500.00 not booked from bank
        // lines.
        QCOMPARE(close["1100"] - booked, std::int64_t{1'250'000});

        // VAT: every quarter of the year is the sum of its lines; the first one is filed.
        QCOMPARE_JSON(fetch("/vat/" + std::to_string(year) + "-01-01")["status"], json("FILED"));
        // Checks every quarter of the year against its VAT lines.
        for (int month : {1, 4, 7, 10}) checkVatAgainstJournal(demo, who, org, Day{year, month, 1});
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(BooksTest)
#include "tst_books.moc"
