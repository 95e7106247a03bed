// Coroutines bound to the object that runs them.
//
// A screen's flows are member coroutines returning `Job`:
//
//     Job TwoStepPage::confirm() {
//         const QJsonObject done = co_await signin::confirmTwoStep(api_, code);
//         recoveryCodes_ = ...;   // never runs once the page is gone
//     }
//
// The promise takes the object from the member coroutine's own `this` and keeps a QPointer to it.
// Every co_await inside the job is wrapped: when the awaited thing answers and the object is gone
// by then, the job ends quietly at that point, so nothing after a co_await ever touches a deleted
// screen and nobody writes that check by hand.
//
// A job starts at once and runs on by itself ("fire and forget"). It can also be awaited (by a
// test, or by another job): the waiter resumes on the next turn of the event loop after the job
// ended, and a failure of the job is rethrown there. A job that ended because its object went away
// counts as ended without a failure.
//
// Rules: only member functions of QObjects return Job; work that returns a value is a free
// QCoro::Task over `Api&` that touches no widget; screen code never catches (...), which would
// also catch the private signal that ends a job.
//
// GCC 12: a lambda written inside a co_await expression may destroy its captures twice, and a
// braced list there fails to compile. Name the lambda (or the list) in a variable first.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace quorvel {

namespace job_detail {

// Thrown into a job when its object is gone; not a std::exception, so `catch (const
// std::exception&)` in a flow never stops it.
struct Gone {};

// Whether bound jobs check their object (always, but for the test that shows what happens
// without the check).
bool& binding();

struct State {
    bool done = false;
    std::exception_ptr failure;
    std::coroutine_handle<> waiter;
    void finish() {
        done = true;
        if (auto next = std::exchange(waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
        }
    }
};

template <class A>
decltype(auto) awaiterOf(A&& awaitable) {
    if constexpr (requires { std::forward<A>(awaitable).operator co_await(); })
        return std::forward<A>(awaitable).operator co_await();
    else if constexpr (requires { operator co_await(std::forward<A>(awaitable)); })
        return operator co_await(std::forward<A>(awaitable));
    else
        return std::forward<A>(awaitable);
}

// Wraps one awaitable of a job: suspends and resumes as the awaitable does, then ends the job if
// its object went away meanwhile.
template <class A>
class BoundAwait {
    using Stored = std::conditional_t<std::is_lvalue_reference_v<A>, A, std::remove_cvref_t<A>>;
    using Inner = std::remove_cvref_t<decltype(awaiterOf(std::declval<Stored&>()))>;

public:
    BoundAwait(QObject* owner, A&& awaitable)
        : owner_(owner), awaitable_(std::forward<A>(awaitable)), inner_(awaiterOf(awaitable_)) {}

    bool await_ready() { return inner_.await_ready(); }
    template <class H>
    decltype(auto) await_suspend(H handle) {
        return inner_.await_suspend(handle);
    }
    decltype(auto) await_resume() {
        if (!owner_ && binding()) throw Gone{};
        return inner_.await_resume();
    }

private:
    QPointer<QObject> owner_;
    Stored awaitable_;
    Inner inner_;
};

}  // namespace job_detail

class Job {
public:
    struct promise_type {
        template <class Self, class... Args>
            requires std::derived_from<std::remove_cvref_t<Self>, QObject>
        explicit promise_type(Self& self, Args&...) : owner(&self) {}

        Job get_return_object() { return Job(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept {
            state->finish();
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {
            try {
                throw;
            } catch (const job_detail::Gone&) {
                // The object went away while the job waited: it ends here, quietly.
            } catch (...) {
                state->failure = std::current_exception();
            }
        }
        template <class A>
        auto await_transform(A&& awaitable) {
            return job_detail::BoundAwait<A>(owner.data(), std::forward<A>(awaitable));
        }

        QPointer<QObject> owner;
        std::shared_ptr<job_detail::State> state = std::make_shared<job_detail::State>();
    };

    bool done() const { return state_->done; }

    struct Awaiter {
        std::shared_ptr<job_detail::State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
        void await_resume() const {
            if (state->failure) std::rethrow_exception(std::exchange(state->failure, {}));
        }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    explicit Job(std::shared_ptr<job_detail::State> state) : state_(std::move(state)) {}
    std::shared_ptr<job_detail::State> state_;
};

}  // namespace quorvel
