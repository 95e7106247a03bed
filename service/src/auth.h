// Signing in and account security: passwords, sessions, two-step sign-in, passkeys and new
// passwords by mail.
#pragma once

#include "service.h"

namespace quorvel::service {

// A sign-in address as it is looked up: trimmed, lower case.
std::string normalizedAddress(const std::string& text);
// Throws 400 PASSWORD_TOO_SHORT unless the password is long enough for a new password.
void checkNewPassword(const std::string& password);
// Two-step sign-in (mfa.cpp): whether it is on, and the challenge a correct password gets then.
bool twoStepEnabled(Store& db, std::int64_t userId);
json twoStepChallenge(Ctx& ctx, std::int64_t userId);

void installAuth(Service& svc);
void installTwoStep(Service& svc);
void installPasskeys(Service& svc);
void installPasswordReset(Service& svc);

}  // namespace quorvel::service
