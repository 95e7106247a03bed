/*
 * Holds the two out-of-line parts of Job: the relay that resumes a suspended job or destroys it
 * once its owner is gone, and the report of a failure nobody awaited.
 */
#include "ui/job.h"

#include "ui/load.h"
#include "ui/screen.h"

#include <QtDebug>

namespace quorvel::job_detail {

Relay relayTo(std::coroutine_handle<> job, QPointer<QObject> owner) {
    // The QPointer is checked when the relay resumes, so it sees an owner deleted while the job
    // waited.
    if (owner)
        job.resume();
    else
        job.destroy();
    co_return;
}

State::~State() {
    if (!failure || failureTaken) return;
    try {
        // Rethrowing is the only way to reach the exception; the owner's screen shows it, and
        // without one it is only logged.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        if (Screen* screen = screenOf(owner.data())) {
            screen->showError(error);
            return;
        }
        qWarning("A job of %s failed and nobody awaited it: %s",
                 owner ? owner->metaObject()->className() : "an object that is gone", error.what());
    } catch (...) {
        qWarning("A job of %s failed with an unknown error and nobody awaited it",
                 owner ? owner->metaObject()->className() : "an object that is gone");
    }
}

}  // namespace quorvel::job_detail
