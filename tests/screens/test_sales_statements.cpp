// Sales statements against the stand-in service: statements are made as the owner makes them, by
// uploading a printed till report or payout statement. The all-food box gates booking, a proposed
// statement with a failed check cannot be booked, a correction sends null for a cleared figure and
// makes a statement bookable, a failed booking keeps the statement, and a reload keeps each card.
#include "core/json.h"
#include "documents/sales_statements.h"
#include "printed_documents.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QStringList kFebruary{"Periode van: 01-02-2026", "Periode tot en met: 28-02-2026"};

// A payout without VAT rates whose figures add up.
QStringList payoutThatAddsUp() {
    return QStringList{"Soort: Uitbetaling", "Platform: Bestelplatform Snelbezorgd"} + kFebruary +
           QStringList{"Omzet incl. btw: 1.840,00", "Commissie: 276,00", "Btw op commissie: 57,96", "Terugbetaald: 22,94",
                       "Btw op terugbetaald: 2,06", "Fooien: 35,50", "Uitbetaald: 1.516,54"};
}

}  // namespace

class TestSalesStatements : public QObject, ScreenSession {
    Q_OBJECT

    QString org;
    QByteArray bearer;

    // Uploads a printed statement; gives the statement the service made of it.
    QJsonObject upload(const QStringList& lines) {
        const QJsonObject document = await(api->upload(org, PickedFile{QStringLiteral("omzet.pdf"), pdfWith(lines)}));
        return js::object(document, QStringLiteral("salesStatement"));
    }
    QJsonObject serviceHolds(const QString& id) const {
        const QJsonArray list = service->call("GET", "/organizations/" + org + "/sales-statements", {}, bearer).json.toArray();
        for (const QJsonObject& statement : js::objects(list))
            if (js::text(statement, "id") == id) return statement;
        return {};
    }
    SalesStatementsPage* openPage(int expectedCards, const QString& role = "OWNER") {
        stack = showOnStack(window, new QWidget, 800, 900);
        auto* page = new SalesStatementsPage(Business(*api, QJsonObject{{"id", org}, {"role", role}}));
        stack->push(page);
        if (!QTest::qWaitFor([&] { return page->cards().size() == expectedCards && !page->busy(); }, 20000))
            qWarning("the statements did not load");
        return page;
    }
    static SalesStatementCard* cardOf(SalesStatementsPage* page, const QString& id) {
        for (auto* card : page->cards())
            if (card->id() == id) return card;
        return nullptr;
    }
    static bool visible(const QWidget* card, const char* name) {
        const auto* widget = card->findChild<QWidget*>(QLatin1String(name));
        return widget && widget->isVisibleTo(card);
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() {
        startSession(false);
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        org = js::text(service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject(), "id");
    }
    void cleanup() { endSession(); }

    void titleAndFigures_data() {
        QTest::addColumn<QJsonObject>("statement");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing named, no dates") << QJsonObject{{"id", "1"}, {"result", QJsonObject()}} << "Sales · ? – ?";
        QTest::newRow("brand before platform")
            << QJsonObject{{"platform", "Snelbezorgd"}, {"periodFrom", "2026-02-01"}, {"periodTo", "2026-02-28"},
                           {"result", QJsonObject{{"brand", "Bakkerij Zoet"}}}}
            << "Bakkerij Zoet · 2026-02-01 – 2026-02-28";
        QTest::newRow("platform, one date") << QJsonObject{{"platform", "Snelbezorgd"}, {"periodTo", "2026-02-28"}}
                                            << "Snelbezorgd · ? – 2026-02-28";
        QTest::newRow("an empty brand counts as none")
            << QJsonObject{{"platform", "Snelbezorgd"}, {"result", QJsonObject{{"brand", ""}}}} << "Snelbezorgd · ? – ?";
        QTest::newRow("mistyped members") << QJsonObject{{"periodFrom", 3}, {"result", "x"}} << "Sales · ? – ?";
    }
    void titleAndFigures() {
        QFETCH(QJsonObject, statement);
        QFETCH(QString, title);
        QCOMPARE(statementTitle(statement), title);
    }

    void money_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text with a point") << QJsonValue("1516.54") << "€ 1516,54";
        QTest::newRow("negative text") << QJsonValue("-0.05") << "€ -0,05";
        QTest::newRow("number") << QJsonValue(12.5) << "€ 12,5";
        QTest::newRow("whole number") << QJsonValue(7) << "€ 7";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "–";
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "–";
        QTest::newRow("not a number") << QJsonValue("twelve") << "–";
        QTest::newRow("a list") << QJsonValue(QJsonArray{1}) << "–";
        QTest::newRow("too large to be money") << QJsonValue(1e300) << "–";
    }
    void money() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, shown);
        QCOMPARE(statementMoney(value), shown);
    }

    // A statement that names no VAT rate books only once the owner says everything is food; the
    // service takes the booking only with that confirmation, so a posted statement proves it was sent.
    void assumedSplitGatesBooking() {
        // payoutThatAddsUp names no VAT rate, so the service flags the statement vatSplitAssumed;
        // that flag is what puts the food box on the card.
        const QJsonObject statement = upload(payoutThatAddsUp());
        QVERIFY(js::flag(statement, "vatSplitAssumed"));
        const QString id = js::text(statement, "id");
        auto* page = openPage(1);
        auto* card = cardOf(page, id);
        QVERIFY(card);
        auto* book = card->findChild<QPushButton*>("bookSales");
        auto* food = card->findChild<QCheckBox*>("confirmAll9");
        QVERIFY(visible(card, "bookSales") && visible(card, "confirmAll9"));
        QCOMPARE(book->text(), QString("Book sales"));
        // Booking stays disabled until the food box is ticked; ticking it is the only step between
        // these two checks.
        QVERIFY(!book->isEnabled());
        QTest::mouseClick(food, Qt::LeftButton);
        QVERIFY(book->isEnabled());
        QTest::mouseClick(book, Qt::LeftButton);
        // Polls the service's own copy for up to ten seconds; POSTED there shows that the click
        // went through with the confirmation.
        QTRY_COMPARE_WITH_TIMEOUT(js::str(serviceHolds(id), "state"), QString("POSTED"), 10000);
        // The page reloads and the same card now shows the booking.
        QTRY_VERIFY(!page->busy() && !card->busy());
        // The reload keeps the card object for this id rather than building a new one, so the
        // pointer taken before booking is still the card on the page.
        QCOMPARE(cardOf(page, id), card);
        QVERIFY(visible(card, "booked"));
        QCOMPARE(card->findChild<QLabel*>("booked")->text(), QString("Booked"));
        QVERIFY(!visible(card, "bookSales"));
        QVERIFY(card->errorShown().isEmpty());
    }

    // What a statement offers by its state and checks.
    void actionsFollowStateAndChecks_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("bookable");
        QTest::addColumn<bool>("correctable");
        QTest::addColumn<bool>("settable");  // may be set aside: it cannot be booked as it stands
        QTest::addColumn<QStringList>("checks");
        // The test books hold the till's takings of 10 January 2026.
        QTest::newRow("proposed but over booked daily sales")
            << QStringList{"Soort: Omzetrapport", "Periode van: 01-01-2026", "Periode tot en met: 31-01-2026",
                           "Omzet incl. btw: 230,00", "Waarvan 9%: 109,00", "Waarvan 21%: 121,00"}
            << false << false << true << QStringList{"Daily sales are already booked for this period"};
        // 50,00 at 9% plus 40,00 at 21% is 90,00, short of the 100,00 total, so the statement
        // needs review: it can be corrected or set aside but not booked.
        QTest::newRow("needs review") << QStringList{"Soort: Omzetrapport"} + kFebruary +
                                             QStringList{"Omzet incl. btw: 100,00", "Waarvan 9%: 50,00", "Waarvan 21%: 40,00"}
                                      << false << true << true << QStringList{"9% and 21% do not add up to the total"};
        // All 100,00 at 9% matches the total, and February holds no booked daily sales as January
        // does, so no check shows and only booking is offered.
        QTest::newRow("proposed, every check passed") << QStringList{"Soort: Omzetrapport"} + kFebruary +
                                                             QStringList{"Omzet incl. btw: 100,00", "Waarvan 9%: 100,00"}
                                                      << true << false << false << QStringList{};
    }
    void actionsFollowStateAndChecks() {
        QFETCH(QStringList, lines);
        QFETCH(bool, bookable);
        QFETCH(bool, correctable);
        QFETCH(bool, settable);
        QFETCH(QStringList, checks);
        // Each row uploads its own statement into a fresh session, so the page should show exactly
        // this one card.
        const QString id = js::text(upload(lines), "id");
        auto* page = openPage(1);
        auto* card = cardOf(page, id);
        QVERIFY(card);
        QCOMPARE(visible(card, "bookSales"), bookable);
        QCOMPARE(visible(card, "correctAmounts"), correctable);
        QCOMPARE(visible(card, "setAside"), settable);
        QCOMPARE(visibleTexts(card, "check"), checks);
        // A report names its rates, so the food box never shows.
        QVERIFY(!visible(card, "confirmAll9"));
        // Only the owner may set a statement aside; a manager is not offered it.
        window.reset();
        // window.reset() has destroyed the owner's page, so openPage builds a new page for the
        // same statement with the manager role.
        auto* managers = openPage(1, "MANAGER");
        auto* managersCard = cardOf(managers, id);
        QVERIFY(managersCard);
        QCOMPARE(visible(managersCard, "correctAmounts"), correctable);
        QVERIFY(!visible(managersCard, "setAside"));
    }

    // A cleared figure goes as null; once the figures add up the statement can be booked.
    void correctionMakesAStatementBookable() {
        // 100,00 minus 10,00 commission and 2,10 VAT, plus 5,00 tips, is 92,90, not the 80,00 paid
        // out, so the service puts the statement in NEEDS_REVIEW.
        const QJsonObject statement =
            upload(QStringList{"Soort: Uitbetaling"} + kFebruary +
                   QStringList{"Omzet incl. btw: 100,00", "Commissie: 10,00", "Btw op commissie: 2,10", "Fooien: 5,00",
                               "Uitbetaald: 80,00"});
        const QString id = js::text(statement, "id");
        QCOMPARE(js::str(statement, "state"), QString("NEEDS_REVIEW"));
        auto* page = openPage(1);
        auto* card = cardOf(page, id);
        QVERIFY(visibleTexts(card, "check").contains("Payout does not match sales minus fees"));
        QTest::mouseClick(card->findChild<QPushButton*>("correctAmounts"), Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        // The dialog opens after the click returns, so the test polls; the assignment inside the
        // condition keeps the dialog it found.
        QTRY_VERIFY((dialog = openDialog()));
        auto* tips = dialog->findChild<QLineEdit*>("tips");
        auto* paid = dialog->findChild<QLineEdit*>("payout");
        QVERIFY(tips && paid);
        // One input per figure of a payout, prefilled with a decimal comma.
        QCOMPARE(dialog->findChildren<QLineEdit*>().size(), 10);
        QCOMPARE(tips->text(), QString("5,00"));
        QCOMPARE(dialog->findChild<QLineEdit*>("fees")->text(), QString("10,00"));
        // The emptied tips input goes as null, so the stored result loses tips; without tips,
        // 100,00 minus 10,00 and 2,10 is exactly 87,90.
        tips->clear();
        // Surrounding spaces and the decimal comma are part of the case; the service then holds
        // the payout as "87.90".
        paid->setText(" 87,90 ");
        dialogButton(dialog, "Check")->click();
        // The card's state follows the service's answer to the correction, so waiting on it also
        // waits for the request to finish.
        QTRY_COMPARE_WITH_TIMEOUT(card->state(), QString("PROPOSED"), 10000);
        const QJsonObject held = serviceHolds(id);
        QCOMPARE(js::str(held, "state"), QString("PROPOSED"));
        QVERIFY(!js::object(held, "result").contains("tips"));
        QCOMPARE(js::str(js::object(held, "result"), "payout"), QString("87.90"));
        // The card shows the new figures and offers the booking.
        QVERIFY(visibleTexts(card, "check").isEmpty());
        QVERIFY(visible(card, "bookSales"));
        QVERIFY(!visible(card, "correctAmounts"));
        QVERIFY(visibleTexts(card, "figure").contains("€ 87,90"));
    }

    // Editing a figure and then cancelling must leave the service's 40,00 and the card's
    // NEEDS_REVIEW state as they were.
    void cancelledCorrectionSendsNothing() {
        const QString id = js::text(upload(QStringList{"Soort: Omzetrapport"} + kFebruary +
                                           QStringList{"Omzet incl. btw: 100,00", "Waarvan 9%: 50,00", "Waarvan 21%: 40,00"}),
                                    "id");
        auto* page = openPage(1);
        auto* card = cardOf(page, id);
        QTest::mouseClick(card->findChild<QPushButton*>("correctAmounts"), Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QCOMPARE(dialog->findChildren<QLineEdit*>().size(), 3);
        dialog->findChild<QLineEdit*>("gross21")->setText("50,00");
        dialogButton(dialog, "Cancel")->click();
        QTRY_VERIFY(!openDialog());
        // A short wait gives any request the cancel might have sent time to reach the service
        // before its copy is read.
        QTest::qWait(100);
        QCOMPARE(js::str(js::object(serviceHolds(id), "result"), "gross21"), QString("40.00"));
        QCOMPARE(card->state(), QString("NEEDS_REVIEW"));
    }

    // The service refuses the booking: the error shows on the card and the statement stays.
    void failedBookingKeepsTheStatement() {
        const QString id = js::text(upload(QStringList{"Soort: Omzetrapport"} + kFebruary +
                                           QStringList{"Omzet incl. btw: 100,00", "Waarvan 9%: 100,00"}),
                                    "id");
        auto* page = openPage(1);
        auto* card = cardOf(page, id);
        // Only the book request for this statement fails with 500; the list still loads, so the
        // card and its statement remain.
        service->fault("/organizations/" + org + "/sales-statements/" + id + "/book", 500);
        QTest::mouseClick(card->findChild<QPushButton*>("bookSales"), Qt::LeftButton);
        QTRY_VERIFY(!card->errorShown().isEmpty());
        // The card shows the failure text as it comes, starting with "Exception: ".
        QVERIFY(card->errorShown().startsWith("Exception: "));
        QCOMPARE(card->state(), QString("PROPOSED"));
        QVERIFY(visible(card, "bookSales"));
        QVERIFY(!visible(card, "booked"));
        QCOMPARE(js::str(serviceHolds(id), "state"), QString("PROPOSED"));
    }

    // Booking one statement reloads the list; the other card is the same one, with its box still ticked.
    void reloadKeepsEachCard() {
        // The first statement needs the food box before it can be booked; the second, a March
        // report all at 9%, can be booked at once.
        const QString first = js::text(upload(payoutThatAddsUp()), "id");
        const QString second = js::text(upload(QStringList{"Soort: Omzetrapport", "Periode van: 01-03-2026",
                                                           "Periode tot en met: 31-03-2026", "Omzet incl. btw: 100,00",
                                                           "Waarvan 9%: 100,00"}),
                                        "id");
        auto* page = openPage(2);
        // QPointer turns null if the card is destroyed, so a rebuilt list shows up as a null
        // pointer rather than a dangling one.
        QPointer<SalesStatementCard> kept = cardOf(page, first);
        // The ticked box lives only in the widget, so it survives the reload only if this same
        // card is kept.
        QTest::mouseClick(kept->findChild<QCheckBox*>("confirmAll9"), Qt::LeftButton);
        auto* other = cardOf(page, second);
        QTest::mouseClick(other->findChild<QPushButton*>("bookSales"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(js::str(serviceHolds(second), "state"), QString("POSTED"), 10000);
        QTRY_VERIFY(!page->busy() && !other->busy());
        // An extra wait lets any late reload finish before the card is compared.
        QTest::qWait(200);
        QVERIFY(kept);
        QCOMPARE(cardOf(page, first), kept.data());
        QVERIFY(kept->findChild<QCheckBox*>("confirmAll9")->isChecked());
        QVERIFY(kept->findChild<QPushButton*>("bookSales")->isEnabled());
        QCOMPARE(page->cards().size(), 2);
    }

    // The page closed while the booking is held by the service: the answer lands on nothing.
    void pageGoneWhileBookingIsHeld() {
        const QString id = js::text(upload(QStringList{"Soort: Omzetrapport"} + kFebruary +
                                           QStringList{"Omzet incl. btw: 100,00", "Waarvan 9%: 100,00"}),
                                    "id");
        auto* page = openPage(1);
        QPointer<SalesStatementCard> card = cardOf(page, id);
        // The service holds the booking answer back for 700 ms, so the page can be closed while
        // the request is still open.
        service->delay("/organizations/" + org + "/sales-statements/" + id + "/book", 700);
        QTest::mouseClick(card->findChild<QPushButton*>("bookSales"), Qt::LeftButton);
        QTest::qWait(150);
        // After 150 ms the card is still waiting on the held answer.
        QVERIFY(card && card->busy());
        // Destroying the window deletes the page and its cards; the QPointer going null proves the
        // card is gone.
        window.reset();
        QVERIFY(!card);
        // The held answer comes back during this wait, and processing events delivers it with no
        // card left to receive it.
        QTest::qWait(1000);
        QCoreApplication::processEvents();
        // The service completes the booking even though nothing is left to show it.
        QCOMPARE(js::str(serviceHolds(id), "state"), QString("POSTED"));
    }

    void emptyListSaysSo() {
        // No upload happens here, so the page should settle with zero cards.
        auto* page = openPage(0);
        QTRY_VERIFY(page->findChild<QLabel*>("empty")->isVisible());
        QCOMPARE(page->findChild<QLabel*>("empty")->text(), QString("No sales statements yet."));
    }

    void failedLoadShowsTheError() {
        // The list request fails with 500, so the page ends with no cards; the empty label must
        // stay hidden so the failure does not read as an empty list.
        service->fault("/organizations/" + org + "/sales-statements", 500, QJsonObject(), 1, "GET");
        auto* page = openPage(0);
        QTRY_VERIFY(!page->errorShown().isEmpty());
        QVERIFY(!page->findChild<QLabel*>("empty")->isVisible());
    }
};

// QTEST_MAIN builds the application and runs each private slot in declaration order, with init
// before and cleanup after every one.
QTEST_MAIN(TestSalesStatements)
#include "test_sales_statements.moc"
