// The documents' sections of a business's desktop shell (the archive, the chat with the accountant)
// and the documents' pages the home opens from elsewhere.
#pragma once

#include "ui/sections.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class Page;

namespace documents {

QList<SectionRow> sections();

// The chat with the accountant for the business: the camera open at the start, or about one document.
Page* chatPage(const Business& business, bool camera, std::optional<QString> document = std::nullopt);
// One document of the archive (its record as a list gave it), shown with its file.
Page* documentPage(const Business& business, const QJsonObject& item);
// The card of one sales statement (its record), to be placed in `context`'s layout; `changed` runs
// once the statement was booked or set aside.
QWidget* statementCard(const Business& business, const QJsonObject& statement, QObject* context,
                       std::function<void()> changed);

}  // namespace documents
}  // namespace quorvel
