// Jobs (ui/job.h) and the load pattern built on them (ui/load.h): a failure nobody awaits still
// reaches the user or the log, every waiter of a job resumes, and of overlapping loads only the
// newest one counts.
#include "core/completion.h"
#include "core/l10n.h"
#include "test_helpers.h"
#include "ui/job.h"
#include "ui/load.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// An answer the test gives later, or a failure.
QCoro::Task<QString> answerOf(Completion<QString> answer) {
    QString text = co_await answer;
    if (text.startsWith(QLatin1String("fail:"))) throw std::runtime_error(text.mid(5).toStdString());
    co_return text;
}

void settle() {
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// Any object that runs a job: it waits for the answer, then fails or not.
template <class Base>
struct Runner : Base {
    using Base::Base;
    int reached = 0;
    Job wait(Completion<QString> answer) {
        const QString text = co_await answerOf(answer);
        ++reached;
        Q_UNUSED(text);
    }
};

class PlainScreen : public Screen {
public:
    PlainScreen() { (new QVBoxLayout(this))->addWidget(errorLine()); }
};

// A screen with one load placed as screens place it.
class LoadingScreen : public Screen {
public:
    explicit LoadingScreen(bool ownLine) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(load.waitingBar());
        layout->addWidget(load.reloadingBar());
        if (ownLine) layout->addWidget(load.failedLine());
        layout->addWidget(errorLine());
    }
    Loader load{this};
    QString shown;
    Job ask(Completion<QString> answer) {
        const auto keep = [this](QString text) { shown = text; };
        return load.run(answerOf(answer), keep);
    }
};

bool visible(QWidget* widget) { return widget->isVisible(); }

}  // namespace

