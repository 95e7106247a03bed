// The async idioms every screen uses.
//
//   auto guard = Guard(this);          // at the start of a coroutine
//   auto x = co_await api.request(...);
//   if (!guard) co_return;             // after every co_await: the screen may be gone
//
// GCC 12: a lambda written inside a co_await expression (co_await runBusy(..., [this, text] {...}))
// may destroy its captures twice, and a braced list there fails to compile. Name the lambda (or
// the list) in a variable first, then co_await.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <tuple>

namespace quorvel {

using Guard = QPointer<QObject>;

// Several loads at once: the tasks are already running; this waits for all of them.
template <class... T>
QCoro::Task<std::tuple<T...>> whenAll(QCoro::Task<T>... tasks) {
    co_return std::tuple<T...>{co_await std::move(tasks)...};
}

// State of the busy pattern, kept by the screen that runs actions.
struct Busy {
    bool on = false;
    QString error;  // the error line; empty: hidden
    QString info;   // the success line; empty: hidden
};

// Runs one action the way every action runs: busy on (render disables what could start another) →
// clear the lines → the action (call, reload, success text) → busy off in every case. A failure
// goes into the error line as its text form. Nothing is touched once `owner` is gone. True when
// the action succeeded.
QCoro::Task<bool> runBusy(QObject* owner, Busy& busy, std::function<void()> render,
                          std::function<QCoro::Task<>()> action);

}  // namespace quorvel
