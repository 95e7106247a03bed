// The frame of a book: heading, period picker, and what its loader shows while loading, after a
// failure and with data; reloads when the period changes.
#include "books/book_page.h"
#include "books/book_period.h"
#include "books/book_table.h"
#include "books/period_loader.h"
#include "books/period_picker.h"
#include "core/l10n.h"
#include "core/completion.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace quorvel;

namespace {

// Two fixed periods; init sets the shared period to year before every test, so each page's first
// request is for year and a change to march always counts as a real change that sets off a reload.
const BookPeriod year{"2026-01-01", "2026-12-31", "year"};
const BookPeriod march{"2026-03-01", "2026-03-31", "month"};

// Records each period the loader asks for, together with one pending completion per request, both
// kept in the order the requests were made. answer and fail complete request number call, so a
// test decides when and in which order requests settle; pageGoneWhileLoading settles request 1
// before request 0.
struct Service {
    QList<BookPeriod> asked;
    QList<Completion<QJsonValue>> answers;
    void answer(int call, QJsonArray lines) { answers[call].complete(QJsonObject{{"lines", lines}}); }
    void fail(int call) { answers[call].complete(QJsonObject{{"fail", "Service unavailable"}}); }
};

// Turns a completion into the loader's task. A completed object that holds "fail" is thrown as
// std::runtime_error carrying that text, which firstFailureShowsTheError then reads on screen as
// "Exception: Service unavailable"; any other value is passed on unchanged.
QCoro::Task<QJsonValue> later(Completion<QJsonValue> answer) {
    const QJsonValue value = co_await answer;
    if (value.toObject().contains("fail")) throw std::runtime_error(value["fail"].toString().toStdString());
    co_return value;
}

// The lambda holds service by reference, so the Service must outlive the loader. In Shown, service
// is declared before page, so the page is destroyed first and the service last.
PeriodLoader* loaderFor(Service& service) {
    return new PeriodLoader([&service](BookPeriod period) {
        service.asked.append(period);
        service.answers.append(Completion<QJsonValue>());
        return later(service.answers.back());
    });
}

// Builds a one-column table from the "lines" array. A value without "lines" yields an empty array
// and so a table with zero rows.
QWidget* tableOf(const QJsonValue& data) {
    QList<QJsonObject> rows;
    for (const auto& v : data["lines"].toArray()) rows << v.toObject();
    return new BookTable({Col{[] { return QStringLiteral("Memo"); }, 1, false, books::textOf("memo")}}, rows);
}

QJsonArray lines(std::initializer_list<const char*> memos) {
    QJsonArray out;
    for (const char* memo : memos) out.append(QJsonObject{{"memo", memo}});
    return out;
}

struct Shown {
    Service service;
    std::unique_ptr<BookPage> page;
    // picker chooses whether the page builds its period picker; firstFailureShowsTheError passes
    // false and then finds no PeriodPicker at all.
    explicit Shown(bool picker = true) {
        page = std::make_unique<BookPage>([] { return l10n::tr("Grootboek", "General ledger", "دفتر الأستاذ العام"); },
                                          [] { return QStringLiteral("Proefbalans"); }, loaderFor(service), tableOf,
                                          QList<QWidget*>{}, picker);
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    bool visible(const char* name) const {
        auto* w = page->findChild<QWidget*>(name);
        return w && w->isVisible();
    }
    // Gives -1 when the page has no content yet or the content has no "bookRows" view, so a
    // comparison with a real count cannot pass while only the spinner is showing.
    int rowCount() const {
        auto* view = page->content() ? page->content()->findChild<QTableView*>("bookRows") : nullptr;
        return view ? view->model()->rowCount() : -1;
    }
};

}  // namespace

class TestBookPage : public QObject {
    Q_OBJECT
private slots:
    // bookPeriod() and appLanguage() are shared across tests, so init and cleanup put them back;
    // otherwise a period or language set in one test would leak into the next.
    void init() { bookPeriod().set(year); }
    void cleanup() { appLanguage().set(AppLanguage::nl); }

