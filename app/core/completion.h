// A value that arrives later, awaited by one coroutine. It completes once; the waiter resumes on the
// next turn of the event loop (never inside the code that completed it, such as a destructor).
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>

namespace quorvel {

template <class T>
class Completion {
    struct State {
        std::optional<T> value;
        bool done = false;
        std::coroutine_handle<> waiter;
    };

public:
    bool done() const { return state_->done; }

    void complete(T value) {
        if (state_->done) return;
        state_->value = std::move(value);
        state_->done = true;
        if (auto waiter = std::exchange(state_->waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
        T await_resume() { return std::move(*state->value); }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorvel
