// The bank's rules without widgets: which consent address may be opened, the texts of the booking
// categories and cost types, what the booking sheet offers and when it may book, and which open
// lines the service is sure of.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel::bank {

// The two hosts of the provider's consent pages (settings): production, and the sandbox; and the
// service's API base address (settings), under which the sandbox's stand-in serves its own page.
struct AuthHosts {
    QString production;
    QString sandbox;
    QString serviceBase;
};

// Whether the consent address of a new connection may be opened: the answer's status is
// "PENDING", the address parses, its scheme is https, it carries no user information and names no
// port, and its host is exactly the production host or, only in the sandbox, the sandbox host.
// Only in the sandbox, and only the consent pages (…/bank-consent/…) under the service's base
// address, is the service's own origin accepted as it is (scheme, host and port exactly those of
// the base address: a local service answers over http on a port of its own).
bool acceptedAuthUrl(const QString& status, const QString& authUrl, bool sandbox, const AuthHosts& hosts);

// The text of a booking category; an unknown one comes back unchanged.
QString categoryLabel(const QString& category);
// The text of a cost type; an unknown code reads as bank and payment costs.
QString expenseLabel(const QString& code);
// The six cost types, in the order offered.
const QStringList& expenseCodes();

// What the booking sheet offers for money out or in; a current category not among them (a
// suggested customer invoice) is offered last.
QStringList categoriesFor(bool outgoing, const QString& current);
// Whether a choice can be booked: a category is chosen, and an invoice payment names its invoice.
bool readyToBook(const QString& category, const QString& invoiceId);

// The body of a booking: the category and each of invoiceId, expenseCode, partnerId and employeeId
// that the choice holds with a value.
QJsonObject bookingBody(const QJsonObject& choice);
// The choice the sheet sends: only the fields the category uses.
QJsonObject sheetChoice(const QString& category, const QString& invoiceId, const QString& expenseCode,
                        const QString& partnerId, const QString& employeeId);

// The lines the service is sure of: not blocked, and suggested with confidence "high".
QList<QJsonObject> sureLines(const QList<QJsonObject>& open);
// Money out: the amount read as whole cents is below zero (an unreadable amount counts as in).
bool outgoing(const QJsonObject& transaction);

}  // namespace quorvel::bank
