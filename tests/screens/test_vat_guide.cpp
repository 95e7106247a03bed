// The VAT filing guide, the official sources' cards, sheet and button, and the monthly profit chart,
// against the stand-in service where they load or open its pages.
#include "books/official_sources.h"
#include "books/profit_chart.h"
#include "books/vat_guide.h"
#include "screen_session.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Builds one quarter's VAT record as the guide takes it: fixed bounds, label and status, a
// deadline unless withDeadline is false, and a "boxes" key only when boxes has entries, so
// record({}) gives a record with no boxes key at all.
QJsonObject record(const QJsonObject& boxes, bool withDeadline = true) {
    QJsonObject r{{"start", "2026-01-01"}, {"end", "2026-03-31"}, {"label", "Q1 2026"}, {"status", "OPEN"}};
    if (withDeadline) r.insert("deadline", "2026-04-30");
    if (!boxes.isEmpty()) r.insert("boxes", boxes);
    return r;
}

// Collects the object names in list order, so comparisons against expected lists also check order.
QStringList namesOf(const QList<QWidget*>& widgets) {
    QStringList out;
    for (auto* w : widgets) out << w->objectName();
    return out;
}

// The used boxes' cards and their copy chips, in the order shown.
QStringList boxCards(QWidget* guide) {
    // findChildren searches recursively in each parent's child order, so the list follows the
    // order in which the guide built its cards; the "box:" prefix is cut off, turning "box:1b"
    // into "1b".
    QStringList out;
    for (auto* w : guide->findChildren<QFrame*>())
        if (w->objectName().startsWith("box:")) out << w->objectName().mid(4);
    return out;
}
// Keeps the whole name, such as "copy:1a:vat": the box, then which amount the chip copies.
QStringList copyChips(QWidget* guide) {
    QList<QWidget*> chips;
    for (auto* b : guide->findChildren<QPushButton*>())
        if (b->objectName().startsWith("copy:")) chips << b;
    return namesOf(chips);
}

// The expected amounts, dates and labels pass through the same l10n::ltr, so a comparison matches
// whatever ltr adds to a string.
QString ltr(const QString& s) { return l10n::ltr(s); }

// Figures of one month of the test seed's books, in cents.
struct MonthFigures {
    // The month's first and last day as ISO text, compared with the chart's Month fields after
    // conversion to QString.
    const char* first;
    const char* last;
    qint64 revenue, costs;
};

}  // namespace

// Each test gets a fresh session from init and has it ended by cleanup; the recording clipboard
// and URL opener are installed into platform() per test, so a test sees only its own copies and
// opened addresses.
class TestVatGuide : public QObject {
    Q_OBJECT
    ScreenSession s;
    // Set in init; last holds the most recent text a chip copied.
    RecordingClipboard* clipboard = nullptr;
    // Set in init; opened lists the URLs asked to open, in order.
    RecordingUrls* urls = nullptr;
    // Empty until signIn; the tests that call the service directly sign in first and pass this
    // token.
    QByteArray bearer;
    QString org;

    // Signs in the demo account and hands the token both to the session's api, which the widgets
    // use, and to bearer, which the direct service calls use; org becomes the first organization's
    // id.
    void signIn() {
        bearer = s.service->signIn("demo@quorvel.test");
        s.api->token = QString::fromUtf8(bearer);
        // The id arrives as a JSON number; QString::number turns it into the path segment used in
        // /organizations/<org>/….
        org = QString::number(s.service->call("GET", "/organizations", {}, bearer).json.toArray().first()["id"].toInteger());
    }

