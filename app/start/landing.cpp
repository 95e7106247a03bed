/*
 * Decides where a signed-in user lands. Unfinished onboarding comes first; otherwise the business
 * list from the server picks a business's home, the office or the no-business screen.
 */
#include "ui/navigation.h"

#include "core/api.h"
#include "core/json.h"
#include "onboarding/calls.h"

#include <QJsonArray>

#include <stdexcept>

namespace quorvel {

QCoro::Task<Landing> land(Api& api, bool checkOnboarding, QString preferred) {
    Landing landing;
    // With checkOnboarding false the onboarding state is not asked for, so only the business list
    // decides.
    if (checkOnboarding && !(co_await onboardingDone(api))) {
        landing.kind = Landing::Onboarding;
        co_return landing;
    }
    const QJsonValue response = co_await api.request(QStringLiteral("/organizations"));
    if (!response.isArray()) throw std::runtime_error("the business list is not a list");
    const QJsonArray list = response.toArray();
    if (list.isEmpty()) {
        const bool bookkeeper = co_await isBookkeeper(api);
        landing.kind = bookkeeper ? Landing::Office : Landing::NoBusiness;
        co_return landing;
    }
    // A preferred id that matches no record falls through to the count rules below, so a single
    // business still opens its home.
    if (!preferred.isEmpty()) {
        for (const auto& record : js::objects(list)) {
            if (js::text(record, QStringLiteral("id")) == preferred) {
                landing.kind = Landing::Home;
                landing.organization = record;
                // Example: preferring b among three businesses gives b's home with viaOffice true.
                landing.viaOffice = list.size() >= 2;
                co_return landing;
            }
        }
    }
    if (list.size() >= 2) {
        landing.kind = Landing::Office;
        co_return landing;
    }
    if (!list.first().isObject()) throw std::runtime_error("the business is not a record");
    landing.kind = Landing::Home;
    landing.organization = list.first().toObject();
    co_return landing;
}

}  // namespace quorvel
