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
// test, or by another job, by several at once): every waiter resumes on the next turn of the event
// loop after the job ended, and a failure of the job is rethrown in each. A failure that no waiter
// took is not lost: when the last handle on the job goes, it is shown in the error line of the
// job's screen (the object itself or its nearest Screen ancestor) or, without one, written to the
// log as a warning. A job that ended because its object went away counts as ended without a
// failure.
//
// Rules: only member functions of QObjects return Job; work that returns a value is a free
// QCoro::Task over `Api&` that touches no widget.
//
// How a job ends when its object is gone: the awaitable is handed a relay, a tiny coroutine of its
// own, in place of the job. When the awaitable answers it resumes the relay, and the relay either
// resumes the job (object still there) or destroys the job's suspended frame: the locals are
// destroyed as at the end of a scope, nothing is thrown, and the promise counts the job as ended.
//
// GCC 12 destroys objects it never made in four coroutine shapes: a co_await inside a conditional
// expression (the untaken branch's awaitable and result are destroyed too), a conditional inside a
// co_await expression (the temporary it yields is destroyed twice), a lambda inside a co_await
// expression (its captures are destroyed twice) and a braced temporary there (destroyed twice).
// Unoptimised builds may hide it; optimised ones corrupt the heap. Write each co_await as a plain
// statement or the initialiser of a local, an `if`/`else` in place of `?:`, and name lambdas, braced
// values and chosen values in variables first; test_coroutine_shapes fails on these shapes.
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
#include <vector>

namespace quorvel {

namespace job_detail {

struct State {
    bool done = false;
    std::exception_ptr failure;
    // A waiter took the failure: it was rethrown there, so it is not reported as lost.
    bool failureTaken = false;
    QPointer<QObject> owner;
    std::vector<std::coroutine_handle<>> waiters;
    void finish() {
        if (done) return;
        done = true;
        for (const std::coroutine_handle<> next : std::exchange(waiters, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
        }
    }
    // The last handle on the job is gone: a failure nobody awaited is reported, not lost.
    ~State();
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

// The coroutine an awaitable resumes in place of a job: it starts suspended, and when resumed it
// carries on with the job or, once the job's object is gone, destroys the job's frame. It frees
// itself when it ends.
struct Relay {
    struct promise_type {
        Relay get_return_object() noexcept { return Relay{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

// Resumes the job if its owner is still there, otherwise ends it by destroying its frame.
Relay relayTo(std::coroutine_handle<> job, QPointer<QObject> owner);

// Wraps one awaitable of a job: suspends as the awaitable does, but is resumed through a relay
// that ends the job if its object went away meanwhile.
template <class A>
class BoundAwait {
    using Stored = std::conditional_t<std::is_lvalue_reference_v<A>, A, std::remove_cvref_t<A>>;
    using Inner = std::remove_cvref_t<decltype(awaiterOf(std::declval<Stored&>()))>;

public:
    BoundAwait(QObject* owner, A&& awaitable)
        : owner_(owner), awaitable_(std::forward<A>(awaitable)), inner_(awaiterOf(awaitable_)) {}

    // An object already gone never lets the job run on, not even past a ready awaitable.
    bool await_ready() { return owner_ && inner_.await_ready(); }

    std::coroutine_handle<> await_suspend(std::coroutine_handle<> job) {
        if (!owner_) {
            // Nothing of this awaiter may be touched after the frame that holds it is destroyed.
            job.destroy();
            return std::noop_coroutine();
        }
        const std::coroutine_handle<> relay = relayTo(job, owner_).handle;
        using Result = decltype(inner_.await_suspend(relay));
        if constexpr (std::is_void_v<Result>) {
            inner_.await_suspend(relay);
            return std::noop_coroutine();
        } else if constexpr (std::is_same_v<Result, bool>) {
            if (inner_.await_suspend(relay)) return std::noop_coroutine();
            relay.destroy();  // answered at once: the job goes on, its object is still there
            return job;
        } else {
            return inner_.await_suspend(relay);
        }
    }

    decltype(auto) await_resume() { return inner_.await_resume(); }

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
        explicit promise_type(Self& self, Args&...) : owner(&self) {
            state->owner = &self;
        }

        Job get_return_object() { return Job(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept {
            state->finish();
            return {};
        }
        void return_void() noexcept {}
        // A job whose object went away is destroyed at its suspension point and never gets here;
        // its promise's destructor counts it as ended.
        ~promise_type() { state->finish(); }
        void unhandled_exception() noexcept { state->failure = std::current_exception(); }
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
        // Every waiter resumes once the job ended, and each of them gets its failure.
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        void await_resume() const {
            if (!state->failure) return;
            state->failureTaken = true;
            std::rethrow_exception(state->failure);
        }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    explicit Job(std::shared_ptr<job_detail::State> state) : state_(std::move(state)) {}
    std::shared_ptr<job_detail::State> state_;
};

}  // namespace quorvel
