// Reads of the signed-in account's profile, used by the root and the sign-in screen.
#pragma once

#include <QCoro/QCoroTask>

namespace quorvel {

class Api;

// True exactly when the profile's "completed" is the boolean true; a failed read counts as done, so
// an unreachable profile never traps the user in onboarding.
QCoro::Task<bool> onboardingDone(Api& api);
// True when the profile's "userKind" is "ACCOUNTANT"; any failure gives false.
QCoro::Task<bool> isBookkeeper(Api& api);

}  // namespace quorvel
