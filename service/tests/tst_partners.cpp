// The partners of a partnership: the owner adds and changes them, with every field checked and the
// shares never above 100 % together; the split set at once only when it makes exactly 100 %; the
// year's result shared out and what each partner took out; every change refused for any other role
// and for a business that is no partnership.
#include "books.h"
#include "service_fixture.h"
#include "test_printers.h"

#include <QTest>

using namespace quorvel::service;
using namespace quorvel::service::testing;

namespace {

// The test partnership (Test VOF Twee, partners 33.33 % and 66.67 %) as its owner sees it.
struct Partnership {
    // Each Partnership builds its own ServiceFixture, and every row of addAndChange expects the
    // seeded shares 3333 and 6667 at its start, so the rows rely on no change carrying over from
    // one fixture to the next.
    ServiceFixture f;
    // The owner's session, used by call whenever no other token is passed.
    std::string token;
    std::string base;
    // Stays 0 when no listed organisation has the searched name, and base then points at
    // organisation 0.
    std::int64_t org = 0;
    // Taken from the service's own clock rather than the system clock, so journal entries dated
    // with it fall in the year the service counts as current.
    std::string today;

    // Signs in as the owner, then scans the owner's organisations for the partnership by name; if
    // more than one matched, the last one would win.
    Partnership() {
        token = f.signIn("twee@quorvel.test");
        for (const json& o : f.call("GET", "/organizations", nullptr, token).body)
            if (o.value("name", "") == "Test VOF Twee") org = o.value("id", std::int64_t{0});
        base = "/organizations/" + std::to_string(org);
        today = dayOf(f.service().now()).iso();
    }
    // Prefixes base to the path; an empty `as` means the owner's token, so this helper can never
    // send a request without a token.
    Reply call(const std::string& method, const std::string& path, const json& body = nullptr,
               const std::string& as = {}) {
        return f.call(method, base + path, body, as.empty() ? token : as);
    }
    // The whole reply body, which carries besides "partners" the year's figures (resultCents,
    // profitYearCents, sharesComplete) that resultDrawingsAndWhatIsLeft reads.
    json list() { return call("GET", "/partners").body; }
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        // A partner without an id field yields "".
        for (const json& p : memberOf(list(), "partners")) out.push_back(p.value("id", ""));
        return out;
    }
    std::vector<std::int64_t> shares() {
        std::vector<std::int64_t> out;
        // Shares are in basis points, where 3333 is 33.33 %; -1 marks a partner whose record lacks
        // the field.
        for (const json& p : memberOf(list(), "partners")) out.push_back(p.value("share_bp", std::int64_t{-1}));
        return out;
    }
    // Holds the service's lock while raw SQL runs directly on the store, for setup that no
    // endpoint offers.
    void exec(const std::string& sql) {
        std::lock_guard guard(f.service().lock());
        f.service().store().exec(sql);
    }
};

}  // namespace

