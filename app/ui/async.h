// Waiting for several loads at once. Screens' own flows are bound jobs (ui/job.h) and their actions
// run through the busy pattern of the screen base (ui/screen.h).
#pragma once

#include <QCoro/QCoroTask>

#include <tuple>

namespace quorvel {

// Several loads at once: the tasks are already running; this waits for all of them.
template <class... T>
QCoro::Task<std::tuple<T...>> whenAll(QCoro::Task<T>... tasks) {
    co_return std::tuple<T...>{co_await std::move(tasks)...};
}

}  // namespace quorvel
