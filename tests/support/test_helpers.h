// Small helpers shared by the client tests.
#pragma once

#include "core/platform.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorvel::testing {

// Runs a task to its end in a nested event loop (tests only; the app never blocks).
template <class T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
inline void await(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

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