// Each test builds a fresh Partnership and checks both the reply and what the partner list holds
// afterwards.
class TstPartners : public QObject {
    Q_OBJECT

private slots:
    // A new partner or a change: the fields checked, the shares at most 100 % together. `{p0}` in
    // the path stands for the first partner. The stored shares after it.
    void addAndChange_data() {
        // Status is the expected HTTP status, code the expected message (left unchecked when
        // empty), and shares the stored share_bp list afterwards, in list order.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<qint64>>("shares");
        using S = QList<qint64>;
        // An empty sharePercent is stored as 0, so 3333 + 6667 + 0 = 10000 is still allowed, and
        // the name is accepted with its spaces.
        QTest::newRow("a partner with no share") << "POST" << "" << R"({"fullName": " Eva de Graaf ", "iban": "", "sharePercent": ""})"
                                                 << 200 << "" << S{3333, 6667, 0};
        // A comma is the decimal mark; 0,01 % is 1 bp, and 3333 + 6667 + 1 = 10001 goes over 10000
        // by the smallest step possible.
        QTest::newRow("a share above the 100 %") << "POST" << "" << R"({"fullName": "Eva", "iban": "", "sharePercent": "0,01"})"
                                                 << 422 << "SHARES_OVER_100" << S{3333, 6667};
        QTest::newRow("an IBAN that fails its check")
            << "POST" << "" << R"({"fullName": "Eva", "iban": "NL91ABNA0417164301", "sharePercent": "0"})" << 422
            << "INVALID_IBAN" << S{3333, 6667};
        QTest::newRow("a valid IBAN, spaces allowed")
            << "POST" << "" << R"({"fullName": "Eva", "iban": "nl91 abna 0417 1643 00", "sharePercent": "0"})" << 200 << ""
            << S{3333, 6667, 0};
        // Names are compared without regard to case, so a differently cased existing name is a
        // duplicate (409).
        QTest::newRow("a name listed already, other case")
            << "POST" << "" << R"({"fullName": "sanne JANSEN", "iban": "", "sharePercent": "0"})" << 409 << "PARTNER_EXISTS"
            << S{3333, 6667};
        QTest::newRow("no name") << "POST" << "" << R"({"fullName": "  ", "iban": "", "sharePercent": "0"})" << 422
                                 << "NAME_REQUIRED" << S{3333, 6667};
        // 0,001 % is a tenth of a basis point; the request is refused as INVALID_SHARE rather than
        // rounded.
        QTest::newRow("three decimals") << "POST" << "" << R"({"fullName": "Eva", "iban": "", "sharePercent": "0,001"})"
                                        << 422 << "INVALID_SHARE" << S{3333, 6667};
        // A single share above 100 fails its own range check (INVALID_SHARE) before any sum is
        // taken.
        QTest::newRow("above 100") << "PUT" << "/{p0}" << R"({"fullName": "Sanne Jansen", "iban": "", "sharePercent": "101"})"
                                   << 422 << "INVALID_SHARE" << S{3333, 6667};
        // 2000 + 6667 = 8667: changing one partner only requires the sum to stay at most 10000,
        // not to reach it.
        QTest::newRow("a lower share: below 100 % is kept")
            << "PUT" << "/{p0}" << R"({"fullName": "Sanne Jansen", "iban": "", "sharePercent": "20"})" << 200 << ""
            << S{2000, 6667};
        // 3334 + 6667 = 10001, one basis point over.
        QTest::newRow("a higher share: above 100 % together")
            << "PUT" << "/{p0}" << R"({"fullName": "Sanne Jansen", "iban": "", "sharePercent": "33,34"})" << 422
            << "SHARES_OVER_100" << S{3333, 6667};
        // A partner keeping its own name is not counted as a duplicate of itself.
        QTest::newRow("its own name again") << "PUT" << "/{p0}" << R"({"fullName": "Sanne Jansen", "iban": "", "sharePercent": "33,33"})"
                                            << 200 << "" << S{3333, 6667};
        QTest::newRow("the other partner's name")
            << "PUT" << "/{p0}" << R"({"fullName": "Pieter Jansen", "iban": "", "sharePercent": "33,33"})" << 409
            << "PARTNER_EXISTS" << S{3333, 6667};
        // An empty code leaves the message unchecked for the 404.
        QTest::newRow("no such partner") << "PUT" << "/999999" << R"({"fullName": "X", "iban": "", "sharePercent": "0"})"
                                         << 404 << "" << S{3333, 6667};
    }
    void addAndChange() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QList<qint64>, shares);
        Partnership p;
        const auto ids = p.ids();
        // Checked before ids[0] is used; a failing QCOMPARE returns from the test, so the index is
        // never reached with fewer partners.
        QCOMPARE(ids.size(), std::size_t(2));
        path.replace("{p0}", QString::fromStdString(ids[0]));
        const Reply reply = p.call(method.toStdString(), "/partners" + path.toStdString(), json::parse(body.toStdString()));
        // QVERIFY2 prints the raw reply when the status differs, which shows the server's message.
        QVERIFY2(reply.status == status, reply.raw.c_str());
        if (!code.isEmpty()) QCOMPARE(reply.message(), code.toStdString());
        const std::vector<std::int64_t> expected(shares.begin(), shares.end());
        // Checked for refusals as well, so every refused row must leave the stored shares exactly
        // as they were.
        QCOMPARE(p.shares(), expected);
    }

    // What a partner's record keeps: the trimmed name, the IBAN without spaces in capitals.
    void aPartnerAsStored() {
        Partnership p;
        QCOMPARE(p.call("POST", "/partners", {{"fullName", " Eva de Graaf "}, {"iban", "nl91 abna 0417 1643 00"}, {"sharePercent", ""}})
                     .status,
                 200);
        // The test expects the new partner as the third entry, after the two seeded partners.
        const json eva = memberOf(p.list(), "partners")[2];
        QCOMPARE(eva.value("full_name", ""), std::string("Eva de Graaf"));
        QCOMPARE(eva.value("iban", ""), std::string("NL91ABNA0417164300"));
        // Defaulting to -1 makes a missing share_bp fail instead of passing as 0.
        QCOMPARE(eva.value("share_bp", -1), 0);
    }

    // The whole split at once: accepted only when it makes exactly 100 %.
    void theSplitAtOnce_data() {
        // Shares is JSON text mapping partner ids to shares; {p0} and {p1} are replaced with the
        // two seeded ids.
        QTest::addColumn<QString>("shares");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<qint64>>("stored");
        using S = QList<qint64>;
        // A share may be a string or a bare number; both are read as percentages.
        QTest::newRow("50 and 50") << R"({"{p0}": "50", "{p1}": 50})" << "" << S{5000, 5000};
        // Both decimal marks are read: "12,5" → 1250 bp and "87.5" → 8750 bp, 10000 together.
        QTest::newRow("with decimals") << R"({"{p0}": "12,5", "{p1}": "87.5"})" << "" << S{1250, 8750};
        QTest::newRow("90 together") << R"({"{p0}": "40", "{p1}": "50"})" << "SHARES_NOT_100" << S{3333, 6667};
        QTest::newRow("110 together") << R"({"{p0}": "60", "{p1}": "50"})" << "SHARES_NOT_100" << S{3333, 6667};
        // A partner left out of the map is set to 0, so 10000 + 0 = 10000 is accepted.
        QTest::newRow("one left out") << R"({"{p0}": "100"})" << "" << S{10000, 0};
        // The left-out partner counts as 0 here too: 5000 + 0 = 5000 is refused.
        QTest::newRow("one left out, 50") << R"({"{p0}": "50"})" << "SHARES_NOT_100" << S{3333, 6667};
        // An id that is no partner is refused even though the known shares make 10000.
        QTest::newRow("a stranger") << R"({"{p0}": "50", "{p1}": "50", "999999": "0"})" << "UNKNOWN_PARTNER" << S{3333, 6667};
        QTest::newRow("not a share") << R"({"{p0}": "half", "{p1}": "50"})" << "INVALID_SHARE" << S{3333, 6667};
        // A null map counts as nothing, a total of 0.
        QTest::newRow("no shares at all") << R"(null)" << "SHARES_NOT_100" << S{3333, 6667};
    }
    void theSplitAtOnce() {
        QFETCH(QString, shares);
        QFETCH(QString, code);
        QFETCH(QList<qint64>, stored);
        Partnership p;
        const auto ids = p.ids();
        shares.replace("{p0}", QString::fromStdString(ids[0])).replace("{p1}", QString::fromStdString(ids[1]));
        const Reply reply = p.call("PUT", "/partners/shares", {{"shares", json::parse(shares.toStdString())}});
        // Every refusal of the split is a 422.
        QCOMPARE(reply.status, code.isEmpty() ? 200 : 422);
        if (!code.isEmpty()) QCOMPARE(reply.message(), code.toStdString());
        QCOMPARE(p.shares(), std::vector<std::int64_t>(stored.begin(), stored.end()));
    }

    // The year's result split by the shares (the rounding to the last partner with a share), what
    // each took out (debits on its capital account) and what is left; nothing split while the shares
    // are not complete.
    void resultDrawingsAndWhatIsLeft() {
        Partnership p;
        const auto ids = p.ids();
        // An odd amount makes the split uneven; with a result of 1001 cents, 40 % gives 1001 ×
        // 4000 / 10000 = 400 and the last partner gets 601.
        const json sale = {{"date", p.today},
                           {"lines", {{{"code", "1000"}, {"debitCents", 1001}, {"creditCents", 0}},
                                      {{"code", "8020"}, {"debitCents", 0}, {"creditCents", 1001}}}}};
        QCOMPARE(p.call("POST", "/books/journals", sale).status, 201);
        // Account 0550 is debited, and the test expects this to show up as the first partner's
        // drawings.
        const json withdrawal = {{"date", p.today},
                                 {"lines", {{{"code", "0550"}, {"debitCents", 250}, {"creditCents", 0}},
                                            {{"code", "1000"}, {"debitCents", 0}, {"creditCents", 250}}}}};
        QCOMPARE(p.call("POST", "/books/journals", withdrawal).status, 201);
        QCOMPARE(p.call("PUT", "/partners/shares", {{"shares", {{ids[0], "40"}, {ids[1], "60"}}}}).status, 200);

        json list = p.list();
        const std::int64_t result = list.value("resultCents", std::int64_t{0});
        // profitYearCents carries the same figure as resultCents, but as a string.
        QCOMPARE(list.value("profitYearCents", ""), std::to_string(result));
        QVERIFY(list.value("sharesComplete", false));
        json first = list["partners"][0], second = list["partners"][1];
        // Integer division truncates the first partner's part; the second partner gets the
        // remainder, so the two always add up to the result.
        QCOMPARE(first.value("profitShareCents", std::int64_t{-1}), result * 4000 / 10000);
        QCOMPARE(second.value("profitShareCents", std::int64_t{-1}), result - result * 4000 / 10000);
        QCOMPARE(first.value("drawingsCents", -1), 250);
        QCOMPARE(second.value("drawingsCents", -1), 0);
        // What is left is the profit share less the drawings.
        QCOMPARE(first.value("leftCents", std::int64_t{0}), result * 4000 / 10000 - 250);

        // 40 % and 50 %: not complete, nothing shared out, the drawings still shown.
        QCOMPARE(p.call("PUT", "/partners/" + ids[1], {{"fullName", "Pieter Jansen"}, {"iban", ""}, {"sharePercent", "50"}}).status,
                 200);
        list = p.list();
        QVERIFY(!list.value("sharesComplete", true));
        for (const json& partner : list["partners"]) {
            // While sharesComplete is false these fields are absent, not zero.
            QVERIFY(!partner.contains("profitShareCents"));
            QVERIFY(!partner.contains("leftCents"));
        }
        QCOMPARE(list["partners"][0].value("drawingsCents", -1), 250);
    }

    // Every change is the owner's: any other role is refused and nothing changes; those who see
    // the figures read the list. A business that is no partnership takes no partners.
    void onlyTheOwnerChanges_data() {
        // Role is the membership given to a second account; readStatus is what that account gets
        // when it reads the list.
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("readStatus");
        QTest::newRow("manager") << "MANAGER" << 200;
        QTest::newRow("bookkeeper") << "ACCOUNTANT" << 200;
        QTest::newRow("reviewer") << "REVIEWER" << 200;
        // Data entry may not even read the partners.
        QTest::newRow("data entry") << "DATA_ENTRY" << 403;
    }
    void onlyTheOwnerChanges() {
        QFETCH(QString, role);
        QFETCH(int, readStatus);
        Partnership p;
        const auto ids = p.ids();
        // Gives the second account a membership in this partnership with the row's role.
        p.exec("INSERT INTO memberships(user_id, org_id, role) SELECT id, " + std::to_string(p.org) + ", '" +
               role.toStdString() + "' FROM users WHERE email = 'leeg@quorvel.test'");
        const std::string other = p.f.signIn("leeg@quorvel.test");
        QVERIFY(!other.empty());
        QCOMPARE(p.call("GET", "/partners", nullptr, other).status, readStatus);
        const json fields = {{"fullName", "Eva"}, {"iban", ""}, {"sharePercent", "0"}};
        // Each of the three changing routes (add, change one, set the split) is tried with the
        // other account's token.
        for (const auto& [method, path, body] :
             {std::tuple{"POST", std::string("/partners"), fields}, std::tuple{"PUT", "/partners/" + ids[0], fields},
              std::tuple{"PUT", std::string("/partners/shares"), json{{"shares", {{ids[0], "50"}, {ids[1], "50"}}}}}}) {
            const Reply reply = p.call(method, path, body, other);
            // The failure message names the method and path that did not answer 403.
            QVERIFY2(reply.status == 403, (std::string(method) + " " + path + ": " + reply.raw).c_str());
            QCOMPARE(reply.message(), std::string("OWNER_ONLY"));
        }
        // Both shares and the number of partners are checked, so no refused change left a trace.
        QCOMPARE(p.shares(), (std::vector<std::int64_t>{3333, 6667}));
        QCOMPARE(p.ids().size(), std::size_t(2));
    }

    void noPartnersOutsideAPartnership() {
        ServiceFixture f;
        const std::string token = f.signIn("demo@quorvel.test");
        std::string base;
        for (const json& o : f.call("GET", "/organizations", nullptr, token).body)
            if (o.value("legal_form", o.value("legalForm", "")) != "VOF") base = "/organizations/" + std::to_string(o.value("id", std::int64_t{0}));
        // Empty when the account has only partnerships, and then nothing is tested.
        QVERIFY(!base.empty());
        const Reply reply = f.call("POST", base + "/partners", {{"fullName", "Eva"}, {"iban", ""}, {"sharePercent", "0"}}, token);
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.message(), std::string("NOT_A_PARTNERSHIP"));
    }
};

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TstPartners)
#include "tst_partners.moc"
