// The bank in the real window against the stand-in service: connecting the bank through the
// provider's consent page, fetching, booking the certain lines from the bank book, one line through
// the booking sheet, and the ways a connection can fail without trapping the owner.
#include "bank/bank_connections.h"
#include "bank/bank_review.h"
#include "books/bank_book.h"
#include "core/json.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "screen_session.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QJsonArray>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A desktop on which no browser opens.
class NoBrowser : public UrlLauncher {
public:
    bool open(const QUrl& url, const QStringList&) override {
        asked << url;
        return false;
    }
    QList<QUrl> asked;
};

class SharedTexts : public Share {
public:
    QCoro::Task<bool> shareFile(QString, QByteArray, QString) override { co_return true; }
    void shareText(const QString& text) override { texts << text; }
    QStringList texts;
};

}  // namespace

class TestBank : public QObject, ScreenSession {
    Q_OBJECT

    RecordingUrls* urls = nullptr;
    SharedTexts* share = nullptr;
    QJsonObject org;
    QByteArray bearer;

    QString base() const { return "/organizations/" + js::text(org, "id"); }
    QJsonArray held(const QString& path) const { return service->call("GET", base() + path, {}, bearer).json.toArray(); }
    QSet<QString> openIds(bool sureOnly = false) const {
        QSet<QString> ids;
        for (const QJsonValue& v : held("/bank/transactions?status=OPEN")) {
            const QJsonObject t = v.toObject();
            const bool sure = !js::flag(t, "bookingBlocked") &&
                              js::str(js::object(t, "suggestion"), "confidence") == QLatin1String("high");
            if (!sureOnly || sure) ids << js::text(t, "id");
        }
        return ids;
    }
    // Connects the business's bank behind the screens: started, approved at the consent page, fetched.
    void connectedAndFetched() {
        const QJsonObject started =
            service->call("POST", base() + "/connections/bank", {{"institution", "Polderbank"}}, bearer).json.toObject();
        const QUrl consent(js::str(started, "authUrl"));
        QCOMPARE(service->call("POST", consent.path().mid(QStringLiteral("/pilot-api").size()) + "/approve").status, 200);
        QCOMPARE(service->call("POST", base() + "/connections/" + js::text(started, "id") + "/sync", {}, bearer).status, 200);
    }
    // The text of the visible label of that name (a card being replaced stays a moment, hidden).
    static QString visible(QWidget* page, const char* name) {
        for (auto* label : page->findChildren<QLabel*>(name))
            if (label->isVisible()) return label->text();
        return {};
    }
    static QPushButton* visibleButton(QWidget* page, const char* name) {
        for (auto* button : page->findChildren<QPushButton*>(name))
            if (button->isVisible()) return button;
        return nullptr;
    }
    QString errorShown(QWidget* page) const { return shown(page->findChild<MessageLine*>("errorLine")); }
    // The row of the review list whose name holds `part`.
    QModelIndex rowOf(BankReviewPage* page, const QString& part, bool outgoing = true) const {
        auto* model = page->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex index = model->index(i, 0);
            const QJsonObject t = model->line(i);
            if (js::str(t, "description").contains(part) && (js::integer(t, "amount_cents") < 0) == outgoing) return index;
        }
        return {};
    }
    BankReviewPage* reviewPage() {
        auto* page = new BankReviewPage(Business(*api, org));
        stack = showOnStack(window, new QWidget, 1000, 900);
        stack->push(page);
        if (!QTest::qWaitFor([&] { return page->model()->total() > 0; })) qWarning("the open lines did not load");
        return page;
    }
    void clickRow(BankReviewPage* page, const QModelIndex& index) {
        auto* list = page->findChild<QListView*>("openLines");
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    BookSheet* sheet() const { return window->findChild<BookSheet*>("bookSheet"); }

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void init() {
        startSession(false);
        service->pinClock("2026-05-10T10:00:00Z");
        urls = install(platform().urls_, new RecordingUrls);
        share = install(platform().share_, new SharedTexts);
        bearer = service->signIn("demo@quorvel.test");
        api->token = QString::fromUtf8(bearer);
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
    }
    void cleanup() {
        endSession();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // The whole way in the window: the shell's bank section, the bank chosen, consent given in the
    // browser, back and refreshed, fetched; then the bank book's "Book open lines" books exactly the
    // certain lines.
    void connectFetchAndBookTheCertainOnes() {
        auto* home = new Home(*api, org, false);
        stack = showOnStack(window, home, 1320, 900);
        QTRY_VERIFY(home->shell());
        QPushButton* entry = nullptr;
        QTRY_VERIFY((entry = home->shell()->findChild<QPushButton*>("section:bank")) && entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        BankConnections* page = nullptr;
        QTRY_VERIFY((page = home->shell()->keyFor("bank")->findChild<BankConnections*>()) && page->isVisible());
        auto* picker = page->findChild<QComboBox*>("bankPicker");
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->currentText(), QString("Polderbank"));
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);
        QCOMPARE(page->chosenBank(), QString("Zuiderzee Bank"));
        QTest::mouseClick(page->findChild<QPushButton*>("continueToBank"), Qt::LeftButton);
        QTRY_COMPARE(urls->opened.size(), 1);
        const QUrl consent = urls->opened.first();
        // The sandbox's page at the service's own address (http and a port, as a local service runs).
        QCOMPARE(consent.adjusted(QUrl::RemovePath).toString(), settings().webOrigin);
        QVERIFY(consent.path().startsWith("/pilot-api/bank-consent/"));
        // Awaiting consent: no picker, the hint to come back, and the connection can be stopped.
        QTRY_VERIFY(page->findChild<QLabel*>("pendingHint")->isVisible());
        QVERIFY(!picker->isVisible());
        QTRY_COMPARE(visible(page, "connectionStatus"), QString("Awaiting consent"));
        QTRY_VERIFY(visibleButton(page, "disconnect"));

        // In the browser: the provider's page, and consent given.
        const QString consentPath = consent.path().mid(QStringLiteral("/pilot-api").size());
        QVERIFY(service->call("GET", consentPath).status == 200);
        QCOMPARE(service->call("POST", consentPath + "/approve").status, 200);
        QTest::mouseClick(page->findChild<QPushButton*>("refreshConnections"), Qt::LeftButton);
        QTRY_COMPARE(visible(page, "connectionStatus"), QString("Connected"));
        QCOMPARE(visible(page, "connectionBank"), QString("Zuiderzee Bank"));
        QCOMPARE(visible(page, "lastSync"), QString("Last sync: —"));
        QVERIFY(!page->findChild<QLabel*>("pendingHint")->isVisible());
        QPushButton* fetch = nullptr;
        QTRY_VERIFY((fetch = visibleButton(page, "fetchTransactions")) && fetch->isEnabled());
        QTest::mouseClick(fetch, Qt::LeftButton);
        QTRY_VERIFY(visible(page, "lastSync").startsWith("Last sync: 2026-05-10"));
        const QSet<QString> open = openIds(), sure = openIds(true);
        QVERIFY(open.size() > 10);
        QVERIFY(sure.size() >= 3);
        QVERIFY(sure.size() < open.size());

        // The bank book offers the review page over itself.
        QTest::mouseClick(home->shell()->findChild<QPushButton*>("section:bankbook"), Qt::LeftButton);
        PageStack* books = home->shell()->keyFor("bankbook");
        QPushButton* review = nullptr;
        QTRY_VERIFY((review = books->findChild<QPushButton*>("bankReview")) && review->isVisible());
        QTest::mouseClick(review, Qt::LeftButton);
        BankReviewPage* lines = nullptr;
        QTRY_VERIFY((lines = qobject_cast<BankReviewPage*>(books->top())) && lines->isVisible());
        QTRY_COMPARE(lines->model()->total(), static_cast<int>(open.size()));
        QTRY_COMPARE(shown(lines->findChild<QLabel*>("sureCount")), QString("%1 suggestions are certain").arg(sure.size()));
        auto* bookAll = lines->findChild<QPushButton*>("bookAllSure");
        QTest::mouseClick(bookAll, Qt::LeftButton);
        QTest::mouseClick(bookAll, Qt::LeftButton);  // a second click while it runs books nothing twice
        QTRY_COMPARE(shown(lines->findChild<QLabel*>("bulkResult")), QString("%1 booked.").arg(sure.size()));
        QVERIFY(shown(lines->findChild<QLabel*>("bulkErrors")).isEmpty());
        QCOMPARE(openIds(), open - sure);
        QCOMPARE(lines->model()->total(), static_cast<int>((open - sure).size()));
        QVERIFY(!lines->findChild<QWidget*>("sureCard")->isVisible());
    }

    // One line through the sheet: a card payment as a car cost; the row goes at once and the
    // service holds the booking with the receipt's VAT in the return.
    void bookOneLineInTheSheet() {
        connectedAndFetched();
        auto* page = reviewPage();
        const QModelIndex card = rowOf(page, "Tankstation");
        QVERIFY(card.isValid());
        const QJsonObject line = page->model()->line(card.row());
        QVERIFY(card.data(BankLinesModel::DetailRole).toString().endsWith("Cost without invoice · Car costs"));
        const int before = page->model()->total();
        const QString day = js::str(line, "booking_date").left(10);
        const qint64 vatBefore = js::integer(js::object(service->call("GET", base() + "/vat/" + day, {}, bearer).json.toObject(), "cents"), "5b");

        clickRow(page, card);
        BookSheet* open = nullptr;
        QTRY_VERIFY((open = sheet()) && open->isVisible());
        QCOMPARE(open->findChild<QComboBox*>("category")->currentText(), QString("Cost without invoice"));
        QCOMPARE(open->findChild<QComboBox*>("costType")->currentText(), QString("Car costs"));
        QVERIFY(!open->findChild<QComboBox*>("invoice")->isVisible());
        QTest::mouseClick(open->findChild<QPushButton*>("bookLine"), Qt::LeftButton);
        QTRY_VERIFY(!sheet());
        QTRY_COMPARE(page->model()->total(), before - 1);
        QVERIFY(!rowOf(page, js::str(line, "description")).isValid());

        const qint64 gross = -js::integer(line, "amount_cents");
        const qint64 vat = (gross * 21 * 2 + 121) / 242;
        const qint64 vatAfter = js::integer(js::object(service->call("GET", base() + "/vat/" + day, {}, bearer).json.toObject(), "cents"), "5b");
        QCOMPARE(vatAfter, vatBefore + vat);
        QVERIFY(!openIds().contains(js::text(line, "id")));
        // The payment now misses its receipt, and the list of those can be shared.
        QPushButton* toggle = nullptr;
        QTRY_VERIFY((toggle = page->findChild<QPushButton*>("missingToggle")) && toggle->isVisible());
        QCOMPARE(toggle->text(), QString("Ask for invoices (1)"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>("shareMissing"), Qt::LeftButton);
        QCOMPARE(share->texts.size(), 1);
        QVERIFY(share->texts.first().startsWith("Missing invoices or receipts:\n- Tankstation De Waaier: 1× "));
    }

    // A line without a suggestion opens with nothing chosen and cannot be booked until it is; a
    // refusal of the service keeps the sheet open with its text.
    void sheetWithoutSuggestionAndARefusal() {
        connectedAndFetched();
        auto* page = reviewPage();
        const QModelIndex own = rowOf(page, "Privéopname");
        QVERIFY(own.isValid());
        QVERIFY(own.data(BankLinesModel::DetailRole).toString().endsWith("Choose what this is"));
        clickRow(page, own);
        BookSheet* open = nullptr;
        QTRY_VERIFY((open = sheet()) && open->isVisible());
        auto* book = open->findChild<QPushButton*>("bookLine");
        auto* category = open->findChild<QComboBox*>("category");
        QCOMPARE(category->currentIndex(), -1);
        QVERIFY(!book->isEnabled());
        category->setFocus();
        QTest::keyClick(category, Qt::Key_Down);  // the first money-out category: a supplier invoice
        QCOMPARE(open->category(), QString("SUPPLIER_INVOICE"));
        QVERIFY(open->findChild<QComboBox*>("invoice")->isVisible());
        QVERIFY(!book->isEnabled());
        QTest::keyClick(category, Qt::Key_Down);  // a cost without invoice
        QCOMPARE(open->category(), QString("EXPENSE"));
        QVERIFY(book->isEnabled());
        service->fault(base() + "/bank/transactions/" + js::text(page->model()->line(own.row()), "id") + "/book", 409,
                       QJsonObject{{"message", "PERIOD_FILED"}});
        QTest::mouseClick(book, Qt::LeftButton);
        auto* error = open->findChild<QLabel*>("sheetError");
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QString("This day falls in a VAT period that is already filed; nothing can be booked in it."));
        QVERIFY(sheet());
        QCOMPARE(open->category(), QString("EXPENSE"));
        QVERIFY(openIds().contains(js::text(page->model()->line(own.row()), "id")));
        // Blocked lines (possible duplicates) do not open.
        open->close();
        QTRY_VERIFY(!sheet());
        for (int i = 0; i < page->model()->rowCount(); ++i)
            if (page->model()->index(i, 0).data(BankLinesModel::BlockedRole).toBool()) {
                clickRow(page, page->model()->index(i, 0));
                QTest::qWait(50);
                QVERIFY(!sheet());
            }
    }

    // A consent address that breaks the rule opens nothing; a browser that does not open leaves a
    // pending connection, which the owner can stop; after that the bank can be chosen again.
    void failedConnectionsDoNotTrap() {
        auto* page = new BankConnections(Business(*api, org));
        stack = showOnStack(window, new QWidget, 900, 900);
        stack->push(page);
        QTRY_VERIFY(page->findChild<QComboBox*>("bankPicker")->isVisible());
        service->fault(base() + "/connections/bank", 201,
                       QJsonObject{{"status", "PENDING"}, {"authUrl", "https://" + settings().bankSandboxAuthHost + ":8443/x"}}, 1,
                       "POST");
        QTest::mouseClick(page->findChild<QPushButton*>("continueToBank"), Qt::LeftButton);
        QTRY_COMPARE(errorShown(page), QString("Exception: Invalid bank link"));
        QVERIFY(urls->asked.isEmpty());

        auto* noBrowser = install(platform().urls_, new NoBrowser);
        urls = nullptr;
        QTest::mouseClick(page->findChild<QPushButton*>("continueToBank"), Qt::LeftButton);
        QTRY_COMPARE(errorShown(page), QString("Exception: Could not open the bank page"));
        QCOMPARE(noBrowser->asked.size(), 1);
        QTRY_COMPARE(visible(page, "connectionStatus"), QString("Awaiting consent"));
        QVERIFY(!page->findChild<QComboBox*>("bankPicker")->isVisible());

        QPushButton* stop = nullptr;
        QTRY_VERIFY((stop = visibleButton(page, "disconnect")) && stop->isEnabled());
        QTest::mouseClick(stop, Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        QTest::mouseClick(dialogButton(dialog, "Disconnect"), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QComboBox*>("bankPicker")->isVisible());
        QCOMPARE(service->call("GET", base() + "/connections", {}, bearer).json.toObject().value("connections").toArray().size(), 0);
    }
};

QTEST_MAIN(TestBank)
#include "test_bank.moc"