    // A fresh base widget becomes the stack's root, so after the push the guide sits at depth 1,
    // which submittedClosesTheGuideThenRecords checks. The submitted handler is connected before
    // the push, with this test object as context, and processEvents lets the guide lay out and
    // show before the caller reads visibility.
    VatFilingGuide* showGuide(const QJsonObject& r, std::function<void()> onSubmitted = {}) {
        auto* base = new QWidget;
        s.stack = showOnStack(s.window, base, 800, 900);
        auto* guide = new VatFilingGuide(r);
        if (onSubmitted) connect(guide, &VatFilingGuide::submitted, this, std::move(onSubmitted));
        s.stack->push(guide);
        QCoreApplication::processEvents();
        return guide;
    }

private slots:
    // Runs before every test function; the recorders replace the platform's clipboard and URL
    // opener.
    void init() {
        s.startSession(false);
        clipboard = install(platform().clipboard_, new RecordingClipboard);
        urls = install(platform().urls_, new RecordingUrls);
    }
    // The app language is global and some tests switch it (to ar, to nl), so it is set back to nl
    // after each test.
    void cleanup() {
        s.endSession();
        appLanguage().set(AppLanguage::nl);
    }

    // ---- The guide ----------------------------------------------------------------------------

    void guideShowsTheBoxesThatAreUsed_data() {
        // One row per record: the expected "to pay" text, the deadline line (empty when the record
        // has none), the box cards and copy chips in order, and whether the ICP warning is
        // visible.
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("toPay");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<bool>("icp");
        // With no boxes nothing is owed: the amount shows as "€ 0" and no card or chip exists.
        QTest::newRow("no boxes: nothing to pay, no cards")
            << record({}) << "€ 0" << "Due by " + ltr("2026-04-30") << QStringList() << QStringList() << false;
        QTest::newRow("no deadline") << record({}, false) << "€ 0" << QString() << QStringList() << QStringList() << false;
        // Worked case: 1a has base and VAT both 0, so it gets no card; 1b has only a base of 1200,
        // so one card with only a base chip; 5b is the string "0" and counts as zero; 5g gives the
        // 108 to pay but no card of its own.
        QTest::newRow("zeros hidden, a base alone shows only its amount")
            << record({{"1a", QJsonObject{{"base", 0}, {"vat", 0}}},
                       {"1b", QJsonObject{{"base", 1200}}},
                       {"5b", "0"},
                       {"5g", 108}})
            << "€ 108" << "Due by " + ltr("2026-04-30") << QStringList{"1b"} << QStringList{"copy:1b:base"} << false;
        // A box with both base and VAT gets two chips even when its base is the string "0" (4b); a
        // plain number such as 5b's 17 gets only a VAT chip; 5a and 5g get no cards. QJsonObject
        // keeps its keys sorted, so the cards follow box order whatever order the row lists them
        // in.
        QTest::newRow("order of the return, VAT chips, single values")
            << record({{"5b", 17}, {"1a", QJsonObject{{"base", 1000}, {"vat", 210}}}, {"4b", QJsonObject{{"base", "0"}, {"vat", 21}}},
                       {"5a", 231}, {"5g", 214}})
            << "€ 214" << "Due by " + ltr("2026-04-30") << QStringList{"1a", "4b", "5b"}
            << QStringList{"copy:1a:base", "copy:1a:vat", "copy:4b:base", "copy:4b:vat", "copy:5b:vat"} << false;
        // 3b given as an object shows the ICP warning, and a negative 5g is shown with its sign,
        // "€ -12".
        QTest::newRow("EU supplies as an object warn about the ICP listing")
            << record({{"3b", QJsonObject{{"base", 800}}}, {"5g", -12}}) << "€ -12" << "Due by " + ltr("2026-04-30")
            << QStringList{"3b"} << QStringList{"copy:3b:base"} << true;
        // Without 5g, the amount to pay is "€ 0".
        QTest::newRow("EU supplies as a single value: a card, no warning")
            << record({{"3b", 45}}) << "€ 0" << "Due by " + ltr("2026-04-30") << QStringList{"3b"} << QStringList{"copy:3b:vat"}
            << false;
        // A null base, a null VAT and a null box all count as absent: no card, no chip.
        QTest::newRow("null values count as absent")
            << record({{"1c", QJsonObject{{"base", QJsonValue()}, {"vat", QJsonValue()}}}, {"1d", QJsonValue()}}) << "€ 0"
            << "Due by " + ltr("2026-04-30") << QStringList() << QStringList() << false;
    }
    void guideShowsTheBoxesThatAreUsed() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, toPay);
        QFETCH(QString, deadline);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, chips);
        QFETCH(bool, icp);
        auto* guide = showGuide(record);
        QCOMPARE(s.child<QLabel>("toPay")->text(), ltr(toPay));
        QCOMPARE(shown(s.child<QLabel>("deadline")), deadline);
        QCOMPARE(boxCards(guide), cards);
        QCOMPARE(copyChips(guide), chips);
        // The warning label may not exist at all, which counts as not shown.
        auto* warning = guide->findChild<QLabel*>("icpWarning");
        QCOMPARE(warning != nullptr && warning->isVisible(), icp);
        // Step 2 always names the record's label.
        QCOMPARE(s.child<QLabel>("guideStep2")->text(), "Choose \"Aangifte omzetbelasting\" for period " + ltr("Q1 2026") + ".");
    }

    // The card stays the same widget across the language switch. Its name label follows the
    // interface language, while the separate Dutch-name line shows only when the interface is not
    // Dutch, so the Dutch name appears once.
    void boxNamesInTheInterfaceLanguageWithTheDutchName() {
        auto* guide = showGuide(record({{"1e", QJsonObject{{"base", 50}}}}));
        auto* card = guide->findChild<QFrame*>("box:1e");
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel*>("boxName")->text(), ltr("1E") + " · Sales at 0% or not taxed with you");
        QCOMPARE(shown(card->findChild<QLabel*>("boxDutchName")), "Leveringen/diensten belast met 0% of niet bij u belast");
        appLanguage().set(AppLanguage::nl);
        QCOMPARE(card->findChild<QLabel*>("boxName")->text(),
                 ltr("1E") + " · Leveringen/diensten belast met 0% of niet bij u belast");
        QCOMPARE(shown(card->findChild<QLabel*>("boxDutchName")), QString());  // the Dutch name once
    }

    // A chip's text is its kind and amount. Clicking copies just the digits, "252", without the
    // euro sign, and shows "Copied" on that chip only; QTRY_COMPARE then waits for the original
    // text to come back.
    void aChipCopiesJustItsAmount() {
        auto* guide = showGuide(record({{"1a", QJsonObject{{"base", 1200}, {"vat", 252}}}}));
        auto* vat = guide->findChild<QPushButton*>("copy:1a:vat");
        QCOMPARE(vat->text(), "VAT " + ltr("€ 252"));
        QTest::mouseClick(vat, Qt::LeftButton);
        QCOMPARE(clipboard->last, "252");
        QCOMPARE(vat->text(), "Copied");
        QCOMPARE(guide->findChild<QPushButton*>("copy:1a:base")->text(), "Amount " + ltr("€ 1200"));
        QTRY_COMPARE(vat->text(), "VAT " + ltr("€ 252"));
    }

    // The opened address is the configured portal address with a path added; the setting is put
    // back to its compiled-in value so later tests see the default.
    void portalOpensTheBusinessPortal() {
        settings().businessPortalUrl = "https://portal.example/";
        showGuide(record({}));
        QTest::mouseClick(s.child<QPushButton>("openPortal"), Qt::LeftButton);
        QCOMPARE(urls->opened, QList<QUrl>{QUrl("https://portal.example/mbd-pmb/")});
        settings().businessPortalUrl = Settings::compiledIn().businessPortalUrl;
    }

    // The submitted handler runs once, after the guide has left the stack (depth 0 at that
    // moment), and the guide itself is deleted later, which the QPointer shows by becoming null.
    void submittedClosesTheGuideThenRecords() {
        int depthWhenRecorded = -1;
        int recorded = 0;
        auto* guide = showGuide(record({}), [&] {
            ++recorded;
            depthWhenRecorded = s.stack->depth();
        });
        QPointer<VatFilingGuide> alive(guide);
        QCOMPARE(s.stack->depth(), 1);
        QTest::mouseClick(s.child<QPushButton>("submitted"), Qt::LeftButton);
        QCOMPARE(recorded, 1);
        QCOMPARE(depthWhenRecorded, 0);
        QTRY_VERIFY(!alive);
    }

    // The stand-in's own quarter: what the guide says to pay is the record's 5g, and each box's
    // chips carry the record's amounts.
    void guideOfTheStandInsQuarter() {
        // Asks the service for the VAT record of a day inside the quarter; the start check
        // confirms that the record covers the quarter containing that day.
        signIn();
        const QJsonObject r = s.service->call("GET", "/organizations/" + org + "/vat/2026-02-15", {}, bearer).json.toObject();
        QCOMPARE(r["start"].toString(), "2026-01-01");
        const QJsonObject boxes = r["boxes"].toObject();
        auto* guide = showGuide(r);
        QCOMPARE(s.child<QLabel>("toPay")->text(), ltr("€ " + QString::number(boxes["5g"].toInteger())));
        QVERIFY(!boxCards(guide).isEmpty());
        for (const QString& box : boxCards(guide)) {
            const QJsonValue entry = boxes[box];
            // Only object entries have a base chip; a single value gets only a VAT chip, so it is
            // skipped here.
            if (!entry.isObject()) continue;
            QCOMPARE(guide->findChild<QPushButton*>("copy:" + box + ":base")->text(),
                     "Amount " + ltr("€ " + QString::number(entry["base"].toInteger())));
        }
        QVERIFY(boxCards(guide).contains("1b"));  // the 9% sales of January
    }

    // ---- Sources ------------------------------------------------------------------------------

    void aSourceCardOffersWhatItsSourceHas_data() {
        // Per kind: the open button's text, how many bank chips are visible, how many numbered
        // steps there are, and whether a note shows.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("open");  // "": no open button
        QTest::addColumn<int>("banks");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("note");
        QTest::newRow("till report: nothing to open") << "SALES_EXPORT" << "" << 0 << 3 << false;
        QTest::newRow("bank statement: seven banks") << "BANK_STATEMENT" << "" << 7 << 4 << true;
        QTest::newRow("KVK extract: no sign-in") << "KVK_EXTRACT" << "Order at " + ltr("kvk.nl") << 0 << 4 << false;
        QTest::newRow("tax letters: the portal") << "TAX_LETTER" << "Open Mijn Belastingdienst Zakelijk" << 0 << 4 << true;
        QTest::newRow("annual accounts: a letter") << "YEAR_ACCOUNTS" << "Email your previous accountant" << 0 << 3 << false;
        QTest::newRow("UWV: eHerkenning") << "UWV_42_WEEKS" << "Open the UWV page" << 0 << 4 << true;
    }
    // The card is built without an upload action, so no upload button may exist.
    void aSourceCardOffersWhatItsSourceHas() {
        QFETCH(QString, kind);
        QFETCH(QString, open);
        QFETCH(int, banks);
        QFETCH(int, steps);
        QFETCH(bool, note);
        auto* card = new OfficialSourceGuide(kind);
        s.stack = showOnStack(s.window, card);
        auto* button = card->findChild<QPushButton*>("sourceOpen");
        QCOMPARE(button ? button->text() : QString(), open);
        // Hidden bank chips are not counted, only visible ones.
        int chips = 0;
        for (auto* b : card->findChildren<QPushButton*>())
            if (b->objectName().startsWith("bank:") && b->isVisible()) ++chips;
        QCOMPARE(chips, banks);
        // Steps are counted by probing sourceStep1, sourceStep2, … and stopping at the first
        // missing number.
        int numbered = 0;
        while (card->findChild<QLabel*>(QString("sourceStep%1").arg(numbered + 1))) ++numbered;
        QCOMPARE(numbered, steps);
        QCOMPARE(shown(card->findChild<QLabel*>("sourceNote")).isEmpty(), !note);
        QCOMPARE(card->findChild<QPushButton*>("sourceUpload"), nullptr);  // no upload action given
        // For cards with banks, clicking that bank's chip opens exactly the address configured for
        // it.
        if (banks) {
            QTest::mouseClick(card->findChild<QPushButton*>("bank:Knab"), Qt::LeftButton);
            QCOMPARE(urls->opened, QList<QUrl>{QUrl(settings().knabUrl)});
        }
    }

    // The interface is Arabic, yet the letter is in Dutch; the open button hands a mailto URL to
    // the URL opener.
    void theAccountantLetterOpensInTheMailApplicationInDutch() {
        appLanguage().set(AppLanguage::ar);
        auto* card = new OfficialSourceGuide("PAYROLL");
        s.stack = showOnStack(s.window, card);
        QTest::mouseClick(card->findChild<QPushButton*>("sourceOpen"), Qt::LeftButton);
        QCOMPARE(urls->opened.size(), 1);
        const QUrl sent = urls->opened.first();
        QCOMPARE(sent.scheme(), "mailto");
        // The query is parsed from its fully encoded form and each value is decoded on reading, so
        // separators inside the subject or the body cannot split the items.
        const QUrlQuery query(sent.query(QUrl::FullyEncoded));
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), "Overdracht administratie naar Quorvel");
        QVERIFY(query.queryItemValue("body", QUrl::FullyDecoded).contains("de loonstroken en loonjournaalposten van dit jaar"));
    }

    // Known and unknown kinds sit side by side in one layout. A button or card for a kind with no
    // source hides itself and takes no space, while the known button opens the bottom sheet
    // holding that kind's guide.
    void whereToFindTakesNoSpaceForAnUnknownKind() {
        auto* base = new QWidget;
        auto* layout = new QVBoxLayout(base);
        auto* known = new WhereToFindButton("VAT_RECEIPT");
        auto* unknown = new WhereToFindButton("NO_SUCH_KIND");
        auto* noCard = new OfficialSourceGuide("NO_SUCH_KIND");
        layout->addWidget(known);
        layout->addWidget(unknown);
        layout->addWidget(noCard);
        layout->addStretch(1);
        s.stack = showOnStack(s.window, base);
        QVERIFY(unknown->isHidden());
        QVERIFY(noCard->isHidden());
        QVERIFY(known->isVisible());
        QCOMPARE(known->text(), "Where do I find this?");
        QTest::mouseClick(known, Qt::LeftButton);
        auto* sheet = s.window->findChild<BottomSheet*>("officialSourceSheet");
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(sheet->findChild<OfficialSourceGuide*>("officialSource:VAT_RECEIPT"));
    }

    // showOfficialSource with true adds an upload action; the sheet must already be closed when
    // uploadRequested reaches the handler, and it is removed from the window afterwards.
    void uploadClosesTheSheetBeforeItsActionRuns() {
        auto* base = new QWidget;
        s.stack = showOnStack(s.window, base);
        int uploads = 0;
        // Starts true, so the check after the click fails if the handler never set it.
        bool sheetOpenDuringAction = true;
        auto* guide = showOfficialSource(base, "KVK_EXTRACT", true);
        QVERIFY(guide);
        connect(guide, &OfficialSourceGuide::uploadRequested, this, [&] {
            ++uploads;
            auto* sheet = s.window->findChild<BottomSheet*>("officialSourceSheet");
            sheetOpenDuringAction = sheet && sheet->isVisible();
        });
        auto* sheet = s.window->findChild<BottomSheet*>("officialSourceSheet");
        QVERIFY(sheet && sheet->isVisible());
        auto* upload = sheet->findChild<QPushButton*>("sourceUpload");
        QVERIFY(upload);
        QCOMPARE(upload->text(), "Upload the downloaded file");
        QTest::mouseClick(upload, Qt::LeftButton);
        QCOMPARE(uploads, 1);
        QVERIFY(!sheetOpenDuringAction);
        QTRY_VERIFY(!s.window->findChild<BottomSheet*>("officialSourceSheet"));
    }

    // Pointed at the stand-in, every page the catalogue opens is served there.
    void theStandInServesEveryOfficialPage() {
        // Points every official base address at the test service so each page the catalogue opens
        // can be fetched there. Kinds with no address and mailto addresses are skipped; each
        // remaining page must be accepted by openOfficialUrl and answer 200 with HTML.
        const Settings before = settings();
        settings().governmentUrl = settings().kvkUrl = settings().uwvUrl = settings().businessPortalUrl = s.service->origin();
        QNetworkAccessManager network;
        int pages = 0;
        for (const auto& [kind, source] : officialSources()) {
            const QString address = source.addressNow();
            if (address.isEmpty() || address.startsWith("mailto:")) continue;
            QVERIFY2(openOfficialUrl(address), qPrintable(address));
            QNetworkRequest request{QUrl(address)};
            QNetworkReply* reply = network.get(request);
            // QTRY_VERIFY spins the event loop until the reply has finished.
            QTRY_VERIFY(reply->isFinished());
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QVERIFY2(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"), qPrintable(kind));
            // The reply belongs to the network manager; deleteLater frees it once the event loop
            // runs again.
            reply->deleteLater();
            ++pages;
        }
        QCOMPARE(pages, 9);  // kvk, the letter's explanation, four portal sources, employer, UWV, KOR
        // The settings are restored from the copy and then pointed at this session's service
        // again.
        settings() = before;
        settings().useService(s.service->origin());
    }

    // ---- The monthly chart --------------------------------------------------------------------

    // Three months across the turn of the year: the figures of the test books (sales net of VAT;
    // purchases, a credit note and bank costs), each the same as that month's trial balance.
    void chartShowsEachMonthOfThePeriod() {
        // A three-month custom period across the turn of the year; the chart loads once shown, and
        // QTRY_VERIFY waits until it has.
        signIn();
        ProfitChart chart(Business(*s.api, QJsonObject{{"id", org}}), BookPeriod{"2025-12-01", "2026-02-28", "custom"});
        chart.resize(700, 240);
        chart.show();
        QTRY_VERIFY(chart.loaded());
        // February's costs are purchases less a credit note plus bank costs: 8264 − 3306 + 1850 =
        // 6808 cents, with no revenue.
        const MonthFigures expected[] = {{"2025-12-01", "2025-12-31", 100'000, 20'000},
                                         {"2026-01-01", "2026-01-31", 20'000, 10'000},
                                         {"2026-02-01", "2026-02-28", 0, 8'264 - 3'306 + 1'850}};
        QCOMPARE(chart.months().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const ProfitChart::Month& m = chart.months()[i];
            QCOMPARE(m.first, QString(expected[i].first));
            QCOMPARE(m.last, QString(expected[i].last));
            QCOMPARE(m.revenue, expected[i].revenue);
            QCOMPARE(m.costs, expected[i].costs);
            // Each month's result is revenue minus costs, so December gives 100000 − 20000 = 80000
            // cents.
            QCOMPARE(m.result, expected[i].revenue - expected[i].costs);
            // The month's trial balance: revenue and expense accounts' movements.
            const QJsonObject tb = s.service
                                       ->call("GET", "/organizations/" + org + "/books/trial-balance?from=" + m.first +
                                                         "&to=" + m.last, {}, bearer)
                                       .json.toObject();
            qint64 revenue = 0, costs = 0;
            for (const QJsonValue& a : tb["accounts"].toArray()) {
                // Credit minus debit: a revenue account's credits make it positive, while an
                // expense account debited 20000 gives a movement of −20000, which adds 20000 to
                // costs.
                const qint64 movement = a["creditCents"].toInteger() - a["debitCents"].toInteger();
                if (a["kind"].toString() == "REVENUE") revenue += movement;
                else if (a["kind"].toString() == "EXPENSE") costs -= movement;
            }
            QCOMPARE(m.revenue, revenue);
            QCOMPARE(m.costs, costs);
        }
        QCOMPARE(chart.error(), QString());
    }

    // The months come in one call: a fault set for one answer is used up by it, and the chart says
    // what failed.
    void chartAsksOnceAndShowsAFailure() {
        // A 503 is set for one answer only; the chart's load gets it, reports an error, and is
        // then neither loaded nor loading.
        signIn();
        const QString path = "/organizations/" + org + "/books/profit-by-month";
        s.service->fault(path, 503, QJsonObject{{"message", "UNAVAILABLE"}}, 1);
        ProfitChart chart(Business(*s.api, QJsonObject{{"id", org}}), BookPeriod{"2026-01-01", "2026-03-31", "quarter"});
        chart.show();
        QTRY_VERIFY(!chart.error().isEmpty());
        QVERIFY(!chart.loaded());
        QVERIFY(!chart.loading());
        // The chart made its one call: the fault is used up exactly.
        QCOMPARE(s.service->call("GET", path + "?from=2026-01-01&to=2026-03-31", {}, bearer).status, 200);
        // load() asks again and succeeds.
        chart.load();
        QTRY_VERIFY(chart.loaded());
        QCOMPARE(chart.error(), QString());
    }

    // A failed load says why in the chart's failed line, also after another period's figures were
    // shown: the newer period's failure is not hidden behind the older bars.
    void chartFailureShowsInItsFailedLine() {
        // The first quarter loads and the failure line stays hidden. The next quarter's load then
        // gets the 503, and the line shows the chart's error text even though older bars had been
        // shown; a reload hides it again.
        signIn();
        const QString path = "/organizations/" + org + "/books/profit-by-month";
        ProfitChart chart(Business(*s.api, QJsonObject{{"id", org}}), BookPeriod{"2026-01-01", "2026-03-31", "quarter"});
        chart.resize(700, 240);
        chart.show();
        QTRY_VERIFY(chart.loaded());
        auto* line = chart.findChild<MessageLine*>("chartFailed");
        QVERIFY(line);
        QVERIFY(!line->isVisible());
        s.service->fault(path, 503, QJsonObject{{"message", "UNAVAILABLE"}}, 1);
        chart.setPeriod(BookPeriod{"2026-04-01", "2026-06-30", "quarter"});
        QTRY_VERIFY(!chart.loading());
        QVERIFY(!chart.loaded());
        QVERIFY(!chart.error().isEmpty());
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), chart.error());
        chart.load();
        QTRY_VERIFY(chart.loaded());
        QVERIFY(!line->isVisible());
    }

    // The chart goes away while its months are still on their way: the answers land nowhere.
    void aChartDeletedWhileLoadingEndsQuietly() {
        // The service delays answers on this path by 300 ms, so the chart is still loading when it
        // is deleted. drain waits until that answer has been served, the delay is cleared for
        // later tests, and a short wait lets any late callback run; the test passes when nothing
        // touches the deleted chart.
        signIn();
        const QString path = "/organizations/" + org + "/books/profit-by-month";
        s.service->delay(path, 300);
        auto* chart = new ProfitChart(Business(*s.api, QJsonObject{{"id", org}}), BookPeriod{"2026-01-01", "2026-03-31", "quarter"});
        chart->show();
        QVERIFY(chart->loading());
        delete chart;
        drain(*s.service, path + "?from=2026-01-01&to=2026-03-31");
        s.service->delay(path, 0);
        QTest::qWait(50);
    }

    // The year period's twelve months exist before their figures arrive. Setting a short custom
    // period mid-load replaces them with one month bounded by the custom days, carrying that
    // month's 20000 cents of revenue.
    void aNewPeriodReplacesTheOneLoading() {
        signIn();
        ProfitChart chart(Business(*s.api, QJsonObject{{"id", org}}), BookPeriod{"2026-01-01", "2026-12-31", "year"});
        chart.show();
        QVERIFY(chart.loading());
        QCOMPARE(chart.months().size(), 12);
        chart.setPeriod(BookPeriod{"2026-01-10", "2026-01-20", "custom"});
        QTRY_VERIFY(chart.loaded());
        QCOMPARE(chart.months().size(), 1);
        QCOMPARE(chart.months().first().first, "2026-01-10");
        QCOMPARE(chart.months().first().last, "2026-01-20");
        QCOMPARE(chart.months().first().revenue, 20'000);
        // A long custom period shows its last two years.
        const auto months = ProfitChart::monthsOf(BookPeriod{"2015-01-01", "2027-12-31", "custom"});
        QCOMPARE(months.size(), ProfitChart::maxMonths);
        QCOMPARE(months.first().first, "2026-01-01");
        QCOMPARE(months.last().last, "2027-12-31");
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, with init and
// cleanup around each.
QTEST_MAIN(TestVatGuide)
#include "test_vat_guide.moc"
