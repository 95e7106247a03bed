// The shared UI layer: page stacks, awaited dialogs, the bottom sheet, the busy pattern, whenAll.
#include "core/api.h"
#include "core/l10n.h"
#include "test_helpers.h"
#include "ui/async.h"
#include "ui/dialogs.h"
#include "ui/language_picker.h"
#include "ui/page_stack.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// Awaits a page's result and records it, as a screen does.
struct Caller : QObject {
    // Empty until the pushed page closes; it then holds the page's result, which is an invalid
    // QVariant when the page closed without one.
    std::optional<QVariant> result;
    // The push happens before open returns, since the tests check the stack depth right after
    // calling it; the co_await then yields the page's result.
    Job open(PageStack& stack, Page* page) { result = co_await stack.push(page); }
};

// A screen with one action, to drive the busy pattern as screens do.
class ActionScreen : public Screen {
public:
    // busy() as seen by each render; one run of the action gives {true, false}.
    QList<bool> seenBusy;
    // calls counts each start of save; after counts only the starts that went on past the wait.
    int calls = 0;
    int after = 0;
    bool fail = false;
    bool ownText = false;
    // With ownText set, act gets ownFailure first, whose text then replaces the default error for
    // a failure.
    Job start() { return ownText ? act(&ActionScreen::ownFailure, &ActionScreen::save) : act(&ActionScreen::save); }

protected:
    void render() override { seenBusy << busy(); }

private:
    // The three strings are Dutch, English and Arabic, in that order; busyPatternRunsEveryStep
    // reads "Own text" while the language is English.
    static std::optional<l10n::Text> ownFailure(const std::exception&) {
        return l10n::Text{QStringLiteral("Eigen tekst"), QStringLiteral("Own text"), QStringLiteral("نص خاص")};
    }
    Job save() {
        ++calls;
        // The wait leaves room to delete the screen, or to start again, while the action is still
        // running.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        ++after;
        // act turns this into the error line; busyPatternRunsEveryStep expects "Exception: Action
        // failed (500)" from it.
        if (fail) throw ApiError(500, "X", "Action failed (500)", "/auth/mfa");
        showInfo({QStringLiteral("Opgeslagen"), QStringLiteral("Saved"), QStringLiteral("تم الحفظ")});
    }
};


// A screen whose flow keeps the answer in a member and swallows a failure: the form that once
// looked like it touched a deleted screen.
class KeepingScreen : public Screen {
public:
    QString kept;
    // Both the assignment and the catch block write into the screen after the wait, which is what
    // aCaughtAnswerIsNotKeptByAScreenThatIsGone exercises.
    Job load(QCoro::Task<QString> answer) {
        try {
            kept = co_await std::move(answer);
        } catch (const std::exception& failure) {
            kept = QString::fromUtf8(failure.what());
        }
        // Appended on both paths, giving "answer (kept)" or "it broke (kept)".
        kept += QStringLiteral(" (kept)");
    }
};

QCoro::Task<QString> answerLater(bool fail) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (fail) throw std::runtime_error("it broke");
    co_return QStringLiteral("answer");
}

QCoro::Task<int> later(int value) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    co_return value;
}

// Fails after 5 ms, sooner than the 10 ms of later, so whenAll meets the failure while the other
// load still waits.
QCoro::Task<QString> failing() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    throw std::runtime_error("it broke");
}

// Counts the objects a job keeps in its frame.
struct Tally {
    // Equal counts mean each held object, copies included, was destroyed exactly once.
    int made = 0;
    int destroyed = 0;
};
struct Held {
    Tally* tally;
    explicit Held(Tally* t) : tally(t) { ++tally->made; }
    // A copy counts as made too, so a copy in a frame cannot pass for a leak.
    Held(const Held& other) : tally(other.tally) { ++tally->made; }
    ~Held() { ++tally->destroyed; }
};

// A job that waits on another job of the same screen, each with a local in its frame.
class HoldingScreen : public Screen {
public:
    // outer awaits inner, and each keeps one Held in its frame, so two exist while both jobs wait.
    explicit HoldingScreen(Tally* t) : tally(t) {}
    Tally* tally;
    // Raised after each wait; it reaches 2 when both jobs ran to their end.
    int reached = 0;
    Job inner() {
        Held local(tally);
        co_await later(1);
        ++reached;
    }
    Job outer() {
        Held local(tally);
        co_await inner();
        ++reached;
    }
};

