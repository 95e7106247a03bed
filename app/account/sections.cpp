/*
 * Builds the account area's pages and cards for a business's home and returns them as plain Page
 * or QWidget pointers, so callers never see the concrete types. Each function returns a new widget
 * with no parent, which the caller then owns.
 */
#include "account/sections.h"

#include "account/account_page.h"
#include "account/account_reminders.h"
#include "account/address_field.h"
#include "account/dpa_consent.h"
#include "account/passkeys.h"
#include "account/team_page.h"
#include "account/two_step.h"

namespace quorvel::account {

// An unknown entry name yields nullptr; the passkeys and twoStep pages need only the business's
// Api.
Page* menuPage(const QString& entry, const Business& business) {
    if (entry == QLatin1String("account")) return new AccountPage(business);
    if (entry == QLatin1String("team")) return new TeamPage(business);
    if (entry == QLatin1String("passkeys")) return new PasskeysPage(business.api());
    if (entry == QLatin1String("twoStep")) return new TwoStepPage(business.api());
    return nullptr;
}

Page* securitySetupPage(Api& api, bool required) { return new SecuritySetupPage(api, required); }

QWidget* remindersCard(Api& api) { return new AccountReminders(api); }

QWidget* agreementCard(const Business& business) { return new DpaConsentCard(business); }

QWidget* addressField(const l10n::Text& label, const QString& initial, QObject* receiver,
                      std::function<void(const std::optional<QString>&)> changed) {
    auto* field = new AddressField(label, initial);
    // Because receiver is the connection's context, the callback stops firing once receiver is
    // destroyed.
    QObject::connect(field, &AddressField::addressChanged, receiver, std::move(changed));
    return field;
}

}  // namespace quorvel::account
