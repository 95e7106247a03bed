/*
 * Runs an action under a Busy record: messages cleared, render, await, error text kept on failure,
 * render again; returns false when it threw or the guard fails.
 */
#include "async.h"

#include "core/api.h"

namespace quorvel {

QCoro::Task<bool> runBusy(QObject* owner, Busy& busy, std::function<void()> render,
                          std::function<QCoro::Task<>()> action) {
    Guard guard(owner);
    busy.on = true;
    busy.error.clear();
    busy.info.clear();
    render();
    bool ok = true;
    try {
        co_await action();
    } catch (const std::exception& e) {
        ok = false;
        if (guard) busy.error = errorText(e);
    }
    if (!guard) co_return false;
    busy.on = false;
    render();
    co_return ok;
}

}  // namespace quorvel
