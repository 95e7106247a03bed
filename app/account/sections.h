// What the account adds to a business's home: the account menu, the pages it leads to, the security
// set-up a home asks for, and the notice cards (reminders, the processing agreement).
#pragma once

#include "account/account_menu.h"
#include "core/business.h"

#include "core/l10n.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace quorvel {

class Api;
class Page;

namespace account {

// The page of a menu entry ("account", "team", "passkeys", "twoStep"), or none for another entry.
Page* menuPage(const QString& entry, const Business& business);
// Sends an account that must be secured to two-step sign-in (`required`: it cannot be skipped).
Page* securitySetupPage(Api& api, bool required);
// The reminders about the account (confirm the e-mail address, secure the account).
QWidget* remindersCard(Api& api);
// The processing agreement the owner of a business that waits for verification is asked to accept.
QWidget* agreementCard(const Business& business);
// A Dutch street address field for another area's form (account/address_field.h): `changed` hears,
// while `receiver` lives, the address chosen, typed by hand or cleared.
QWidget* addressField(const l10n::Text& label, const QString& initial, QObject* receiver,
                      std::function<void(const std::optional<QString>&)> changed);

}  // namespace account
}  // namespace quorvel