    void loadsShowsAndReloadsOnAPeriodChange() {
        Shown shown;
        QCOMPARE(shown.page->findChild<QLabel*>("bookTitle")->text(), "Grootboek");
        QCOMPARE(shown.page->findChild<QLabel*>("bookSubtitle")->text(), "Proefbalans");
        QVERIFY(shown.visible("periodPicker"));
        QVERIFY(!shown.visible("bookBack"));
        // Showing the page starts the first load at once, for the period that is current at that
        // moment.
        QCOMPARE(shown.service.asked, QList<BookPeriod>{year});
        QVERIFY(shown.visible("bookSpinner"));

        shown.service.answer(0, lines({"Rent", "Coffee"}));
        QTRY_COMPARE(shown.rowCount(), 2);
        QVERIFY(!shown.visible("bookSpinner"));
        QVERIFY(!shown.visible("bookReloading"));

        // Setting the shared period sends the new request synchronously: asked already holds march
        // on the next line, before any event loop turn.
        bookPeriod().set(march);
        QCOMPARE(shown.service.asked, (QList<BookPeriod>{year, march}));
        QVERIFY(shown.visible("bookReloading"));  // the old figures stay while the new ones load
        QCOMPARE(shown.rowCount(), 2);
        shown.service.answer(1, lines({"Rent March"}));
        QTRY_COMPARE(shown.rowCount(), 1);
        QVERIFY(!shown.visible("bookReloading"));

        // A failed reload keeps the figures on screen.
        shown.page->loader()->load();
        // After year and march, this reload is the third request, so it is settled at index 2.
        shown.service.fail(2);
        QTRY_VERIFY(!shown.page->loader()->loading());
        QCOMPARE(shown.rowCount(), 1);
        QVERIFY(!shown.visible("bookError"));

        // The title lambda is read again when the language changes, so the text switches without
        // building the page anew.
        appLanguage().set(AppLanguage::en);
        QCOMPARE(shown.page->findChild<QLabel*>("bookTitle")->text(), "General ledger");
    }

    void aTableGivenNewRowsKeepsItsSearch() {
        Service service;
        QPointer<BookTable> table;
        // Hands back the same BookTable for every answer after the first and only swaps its rows.
        // That keeps the page's content the same widget, so the search typed into it survives the
        // reload. Of "Rent March", "Bread" and "rent deposit", two contain "rent" without regard
        // to case, which gives 2 rows.
        const auto reuse = [&table](const QJsonValue& data) -> QWidget* {
            if (!table) return table = static_cast<BookTable*>(tableOf(data));
            QList<QJsonObject> rows;
            for (const auto& v : data["lines"].toArray()) rows << v.toObject();
            table->setRows(rows);
            return table;
        };
        BookPage page([] { return QStringLiteral("Bank"); }, {}, loaderFor(service), reuse);
        page.show();
        service.answer(0, lines({"Rent", "Coffee"}));
        QTRY_VERIFY(table);
        QTest::keyClicks(table->searchField(), "rent");
        bookPeriod().set(march);
        service.answer(1, lines({"Rent March", "Bread", "rent deposit"}));
        QTRY_COMPARE(table->view()->model()->rowCount(), 2);
        QCOMPARE(page.content(), table.data());
        QCOMPARE(table->searchField()->text(), "rent");
    }

    void firstFailureShowsTheError() {
        Shown shown(false);
        QVERIFY(!shown.page->findChild<PeriodPicker*>());
        shown.service.fail(0);
        QTRY_VERIFY(shown.visible("bookError"));
        QCOMPARE(shown.page->findChild<QLabel*>("bookError")->text(), "Exception: Service unavailable");
        // After a failure with no figures shown, a retry shows the full spinner rather than the
        // reloading marker.
        shown.page->loader()->load();
        QVERIFY(shown.visible("bookSpinner"));
        shown.service.answer(1, lines({"Rent"}));
        QTRY_COMPARE(shown.rowCount(), 1);
    }

    void pageGoneWhileLoading() {
        Shown shown;
        bookPeriod().set(march);
        // The page is destroyed while both requests are still open, and they are then settled in
        // reverse order. The wait and processEvents let any continuation run, and that
        // continuation must not reach the destroyed page.
        shown.page.reset();
        shown.service.answer(1, lines({"Rent"}));
        shown.service.answer(0, lines({"Coffee"}));
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestBookPage)
#include "test_book_page.moc"
