// The questions' rules that need no widget: the texts of answer options and document checks, a
// month's name, the text a refused answer shows, and which records the questions page lists.
#pragma once

#include "core/l10n.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace quorvel::questions {

// The button text of an answer option; an unknown code comes back unchanged.
QString optionLabel(const QString& code);
// The text of a failed check of a read document; an unknown code comes back unchanged.
QString checkLabel(const QString& code);
// "2026-03" as "March 2026" ("maart 2026"); a month that is not a number from 1 to 12, or a text too
// short to hold one, reads as January.
QString month(const QString& yearMonth);
// The card's own text for a refused answer, by the service's code ("SHARES_NOT_100", …): the code of
// an ApiError, the message of any other failure. None when the failure has no code of these.
std::optional<l10n::Text> errorText(const std::exception& error);
// The records the questions page shows: every record whose "group" is not "REQUEST", in order.
QList<QJsonObject> shownQuestions(const QJsonArray& list);

// The cost types a "Type of cost" drop-down offers ("6400" only for a document to check).
struct CostType {
    QString code;
    l10n::Text label;
};
QList<CostType> costTypes(bool withPlatformFees);

// The record the document viewer opens for a document to check: its path (the id one segment of
// it, percent-encoded whatever it holds), kind, file name and title (the supplier read, else the
// file name).
QJsonObject documentItem(const QJsonObject& facts);

// Whether a hint's option may be applied with one tap (the others need a choice or an upload).
bool applicable(const QString& option);

}  // namespace quorvel::questions
