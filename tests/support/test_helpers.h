// Small helpers shared by the client tests.
#pragma once

#include "core/platform.h"
#include "ui/page_stack.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <QEventLoop>

#include <exception>
#include <optional>

#include <memory>

namespace quorvel::testing {

// Runs a task to its end in a nested event loop (tests only; the app never blocks). A failure of the
// task is thrown here. (QCoro::waitFor of this QCoro version never returns when the task throws.)
template <class T>
T await(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    runner();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<>&& task) {
    auto wrapped = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    await(wrapped(std::move(task)));
}

// Runs a screen's job to its end (tests only).
inline QCoro::Task<> jobDone(Job job) { co_await job; }
inline void await(Job job) { await(jobDone(std::move(job))); }

// A window as the root shows a screen: a page stack over `base`, shown at `width` × `height`.
// Returns the stack; the window owns it.
PageStack* showOnStack(std::unique_ptr<QWidget>& window, QWidget* base, int width = 800, int height = 900);

// Gives the process a fresh in-memory secure store and returns it.
MemorySecureStore& freshSecureStore();

// A clock the test sets.
class FixedClock : public Clock {
public:
    QDateTime now() const override { return at; }
    QDateTime at = QDateTime::currentDateTimeUtc();
};
FixedClock& fixedClock();

}  // namespace quorvel::testing