class TestJob : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { appLanguage().set(AppLanguage::nl); }

    // A failure no waiter takes goes to the owner's screen, or to the log when there is none.
    void aFailureNobodyAwaitsIsReported_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("a screen") << "screen" << true;
        QTest::newRow("a widget on a screen") << "widget" << true;
        QTest::newRow("a plain object") << "object" << false;
    }
    void aFailureNobodyAwaitsIsReported() {
        QFETCH(QString, owner);
        QFETCH(bool, onScreen);
        PlainScreen screen;
        auto* line = screen.errorLine();
        Completion<QString> answer;
        if (owner == "screen") {
            auto* runner = new Runner<Screen>(&screen);
            runner->wait(answer);  // not awaited
        } else if (owner == "widget") {
            auto* runner = new Runner<QWidget>(&screen);
            runner->wait(answer);
        } else {
            auto* runner = new Runner<QObject>(this);
            runner->wait(answer);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("A job of .* failed and nobody awaited it: the service is down"));
        }
        answer.complete("fail:the service is down");
        settle();
        if (owner == "screen") {
            // The runner itself is the nearest screen.
            auto* runner = screen.findChild<Runner<Screen>*>();
            QCOMPARE(runner->errorShown(), QString("Exception: the service is down"));
        } else if (onScreen) {
            QCOMPARE(screen.errorShown(), QString("Exception: the service is down"));
            QCOMPARE(line->text(), QString("Exception: the service is down"));
        } else {
            QVERIFY(screen.errorShown().isEmpty());
        }
    }

    void aFailureTakenByAWaiterIsNotReportedAgain() {
        PlainScreen screen;
        auto* runner = new Runner<QWidget>(&screen);
        {
            Completion<QString> answer;
            Job job = runner->wait(answer);
            answer.complete("fail:no");
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(job));
        }  // the failed job's last handle goes
        QVERIFY(screen.errorShown().isEmpty());
    }

    // Every waiter of one job resumes, and each gets its failure.
    void everyWaiterResumes_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("answer") << false;
        QTest::newRow("failure") << true;
    }
    void everyWaiterResumes() {
        QFETCH(bool, fail);
        Runner<QObject> runner;
        Completion<QString> answer;
        Job job = runner.wait(answer);
        int resumed = 0, failures = 0;
        const auto waiter = [&](Job awaited) -> QCoro::Task<> {
            try {
                co_await awaited;
            } catch (const std::runtime_error&) {
                ++failures;
            }
            ++resumed;
        };
        QCoro::Task<> first = waiter(job);
        QCoro::Task<> second = waiter(job);
        QCoro::Task<> third = waiter(job);
        answer.complete(fail ? "fail:no" : "yes");
        QTRY_COMPARE(resumed, 3);
        QCOMPARE(failures, fail ? 3 : 0);
        QCOMPARE(runner.reached, fail ? 0 : 1);
    }

    // Overlapping runs: only the newest one sets what is shown, its failure or its answer.
    void onlyTheNewestRunCounts_data() {
        QTest::addColumn<QString>("first");   // answer of the older run
        QTest::addColumn<QString>("second");  // answer of the newer run
        QTest::addColumn<QString>("order");   // which answers first: "old" or "new"
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        QTest::newRow("older answers late") << "old" << "new" << "new" << "new" << "";
        QTest::newRow("older answers early") << "old" << "new" << "old" << "new" << "";
        QTest::newRow("older fails late") << "fail:old broke" << "new" << "new" << "new" << "";
        QTest::newRow("newer fails, older answers late") << "old" << "fail:new broke" << "new" << "" << "Exception: new broke";
    }
    void onlyTheNewestRunCounts() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, order);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        LoadingScreen screen(true);
        screen.show();
        Completion<QString> older, newer;
        screen.ask(older);
        screen.ask(newer);
        if (order == "old") {
            older.complete(first);
            settle();
            QVERIFY(screen.load.running());  // the newer run is still on its way
            newer.complete(second);
        } else {
            newer.complete(second);
            settle();
            older.complete(first);
        }
        settle();
        QCOMPARE(screen.shown, shown);
        QCOMPARE(screen.load.error(), error);
        QCOMPARE(screen.load.failedLine()->text(), error);
        QVERIFY(!screen.load.running());
        QVERIFY(screen.errorShown().isEmpty());  // the load has its own line
    }

    // What is shown stays through a reload and a failed reload; the bars show which load runs.
    void aReloadKeepsWhatIsShown() {
        LoadingScreen screen(true);
        screen.show();
        QVERIFY(visible(screen.load.waitingBar()));
        Completion<QString> first;
        screen.ask(first);
        QVERIFY(visible(screen.load.waitingBar()));
        QVERIFY(!visible(screen.load.reloadingBar()));
        first.complete("one");
        settle();
        QCOMPARE(screen.shown, QString("one"));
        QVERIFY(!visible(screen.load.waitingBar()));

        Completion<QString> again;
        screen.ask(again);
        QVERIFY(visible(screen.load.reloadingBar()));
        QVERIFY(!visible(screen.load.waitingBar()));
        again.complete("fail:gone");
        settle();
        QCOMPARE(screen.shown, QString("one"));
        QVERIFY(screen.load.loaded());
        QVERIFY(screen.load.failed());
        QVERIFY(!visible(screen.load.reloadingBar()));
        QVERIFY(!visible(screen.load.failedLine()));  // the earlier answer is still shown
    }

    // A failure follows a language switch, in the failed line or in the screen's error line.
    void aFailureFollowsTheLanguage_data() {
        QTest::addColumn<bool>("ownLine");
        QTest::newRow("failed line") << true;
        QTest::newRow("screen's error line") << false;
    }
    void aFailureFollowsTheLanguage() {
        QFETCH(bool, ownLine);
        LoadingScreen screen(ownLine);
        screen.load.setFailureText({QStringLiteral("Laden mislukt."), QStringLiteral("Loading failed."),
                                    QStringLiteral("فشل التحميل.")});
        screen.show();
        Completion<QString> answer;
        screen.ask(answer);
        answer.complete("fail:x");
        settle();
        QLabel* line = ownLine ? static_cast<QLabel*>(screen.load.failedLine()) : screen.errorLine();
        QVERIFY(visible(line));
        QCOMPARE(line->text(), QString("Laden mislukt."));
        QVERIFY(!visible(screen.load.waitingBar()));
        appLanguage().set(AppLanguage::en);
        QCOMPARE(line->text(), QString("Loading failed."));
        QCOMPARE(screen.load.error(), QString("Loading failed."));
    }

    // The screen goes while a run waits: nothing of the run goes on (AddressSanitizer reports a
    // touch of the deleted screen), and the run counts as ended.
    void aRunEndsWithItsScreen() {
        auto* screen = new LoadingScreen(false);
        Completion<QString> answer;
        Job job = screen->ask(answer);
        delete screen;
        answer.complete("late");
        await(job);
        QVERIFY(job.done());
    }
};

QTEST_MAIN(TestJob)
#include "test_job.moc"
