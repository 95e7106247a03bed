// What the office shows of a client, without widgets: the filters, the VAT line, the labels of roles
// and tasks. `today` is the day in the Netherlands ("YYYY-MM-DD"), from which days left are counted.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel::office {

enum class Filter { All, Vat, Tasks, Setup };

// The days from `today` to the VAT deadline when both dates read; else the service's "daysLeft";
// none when neither is there.
std::optional<qint64> daysLeft(const QJsonObject& vat, const QString& today);

// Whether a client belongs in the selection:
//   All    every client;
//   Vat    the VAT return is OVERDUE or DUE, with at most 14 days left when the days are known;
//   Tasks  at least one task;
//   Setup  not ACTIVE (absent counts as not active), or ACTIVE without access to the figures.
bool matches(const QJsonObject& client, Filter filter, const QString& today);

// The VAT line of a card and its colour role ("success", "error", "warning" or "" for normal,
// "muted" for a period not yet confirmed); none when the client has no "vat".
struct VatLine {
    QString text;
    const char* role = "";
};
std::optional<VatLine> vatLine(const QJsonObject& client, const QString& today);

// "Owner", "Manager", …; any other code as it is.
QString roleLabel(const QString& code);
// "Bank lines to check", …; any other code as it is.
QString taskLabel(const QString& code);

}  // namespace quorvel::office
