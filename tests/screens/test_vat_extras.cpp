// "Other VAT filings" against the stand-in service: reached from the VAT book in the window, a
// correction marked as sent once (the button stays off while the call runs), the KOR recorded
// through its dialog, a manager who sees but cannot act, and the KOR bar with a limit that reads 0
// or cannot be read.
#include "books/book_page.h"
#include "books/vat_book.h"
#include "core/json.h"
#include "core/l10n.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "screen_session.h"
#include "ui/dialogs.h"
#include "ui/theme.h"
#include "vat/vat_extra_page.h"
#include "vat/vat_rules.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

QPushButton* visibleButton(QWidget* page, const char* name) {
    for (auto* button : page->findChildren<QPushButton*>(name))
        if (button->isVisible()) return button;
    return nullptr;
}
QWidget* visibleWidget(QWidget* page, const char* name) {
    for (auto* widget : page->findChildren<QWidget*>(name))
        if (widget->isVisible()) return widget;
    return nullptr;
}
QString labelText(QWidget* page, const char* name) {
    auto* label = qobject_cast<QLabel*>(visibleWidget(page, name));
    return label ? label->text() : QString();
}
QStringList chips(QWidget* page) {
    QStringList out;
    for (auto* chip : page->findChildren<QPushButton*>("copyChip"))
        if (chip->isVisible()) out << chip->property("copies").toString();
    return out;
}

}  // namespace

class TestVatExtras : public QObject, ScreenSession {
    Q_OBJECT
    QByteArray bearer;
    QJsonObject org;

