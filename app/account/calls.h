// The account, business-details, agreement and team calls of the service, and the two calls of the
// public address register, as free coroutines. They touch no widget; the screens await them.
#pragma once

#include "core/business.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

namespace quorvel {

class Api;

namespace account {

// GET /auth/profile: "email", "emailVerified", "security", "profile".
QCoro::Task<QJsonObject> profile(Api& api);
// POST /auth/profile with the personal fields to change (only those given).
QCoro::Task<> saveProfile(Api& api, QJsonObject fields);
// POST /auth/email/change: a confirmation link to the new address.
QCoro::Task<> changeEmail(Api& api, QString email);
// POST /auth/email/resend-mine: the confirmation link again.
QCoro::Task<> resendConfirmation(Api& api);

// The business details of {org}: "name", "legalForm", "kvkNumber", "address", "canEdit", "canEditIdentity".
QCoro::Task<QJsonObject> businessProfile(Business business);
QCoro::Task<> saveBusinessProfile(Business business, QJsonObject fields);
// POST …/business-registry/check with a KVK number.
QCoro::Task<> checkRegistry(Business business, QString kvkNumber);

// GET …/agreements: "dpa" ({"accepted", "version"}) when there is one.
QCoro::Task<QJsonObject> agreements(Business business);
// POST …/agreements/dpa/accept with the version as it came (number or text).
QCoro::Task<> acceptDpa(Business business, QJsonValue version);

// GET …/members: "members" and "invitations".
QCoro::Task<QJsonObject> members(Business business);
QCoro::Task<> invite(Business business, QString email, QString role);
// Takes a member's access away (role null).
QCoro::Task<> removeMember(Business business, QString userId);

// The public address register. Its requests go through a network client of their own that holds no
// cookie and sends no session header: nothing of the account travels to an outside service.
QNetworkAccessManager& addressNetwork();

// The parts of a typed postcode and house number, as the register is asked for them.
struct AddressQuery {
    QString postcode;  // "1234AB"
    QString number;    // "12"
    QString letter;    // "A" or ""
    QString addition;  // "A1" or ""
};
// None when the postcode or the house number is not of a Dutch form.
std::optional<AddressQuery> parseAddressQuery(const QString& postcode, const QString& number);

// One answer of the register: the display line and the parts matched against what was typed.
struct AddressHit {
    QString line;
    QString letter;
    QString addition;
};
// GET …/free: the addresses at a postcode and house number. Throws on a failed transfer or an
// answer of another shape.
QCoro::Task<QList<AddressHit>> lookupAddress(QNetworkAccessManager& web, AddressQuery query);
// GET …/suggest: up to six display lines for a free text.
QCoro::Task<QStringList> suggestAddresses(QNetworkAccessManager& web, QString text);

// The address among the hits that matches the typed letter and addition; the only hit when there
// is exactly one; otherwise none.
std::optional<QString> matchAddress(const QList<AddressHit>& hits, const AddressQuery& query);

}  // namespace account
}  // namespace quorvel
