#include "onboarding/calls.h"

#include "core/api.h"
#include "core/json.h"

namespace quorvel {

namespace {
QCoro::Task<QJsonObject> profile(Api& api) {
    const QJsonValue response = co_await api.request(QStringLiteral("/auth/profile"));
    co_return js::object(response.toObject(), QStringLiteral("profile"));
}
}  // namespace

QCoro::Task<bool> onboardingDone(Api& api) {
    try {
        const auto p = co_await profile(api);
        const auto completed = p.value(QStringLiteral("completed"));
        // Done exactly when the profile says so; only a failed read counts as done.
        co_return completed.isBool() && completed.toBool();
    } catch (const std::exception&) {
        co_return true;
    }
}

QCoro::Task<bool> isBookkeeper(Api& api) {
    try {
        const auto p = co_await profile(api);
        co_return js::str(p, QStringLiteral("userKind")) == QLatin1String("ACCOUNTANT");
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace quorvel