    QString base() const { return "/organizations/" + QString::number(js::integer(org, "id")); }
    void signIn(const char* email) {
        bearer = service->signIn(email);
        api->token = QString::fromUtf8(bearer);
        org = service->call("GET", "/organizations", {}, bearer).json.toArray().first().toObject();
    }
    VatExtraPage* openPage() {
        auto* page = new VatExtraPage(Business(*api, org));
        stack = showOnStack(window, new QWidget, 900, 900);
        stack->push(page);
        return page;
    }
    // A correction of Q4 2025 above €1,000, recorded by the owner.
    void recordLargeCorrection() {
        const QByteArray owner = service->signIn("demo@quorvel.test");
        const auto answer = service->call(
            "POST", base() + "/vat-extra/amendments",
            QJsonObject{{"date", "2025-11-03"}, {"box", "1a"}, {"baseCents", 1'000'000}, {"vatCents", 210'000}}, owner);
        QCOMPARE(answer.status, 201);
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() {
        startSession(false);
        service->pinClock("2026-05-10T10:00:00Z");
        fixedClock().at = QDateTime(QDate(2026, 5, 10), QTime(10, 0), Qt::UTC);
    }
    void cleanup() { endSession(); }

    // The way in the window: the VAT book's "Other VAT filings", the correction's amounts, and
    // "Correction sent" pressed twice while the call is slow: off while it runs, and sent once.
    void correctionSentFromTheVatBook() {
        signIn("demo@quorvel.test");
        recordLargeCorrection();
        auto* home = new Home(*api, org, false);
        stack = showOnStack(window, home, 1320, 900);
        QTRY_VERIFY(home->shell());
        QPushButton* entry = nullptr;
        QTRY_VERIFY((entry = home->shell()->findChild<QPushButton*>("section:vat")) && entry->isVisible());
        QTest::mouseClick(entry, Qt::LeftButton);
        QPushButton* extras = nullptr;
        QTRY_VERIFY((extras = visibleButton(window.get(), "vatExtras")));
        QCOMPARE(extras->text(), QString("Other VAT filings"));
        QTest::mouseClick(extras, Qt::LeftButton);
        VatExtraPage* page = nullptr;
        QTRY_VERIFY((page = window->findChild<VatExtraPage*>()) && page->isVisible());
        QTRY_VERIFY(visibleWidget(page, "corrections"));
        QVERIFY(chips(page).contains("2100"));
        auto* line = qobject_cast<QLabel*>(visibleWidget(page, "correctionLine"));
        QVERIFY(line && line->text().contains("2025-10-01") && line->text().contains("2100"));

        service->delay("/pilot-api" + base() + "/vat-extra/corrections", 800);
        QPushButton* sent = visibleButton(page, "correctionSent");
        QVERIFY(sent && sent->isEnabled());
        QTest::mouseClick(sent, Qt::LeftButton);
        // The page is rebuilt while the call runs: the button shown then is off, and a second
        // press does nothing.
        QTRY_VERIFY((sent = visibleButton(page, "correctionSent")) && !sent->isEnabled());
        QTest::mouseClick(sent, Qt::LeftButton);
        QTRY_VERIFY(!visibleWidget(page, "corrections"));
        const auto held = service->call("GET", base() + "/vat-extra/corrections", {}, bearer);
        QCOMPARE(held.json.toObject().value("corrections").toArray().size(), 0);
        QVERIFY(visibleWidget(page, "kor"));
    }

    // The owner records the KOR: the dialog starts at the 1st of next month, and the page then
    // says it is active and offers recording no more.
    void korRecordedThroughItsDialog() {
        signIn("demo@quorvel.test");
        auto* page = openPage();
        QPushButton* record = nullptr;
        QTRY_VERIFY((record = visibleButton(page, "recordKor")));
        QTRY_COMPARE(labelText(page, "korState"), QString("No KOR"));
        QTest::mouseClick(record, Qt::LeftButton);
        AwaitedDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog()));
        auto* starts = dialog->findChild<QComboBox*>("korStartsOn");
        QCOMPARE(starts->count(), 6);
        QCOMPARE(starts->itemText(0), "From " + l10n::ltr("2026-05-01"));
        QCOMPARE(starts->currentData().toString(), QString("2026-06-01"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("korReference"), "  BD-123 ");
        QTest::mouseClick(dialogButton(dialog, "Save"), Qt::LeftButton);
        QTRY_COMPARE(labelText(page, "korState"), QString("KOR active"));
        QVERIFY(!visibleButton(page, "recordKor"));
        const QJsonObject held = service->call("GET", base() + "/vat-extra/kor", {}, bearer).json.toObject();
        QCOMPARE(held.value("startsOn").toString(), QString("2026-06-01"));
        QCOMPARE(held.value("reference").toString(), QString("BD-123"));
    }

    // A manager sees the correction with its button off and no KOR recording.
    void managerSeesButCannotAct() {
        signIn("manager@quorvel.test");
        recordLargeCorrection();
        auto* page = openPage();
        QPushButton* sent = nullptr;
        QTRY_VERIFY((sent = visibleButton(page, "correctionSent")));
        QVERIFY(!sent->isEnabled());
        QVERIFY(visibleWidget(page, "kor"));
        QVERIFY(!visibleButton(page, "recordKor"));
    }

    // The bar is turnover ÷ limit kept between 0 and 1; a limit that reads 0, below 0 or cannot be
    // read never divides by nothing and fills the bar for any turnover.
    void korProgress_data() {
        QTest::addColumn<QJsonValue>("turnover");
        QTest::addColumn<QJsonValue>("limit");
        QTest::addColumn<double>("expected");
        QTest::newRow("half") << QJsonValue(1'000'000) << QJsonValue(2'000'000) << 0.5;
        QTest::newRow("over the limit") << QJsonValue(3'000'000) << QJsonValue(2'000'000) << 1.0;
        QTest::newRow("negative turnover") << QJsonValue(-500) << QJsonValue(2'000'000) << 0.0;
        QTest::newRow("limit 0") << QJsonValue(20'000) << QJsonValue(0) << 1.0;
        QTest::newRow("limit 0, no turnover") << QJsonValue(0) << QJsonValue(0) << 0.0;
        QTest::newRow("limit below 0") << QJsonValue(20'000) << QJsonValue(-100) << 1.0;
        QTest::newRow("limit unreadable") << QJsonValue(20'000) << QJsonValue("twenty") << 1.0;
        QTest::newRow("limit missing") << QJsonValue(20'000) << QJsonValue() << 1.0;
        QTest::newRow("turnover unreadable") << QJsonValue("lots") << QJsonValue(2'000'000) << 0.0;
    }
    void korProgress() {
        QFETCH(QJsonValue, turnover);
        QFETCH(QJsonValue, limit);
        QFETCH(double, expected);
        const double progress = vat::korProgress(turnover, limit);
        QVERIFY2(std::isfinite(progress), "not a number");
        QCOMPARE(progress, expected);
    }

    // On the page: a limit of 0 and an unreadable one both give a full bar for the seeded turnover.
    void korBarWithALimitThatDoesNotDivide_data() {
        QTest::addColumn<QJsonValue>("limit");
        QTest::newRow("zero") << QJsonValue(0);
        QTest::newRow("unreadable") << QJsonValue("n/a");
    }
    void korBarWithALimitThatDoesNotDivide() {
        QFETCH(QJsonValue, limit);
        signIn("demo@quorvel.test");
        service->fault("/pilot-api" + base() + "/vat-extra/kor", 200,
                         QJsonObject{{"turnoverCents", 20'000}, {"limitCents", limit}, {"active", false}, {"status", "X"}});
        auto* page = openPage();
        QProgressBar* bar = nullptr;
        QTRY_VERIFY((bar = page->findChild<QProgressBar*>("korBar")) && bar->isVisible());
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The quarter asked for: the 15th of the last month of the quarter before.
    void lastQuarterDay_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2 January") << QDate(2026, 1, 2) << "2025-12-15";
        QTest::newRow("31 March") << QDate(2026, 3, 31) << "2025-12-15";
        QTest::newRow("1 April") << QDate(2026, 4, 1) << "2026-03-15";
        QTest::newRow("30 September") << QDate(2026, 9, 30) << "2026-06-15";
        QTest::newRow("31 December") << QDate(2026, 12, 31) << "2026-09-15";
    }
    void lastQuarterDay() {
        QFETCH(QDate, today);
        QTEST(vat::lastQuarterDay(today), "expected");
    }
};

QTEST_MAIN(TestVatExtras)
#include "test_vat_extras.moc"
