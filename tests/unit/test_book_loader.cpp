// The period loader: it follows the selected period, and when loads overlap only the newest one
// sets the data.
#include "books/book_period.h"
#include "books/period_loader.h"
#include "core/completion.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace quorvel;

namespace {

// march and q1 share their last day, and q1 and year share their first, so the "from" shown tells
// march from q1 but not q1 from year. For that reason the tests also check dataPeriod().
const BookPeriod march{"2026-03-01", "2026-03-31", "month"};
const BookPeriod q1{"2026-01-01", "2026-03-31", "quarter"};
const BookPeriod year{"2026-01-01", "2026-12-31", "year"};

// Answers of a stand-in service, given by the test one at a time and in any order.
struct Service {
    // One entry per fetch; call n is asked[n] and answers[n].
    QList<BookPeriod> asked;
    QList<Completion<QJsonValue>> answers;

    void answer(int call, const BookPeriod& period) {
        answers[call].complete(QJsonObject{{"from", period.first}, {"to", period.last}});
        settle();
    }
    void fail(int call) {
        answers[call].complete(QJsonObject{{"fail", "Service unavailable"}});
        settle();
    }
    static void settle() {
        // A few event-loop rounds let the coroutines waiting on the answer resume before the test
        // checks the loader.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

QCoro::Task<QJsonValue> later(Completion<QJsonValue> answer) {
    const QJsonValue value = co_await answer;
    // A "fail" answer becomes an exception, which the loader shows as "Exception: Service
    // unavailable".
    if (value.toObject().contains("fail")) throw std::runtime_error(value["fail"].toString().toStdString());
    co_return value;
}

PeriodLoader::Fetch fetchFrom(Service& service) {
    // The service is captured by reference, so it must outlive the loader; each fetch adds a new
    // completion and returns a task waiting on it.
    return [&service](BookPeriod period) {
        service.asked.append(period);
        service.answers.append(Completion<QJsonValue>());
        return later(service.answers.back());
    };
}

QString shownFrom(const PeriodLoader& loader) {
    // Empty when the loader has no data yet.
    return loader.data() ? loader.data()->toObject().value("from").toString() : QString();
}

}  // namespace

class TestBookLoader : public QObject {
    Q_OBJECT
private slots:
    // Every test starts from the year period.
    void init() { bookPeriod().set(year); }

    void twoQuickPeriodChangesEndWithTheNewerPeriod_data() {
        QTest::addColumn<QString>("answers");  // in the order the calls answer: "1" first call, "2" second, "f" = fails
        QTest::addColumn<QString>("data");     // "from" of the data shown at the end ("" = none)
        QTest::addColumn<bool>("error");
        QTest::newRow("older answers last") << "2,1" << q1.first << false;
        QTest::newRow("older answers first") << "1,2" << q1.first << false;
        QTest::newRow("older fails last") << "2,1f" << q1.first << false;
        QTest::newRow("newer fails, older answers late") << "2f,1" << QString() << true;
    }
    void twoQuickPeriodChangesEndWithTheNewerPeriod() {
        QFETCH(QString, answers);
        QFETCH(QString, data);
        QFETCH(bool, error);
        Service service;
        PeriodLoader loader(fetchFrom(service));
        loader.start();
        service.answer(0, year);
        QCOMPARE(shownFrom(loader), year.first);

        bookPeriod().set(march);
        bookPeriod().set(q1);
        QCOMPARE(service.asked, (QList<BookPeriod>{year, march, q1}));
        QVERIFY(loader.loading());
        for (const QString& step : answers.split(',')) {
            // "2f,1": call 2 (q1) fails, then call 1 (march) answers late. The data stays year's,
            // with an error.
            const int call = step.left(1).toInt();  // 1: the march load, 2: the quarter load
            if (step.endsWith('f'))
                service.fail(call);
            else
                service.answer(call, call == 1 ? march : q1);
            // While the newer load is pending, an answer to the older one must not end loading.
            if (call == 1) QVERIFY2(loader.loading() == !service.answers[2].done(), "only the newest load ends it");
        }
        QCOMPARE(shownFrom(loader), data.isEmpty() ? year.first : data);
        QCOMPARE(loader.dataPeriod(), data.isEmpty() ? year : q1);
        QCOMPARE(!loader.error().isEmpty(), error);
        QVERIFY(!loader.loading());
    }

    void failureKeepsTheEarlierData() {
        Service service;
        PeriodLoader loader(fetchFrom(service));
        // The loader counts as loading even before start().
        QVERIFY(loader.loading());  // busy until the first answer
        loader.start();
        service.answer(0, year);
        QVERIFY(loader.error().isEmpty());
        loader.load();
        QVERIFY(loader.loading());
        service.fail(1);
        QCOMPARE(loader.error(), "Exception: Service unavailable");
        QCOMPARE(shownFrom(loader), year.first);
        QVERIFY(!loader.loading());
        loader.load();
        service.answer(2, year);
        QVERIFY(loader.error().isEmpty());
    }

    void followsThePeriodUntilItIsGone() {
        Service service;
        auto loader = std::make_unique<PeriodLoader>(fetchFrom(service));
        bookPeriod().set(march);
        QVERIFY(service.asked.isEmpty());  // nothing before it is started
        loader->start();
        // A second start() asks for nothing more.
        loader->start();
        QCOMPARE(service.asked, (QList<BookPeriod>{march}));
        int changes = 0;
        connect(loader.get(), &PeriodLoader::changed, [&] { ++changes; });
        bookPeriod().set(q1);
        QCOMPARE(service.asked.size(), 2);
        QVERIFY(changes >= 1);
        // Destroyed with two loads pending, it must not fetch on a later period change, and the
        // late answers must reach no loader.
        loader.reset();  // gone with two loads pending
        bookPeriod().set(year);
        QCOMPARE(service.asked.size(), 2);
        service.answer(1, q1);
        service.answer(0, march);
    }
};

QTEST_GUILESS_MAIN(TestBookLoader)
#include "test_book_loader.moc"