// Returns the first visible top-level widget of type T, or nullptr; ask shows its dialog as a
// top-level window, so this finds it.
template <class T>
T* topLevel() {
    for (auto* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible()) return found;
    return nullptr;
}

}  // namespace

class TestUi : public QObject {
    Q_OBJECT
private slots:
    // how picks the way the page is closed; only finish gives a value, and every other way gives
    // an invalid QVariant.
    void pageClosesWithItsResult_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("finish with a record") << 0 << QVariant(QVariantMap{{"id", 7}});
        QTest::newRow("Escape") << 1 << QVariant();
        QTest::newRow("back button") << 2 << QVariant();
        QTest::newRow("mouse back button") << 3 << QVariant();
        QTest::newRow("stack deleted") << 4 << QVariant();
    }
    void pageClosesWithItsResult() {
        QFETCH(int, how);
        QFETCH(QVariant, expected);
        // The stack is built on a base widget; depth counts the pages pushed above it: 1 after the
        // push and 0 once the page has closed.
        auto* stack = new PageStack(new QWidget);
        stack->resize(600, 400);
        stack->show();
        Caller caller;
        auto* page = new Page;
        caller.open(*stack, page);
        QCOMPARE(stack->depth(), 1);
        QCOMPARE(PageStack::of(page), stack);
        switch (how) {
            case 0: page->finish(expected); break;
            case 1: QTest::keyClick(page, Qt::Key_Escape); break;
            case 2: QTest::mouseClick(page->findChild<QToolButton*>("back"), Qt::LeftButton); break;
            case 3: QTest::mouseClick(page, Qt::BackButton); break;
            // Deleting the stack still resumes the caller, with an invalid result; stack is set to
            // null so the end skips the checks on it.
            case 4: delete stack; stack = nullptr; break;
        }
        QTRY_VERIFY(caller.result.has_value());
        QCOMPARE(*caller.result, expected);
        if (stack) {
            QCOMPARE(stack->depth(), 0);
            delete stack;
        }
    }

    // With setLeavable(false), Escape, the mouse back button and back() all leave the page in
    // place; only finish closes it.
    void requiredPageCannotBeLeftByBack() {
        PageStack stack(new QWidget);
        stack.show();
        Caller caller;
        auto* page = new Page;
        page->setLeavable(false);
        caller.open(stack, page);
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::mouseClick(page, Qt::BackButton);
        QVERIFY(!page->back());
        // Gives a delayed close time to happen before checking that none did.
        QTest::qWait(20);
        QCOMPARE(stack.depth(), 1);
        QVERIFY(!caller.result);
        page->finish(true);
        QTRY_COMPARE(caller.result.value_or(QVariant()), QVariant(true));
    }

    // Two stacks in one window work apart: finishing the second stack's page leaves the first
    // stack's page, even while hidden, with its typed text.
    void stacksSideBySideKeepTheirPagesAndText() {
        QWidget window;
        auto* first = new PageStack(new QWidget, &window);
        auto* second = new PageStack(new QWidget, &window);
        window.show();
        Caller a, b;
        auto* pageA = new Page;
        auto* edit = new QLineEdit;
        pageA->body()->addWidget(edit);
        a.open(*first, pageA);
        b.open(*second, new Page);
        QTest::keyClicks(edit, "typed");
        first->hide();
        second->top()->finish(1);
        QTRY_COMPARE(b.result.value_or(QVariant()), QVariant(1));
        first->show();
        QCOMPARE(first->depth(), 1);
        QCOMPARE(edit->text(), QString("typed"));
        // popToFirst closes the remaining page, and its caller gets a result.
        first->popToFirst();
        QTRY_VERIFY(a.result.has_value());
        QCOMPARE(first->depth(), 0);
    }

    void dialogAnswers_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("primary button") << 0 << QVariant(true);
        QTest::newRow("other button") << 1 << QVariant(false);
        QTest::newRow("Escape") << 2 << QVariant();
        QTest::newRow("parent gone") << 3 << QVariant();
    }
    void dialogAnswers() {
        QFETCH(int, how);
        QFETCH(QVariant, expected);
        auto* parent = new QWidget;
        parent->show();
        std::optional<QVariant> answer;
        // The third field marks the primary choice, the one the "primary button" row clicks.
        const QList<Choice> choices = {{"No", false}, {"Yes", true, true}};
        // A coroutine lambda, so ask can be awaited from a test slot that does not itself wait;
        // the answer lands in answer.
        auto asking = [&]() -> QCoro::Task<> { answer = co_await ask(parent, "Title", "Text", choices); };
        asking();
        auto* dialog = topLevel<AwaitedDialog>();
        QVERIFY(dialog);
        const auto buttons = dialog->findChildren<QPushButton*>();
        switch (how) {
            case 0:
            case 1:
                for (auto* button : buttons)
                    if (button->text() == (how == 0 ? "Yes" : "No")) QTest::mouseClick(button, Qt::LeftButton);
                break;
            case 2: QTest::keyClick(dialog, Qt::Key_Escape); break;
            // The ask ends with an invalid answer when its parent goes; the delete at the end is
            // then a no-op on nullptr.
            case 3: delete parent; parent = nullptr; break;
        }
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, expected);
        delete parent;
    }

    void undismissibleDialogIgnoresEscape() {
        QWidget parent;
        parent.show();
        std::optional<QVariant> answer;
        const QList<Choice> choices = {{"OK", 1, true}};
        // The last argument, false, makes the dialog ignore Escape, so only a button answers it.
        auto asking = [&]() -> QCoro::Task<> { answer = co_await ask(&parent, "T", "X", choices, false); };
        asking();
        auto* dialog = topLevel<AwaitedDialog>();
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::qWait(20);
        QVERIFY(!answer);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_COMPARE(answer.value_or(QVariant()), QVariant(1));
    }

    void bottomSheetClosesBesideItWithNothing() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* sheet = new BottomSheet(&window);
        auto* button = new QPushButton("Pick");
        sheet->content()->addWidget(button);
        std::optional<QVariant> answer;
        auto opening = [&]() -> QCoro::Task<> { answer = co_await sheet->open(); };
        opening();
        // A click at the sheet's top-left corner, away from its content, closes it with an invalid
        // QVariant.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->isValid());

        auto* second = new BottomSheet(&window);
        auto* choose = new QPushButton("Choose");
        // close(42) ends the second sheet's open with 42.
        QObject::connect(choose, &QPushButton::clicked, second, [second] { second->close(42); });
        second->content()->addWidget(choose);
        answer.reset();
        auto again = [&]() -> QCoro::Task<> { answer = co_await second->open(); };
        again();
        QTest::mouseClick(choose, Qt::LeftButton);
        QTRY_COMPARE(answer.value_or(QVariant()), QVariant(42));
    }

    void busyPatternRunsEveryStep() {
        appLanguage().set(AppLanguage::en);
        ActionScreen screen;
        // A stale error is shown before the action; a successful run clears it.
        screen.showError(l10n::Text{"oud", "old", "قديم"});
        await((screen.start()));
        QCOMPARE(screen.seenBusy, QList<bool>({true, false}));
        QCOMPARE(screen.errorShown(), QString());
        QCOMPARE(screen.infoShown(), QString("Saved"));

        screen.fail = true;
        // A failing run ends not busy, clears the info line and shows the error's English text.
        await((screen.start()));
        QVERIFY(!screen.busy());
        QCOMPARE(screen.infoShown(), QString());
        QCOMPARE(screen.errorShown(), QString("Exception: Action failed (500)"));
        // The line keeps what failed: it follows a language switch.
        appLanguage().set(AppLanguage::nl);
        QCOMPARE(screen.errorShown(), QString("Exception: Actie mislukt (500)"));
        // English again for the own-text step; the test ends on Dutch, the language that
        // languagePickerSetsTheLanguage expects at its start.
        appLanguage().set(AppLanguage::en);

        screen.ownText = true;
        await((screen.start()));
        QCOMPARE(screen.errorShown(), QString("Own text"));
        appLanguage().set(AppLanguage::nl);
    }

    void busyPatternStartsOneActionAtATime() {
        ActionScreen screen;
        Job first = screen.start();
        // A start while the first is still busy does not call save again, so calls stays at 1.
        Job second = screen.start();  // a double click while busy
        await((second));
        await((first));
        QCOMPARE(screen.calls, 1);
    }

    void aJobEndsQuietlyWhenItsScreenIsGone() {
        auto* screen = new ActionScreen;
        // start runs save up to its first wait, so calls is already 1 when the screen is deleted
        // during the 20 ms sleep.
        Job job = screen->start();
        QCOMPARE(screen->calls, 1);
        delete screen;
        // The action's wait ends after the screen is gone: nothing after it runs (AddressSanitizer
        // reports any touch of the deleted screen), and the job counts as ended.
        await((job));
        QVERIFY(job.done());
    }

    void aCaughtAnswerIsNotKeptByAScreenThatIsGone_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("answer") << false;
        QTest::newRow("failure caught in the flow") << true;
    }
    void aCaughtAnswerIsNotKeptByAScreenThatIsGone() {
        QFETCH(bool, fail);
        // While the screen lives, the flow keeps what came back.
        {
            KeepingScreen screen;
            // answerLater fails or answers after 20 ms.
            await(screen.load(answerLater(fail)));
            QCOMPARE(screen.kept, fail ? QString("it broke (kept)") : QString("answer (kept)"));
        }
        // Once it is gone, neither the assignment nor the catch block may run (AddressSanitizer
        // reports the write into the deleted screen).
        auto* screen = new KeepingScreen;
        // Deleted while answerLater still waits, so the resumption meets a screen that is gone.
        Job job = screen->load(answerLater(fail));
        delete screen;
        await((job));
        QVERIFY(job.done());
    }

    // A job whose screen went away ends where it waits: what it holds is destroyed exactly once, the
    // job that waited on it ends too, and nothing after either wait runs.
    void aGoneScreensJobsLetGoOfWhatTheyHold() {
        Tally tally;
        auto* screen = new HoldingScreen(&tally);
        Job job = screen->outer();
        // outer and inner both run to their first wait before outer() returns, so both locals
        // exist at this point.
        QCOMPARE(tally.made, 2);
        delete screen;
        await((job));
        QVERIFY(job.done());
        // Each local is destroyed once: neither twice nor never.
        QCOMPARE(tally.destroyed, 2);

        // The same screen kept: both jobs run to their ends.
        Tally kept;
        HoldingScreen alive(&kept);
        await(alive.outer());
        QCOMPARE(alive.reached, 2);
        // With the screen kept alive, made and destroyed match, whatever copies were taken.
        QCOMPARE(kept.destroyed, kept.made);
    }

    void whenAllWaitsForEveryLoad() {
        // whenAll yields the values as a tuple in argument order, here 1 and 2.
        const auto [a, b] = await(whenAll(later(1), later(2)));
        QCOMPARE(a + b, 3);
        // A single failing load makes the whole whenAll throw that load's exception.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(whenAll(later(1), failing())));
    }

    void languagePickerSetsTheLanguage() {
        // The picker is owned here; its menu holds one entry per language: Dutch, English and
        // Arabic.
        std::unique_ptr<QToolButton> picker(languagePicker());
        QCOMPARE(picker->toolTip(), QString("Kies taal"));
        const auto actions = picker->menu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[2]->text(), QString("العربية"));
        // Picking English switches the app language and the tooltip, and checks that entry.
        actions[1]->trigger();
        QCOMPARE(appLanguage().value(), AppLanguage::en);
        QCOMPARE(picker->toolTip(), QString("Choose language"));
        QVERIFY(actions[1]->isChecked());
        // Each entry stays in its own language.
        QCOMPARE(actions[0]->text(), QString("Nederlands"));
        // Back to Dutch for the tests that follow.
        appLanguage().set(AppLanguage::nl);
    }

    void snackBarsShowOneAfterAnother() {
        QWidget host;
        host.resize(600, 400);
        host.show();
        SnackBarHost bars(&host);
        // The second message queues behind the first and shows once the first is gone, within six
        // seconds.
        bars.say("first");
        bars.say("second");
        QCOMPARE(bars.current(), QString("first"));
        QTRY_COMPARE_WITH_TIMEOUT(bars.current(), QString("second"), 6000);
    }
};

// Builds the application and runs each private slot in turn.
QTEST_MAIN(TestUi)
#include "test_ui.moc"
