// The bank's rules without a screen: which consent address may be opened, what the booking sheet
// offers and when it may book, what a booking sends, which lines count as certain, and how the
// connections' answer is read.
#include "bank/bank_connections.h"
#include "bank/bank_rules.h"
#include "core/l10n.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace quorvel;

namespace {

// Text that is not a JSON object yields an empty object, since the null document's object() is
// empty.
QJsonObject parsed(const char* json) { return QJsonDocument::fromJson(json).object(); }

// The production consent host, the sandbox consent host, and the service's own origin with its
// path prefix, where the sandbox's consent page lives.
const bank::AuthHosts kHosts{QStringLiteral("auth.bank.example"), QStringLiteral("auth.sandbox.bank.example"),
                             QStringLiteral("http://127.0.0.1:47613/pilot-api")};

}  // namespace

class TestBankRules : public QObject {
    Q_OBJECT

private slots:
    // English is set so the labels compared below read the same on any machine.
    void initTestCase() { appLanguage().set(AppLanguage::en); }

    // Taken together, the rows show that only PENDING is accepted, over https with no port named
    // (not even 443), with no user part (not even an empty one), and on exactly the listed host,
    // not a suffix or subdomain of it; the sandbox host counts only in the sandbox.
    void consentAddress_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("sandbox");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("production host") << "PENDING" << "https://auth.bank.example/consent/abc" << false << true;
        QTest::newRow("production host in the sandbox") << "PENDING" << "https://auth.bank.example/c?x=1" << true << true;
        QTest::newRow("sandbox host in the sandbox") << "PENDING" << "https://auth.sandbox.bank.example/c/1" << true << true;
        QTest::newRow("sandbox host outside the sandbox") << "PENDING" << "https://auth.sandbox.bank.example/c/1" << false << false;
        QTest::newRow("plain http") << "PENDING" << "http://auth.bank.example/consent" << false << false;
        QTest::newRow("a port") << "PENDING" << "https://auth.bank.example:8443/consent" << false << false;
        QTest::newRow("the default port named") << "PENDING" << "https://auth.bank.example:443/consent" << false << false;
        QTest::newRow("user information") << "PENDING" << "https://user:pw@auth.bank.example/consent" << false << false;
        QTest::newRow("an empty user") << "PENDING" << "https://@auth.bank.example/consent" << false << false;
        QTest::newRow("another host") << "PENDING" << "https://evil.example/consent" << false << false;
        QTest::newRow("a host that ends like it") << "PENDING" << "https://xauth.bank.example/consent" << false << false;
        QTest::newRow("a subdomain of it") << "PENDING" << "https://a.auth.bank.example/consent" << false << false;
        QTest::newRow("the host as a user name") << "PENDING" << "https://auth.bank.example@evil.example/" << false << false;
        QTest::newRow("status not pending") << "LINKED" << "https://auth.bank.example/consent" << false << false;
        QTest::newRow("no address") << "PENDING" << "" << false << false;
        QTest::newRow("no scheme") << "PENDING" << "auth.bank.example/consent" << false << false;
        QTest::newRow("broken") << "PENDING" << "https://auth bank.example/" << false << false;
        // The sandbox's stand-in page at the service's own origin (a local service: http, a port).
        const QString own = "http://127.0.0.1:47613/pilot-api/bank-consent/abc";
        // The service's own page is accepted only in the sandbox, and only with the exact scheme,
        // host and port, under the bank-consent path with a token after it and no climbing out of
        // that path.
        QTest::newRow("the service's consent page in the sandbox") << "PENDING" << own << true << true;
        QTest::newRow("the service's consent page outside the sandbox") << "PENDING" << own << false << false;
        QTest::newRow("the service's page not awaiting consent") << "LINKED" << own << true << false;
        QTest::newRow("the service's host on another port")
            << "PENDING" << "http://127.0.0.1:47614/pilot-api/bank-consent/abc" << true << false;
        QTest::newRow("the service's host without its port")
            << "PENDING" << "http://127.0.0.1/pilot-api/bank-consent/abc" << true << false;
        QTest::newRow("the service's port over https")
            << "PENDING" << "https://127.0.0.1:47613/pilot-api/bank-consent/abc" << true << false;
        QTest::newRow("another name of the service's host")
            << "PENDING" << "http://localhost:47613/pilot-api/bank-consent/abc" << true << false;
        QTest::newRow("another page of the service")
            << "PENDING" << "http://127.0.0.1:47613/pilot-api/organizations" << true << false;
        QTest::newRow("the consent pages without a token")
            << "PENDING" << "http://127.0.0.1:47613/pilot-api/bank-consent/" << true << false;
        QTest::newRow("climbing out of the consent pages")
            << "PENDING" << "http://127.0.0.1:47613/pilot-api/bank-consent/../admin" << true << false;
        QTest::newRow("user information before the service's host")
            << "PENDING" << "http://x@127.0.0.1:47613/pilot-api/bank-consent/abc" << true << false;
    }
    // Runs each row above through acceptedAuthUrl with the same host set.
    void consentAddress() {
        QFETCH(QString, status);
        QFETCH(QString, url);
        QFETCH(bool, sandbox);
        QFETCH(bool, accepted);
        QCOMPARE(bank::acceptedAuthUrl(status, url, sandbox, kHosts), accepted);
    }

    // categoriesFor takes whether the line is money out and the suggested category; for money in,
    // the suggestion is appended after the six money-in categories, giving 7.
    void sheetOffersAndBooks() {
        // Money in suggested as a customer invoice: the six money-in categories, then that one.
        const QStringList in = bank::categoriesFor(false, "CUSTOMER_INVOICE");
        QCOMPARE(in.size(), 7);
        QCOMPARE(in.last(), QString("CUSTOMER_INVOICE"));
        QVERIFY(!in.contains("SUPPLIER_INVOICE"));
        // Money out gives nine whether EXPENSE is suggested or nothing is, so an EXPENSE
        // suggestion adds no extra entry.
        QCOMPARE(bank::categoriesFor(true, "EXPENSE").size(), 9);
        QCOMPARE(bank::categoriesFor(true, QString()).size(), 9);

        // A category is always needed; both invoice categories also need an id, while EXPENSE
        // books with none.
        QVERIFY(!bank::readyToBook(QString(), "7"));
        QVERIFY(!bank::readyToBook("SUPPLIER_INVOICE", QString()));
        QVERIFY(!bank::readyToBook("CUSTOMER_INVOICE", QString()));
        QVERIFY(bank::readyToBook("CUSTOMER_INVOICE", "7"));
        QVERIFY(bank::readyToBook("EXPENSE", QString()));

        // Only the fields the category uses go along; "Not known" sends no id.
        QCOMPARE(bank::bookingBody(bank::sheetChoice("PARTNER_DRAWING", "9", "6100", QString(), "4")),
                 parsed(R"({"category":"PARTNER_DRAWING"})"));
        // Each category takes a single positional value: EXPENSE takes the third (expense code),
        // SUPPLIER_INVOICE the second (invoiceId), WAGES the fifth (employeeId); PARTNER_DRAWING
        // with an empty fourth sends only its category.
        QCOMPARE(bank::bookingBody(bank::sheetChoice("EXPENSE", "9", "6600", "3", "4")),
                 parsed(R"({"category":"EXPENSE","expenseCode":"6600"})"));
        QCOMPARE(bank::bookingBody(bank::sheetChoice("SUPPLIER_INVOICE", "9", "6100", "3", "4")),
                 parsed(R"({"category":"SUPPLIER_INVOICE","invoiceId":"9"})"));
        QCOMPARE(bank::bookingBody(bank::sheetChoice("WAGES", "9", "6100", "3", "4")),
                 parsed(R"({"category":"WAGES","employeeId":"4"})"));
        // A suggestion as the choice: values that are none stay out.
        QCOMPARE(bank::bookingBody(parsed(R"({"category":"VAT_PAYMENT","confidence":"high","invoiceId":null,"partnerId":""})")),
                 parsed(R"({"category":"VAT_PAYMENT"})"));

        // An unknown expense code falls back to the bank and payment costs label, while an unknown
        // category is shown as its raw code.
        QCOMPARE(bank::expenseLabel("6600"), QString("Car costs"));
        QCOMPARE(bank::expenseLabel("9999"), QString("Bank and payment costs"));
        QCOMPARE(bank::categoryLabel("SOMETHING_NEW"), QString("SOMETHING_NEW"));
    }

    // sureLines keeps lines with a high-confidence suggestion that are not blocked: 2 is blocked,
    // 3 is only medium, and 4 has no suggestion; 5 stays because only a JSON true blocks, not the
    // string "true".
    void certainLines() {
        const QList<QJsonObject> open{
            parsed(R"({"id":"1","suggestion":{"category":"VAT_PAYMENT","confidence":"high"}})"),
            parsed(R"({"id":"2","bookingBlocked":true,"suggestion":{"category":"VAT_PAYMENT","confidence":"high"}})"),
            parsed(R"({"id":"3","suggestion":{"category":"EXPENSE","confidence":"medium"}})"),
            parsed(R"({"id":"4"})"),
            parsed(R"({"id":"5","bookingBlocked":"true","suggestion":{"category":"WAGES","confidence":"high"}})"),
        };
        QStringList ids;
        for (const QJsonObject& t : bank::sureLines(open)) ids << t.value("id").toString();
        QCOMPARE(ids, (QStringList{"1", "5"}));
        // Zero is not money out, and neither is an amount that is not a number; a numeric string
        // such as "-5" is read as a number.
        QVERIFY(!bank::outgoing(parsed(R"({"amount_cents":0})")));
        QVERIFY(!bank::outgoing(parsed(R"({"amount_cents":"x"})")));
        QVERIFY(bank::outgoing(parsed(R"({"amount_cents":"-5"})")));
    }

    // The SANDBOX environment sets sandbox; the bank list comes from the names passed in, not from
    // the answer; of the connections, the plain number 7 and the CARD entry are dropped, leaving
    // ids 1 and 3.
    void connectionsAnswer() {
        const QJsonObject answer = parsed(R"({"available":{"bank":{"providers":["OTHER","ENABLE_BANKING"],"environment":"SANDBOX"}},
            "connections":[{"id":1,"kind":"BANK","status":"LINKED"},{"id":2,"kind":"CARD"},7,{"id":3,"kind":"BANK"}]})");
        const bank::ConnectionsView view = bank::connectionsView(answer, {"A", "B"});
        QVERIFY(view.available);
        QVERIFY(view.sandbox);
        QCOMPARE(view.banks, (QStringList{"A", "B"}));
        QCOMPARE(view.connections.size(), 2);
        QCOMPARE(view.connections.at(1).value("id").toInt(), 3);
        // An empty bank entry makes the bank unavailable, and then no banks are offered, even
        // though a name is passed in.
        const bank::ConnectionsView none = bank::connectionsView(parsed(R"({"available":{"bank":{}}})"), {"A"});
        QVERIFY(!none.available);
        QVERIFY(none.banks.isEmpty());

        // The chosen bank is kept while it is still offered; otherwise the first offered bank is
        // taken, and an empty list gives an empty choice.
        QCOMPARE(bank::keptBank("B", {"A", "B"}), QString("B"));
        QCOMPARE(bank::keptBank("C", {"A", "B"}), QString("A"));
        QCOMPARE(bank::keptBank(QString(), {}), QString());
        // A status without a label is shown as its raw code.
        QCOMPARE(bank::statusLabel("PENDING"), QString("Awaiting consent"));
        QCOMPARE(bank::statusLabel("WHATEVER"), QString("WHATEVER"));
    }
};

QTEST_MAIN(TestBankRules)
#include "test_bank_rules.moc"
