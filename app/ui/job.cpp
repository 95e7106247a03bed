#include "ui/job.h"

namespace quorvel::job_detail {

bool& binding() {
    static bool on = true;
    return on;
}

}  // namespace quorvel::job_detail
