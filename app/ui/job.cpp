#include "ui/job.h"

namespace quorvel::job_detail {

Relay relayTo(std::coroutine_handle<> job, QPointer<QObject> owner) {
    if (owner)
        job.resume();
    else
        job.destroy();
    co_return;
}

}  // namespace quorvel::job_detail
