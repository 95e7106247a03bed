// Reads of the signed-in account's profile, used by the root and the sign-in screen, and the calls
// of the onboarding wizard.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel {

class Api;

// True exactly when the profile's "completed" is the boolean true; a failed read counts as done, so
// an unreachable profile never traps the user in onboarding.
QCoro::Task<bool> onboardingDone(Api& api);
// True when the profile's "userKind" is "ACCOUNTANT"; any failure gives false.
QCoro::Task<bool> isBookkeeper(Api& api);

namespace onboarding {

// The trade register's entries for a name or number: "name", "kvkNumber", "place".
QCoro::Task<QList<QJsonObject>> searchRegister(Api& api, QString query);
// One entry with its legal form: "name", "legalForm", "legalFormText", "supported".
QCoro::Task<QJsonObject> registerProfile(Api& api, QString kvkNumber);
// Changes the members of the account's profile that `fields` names.
QCoro::Task<> saveProfile(Api& api, QJsonObject fields);
// The account's businesses: "id", "role", "is_demo", …
QCoro::Task<QList<QJsonObject>> businesses(Api& api);
// Makes a business of which the account is the owner; gives its record.
QCoro::Task<QJsonObject> requestBusiness(Api& api, QString name, QString legalForm);
// Records the business's registration number (waits for the register's confirmation).
QCoro::Task<> checkRegistration(Api& api, QString org, QString kvkNumber);
// Accepts the newest processing agreement of every business the account owns that is no demo and
// has not accepted it yet.
QCoro::Task<> acceptProcessingAgreements(Api& api);
// Ends the session on the service.
QCoro::Task<> logout(Api& api);

}  // namespace onboarding

}  // namespace quorvel
