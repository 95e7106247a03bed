// The documents' sections of a business's desktop shell (the archive, the chat with the accountant)
// and the documents' pages the home opens from elsewhere.
#pragma once

#include "ui/sections.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QMimeData;

namespace quorvel {

class Page;

namespace documents {

QList<SectionRow> sections();

// The page the chat's next steps of the handover from the previous bookkeeper open (with the
// evidence kind to ask for, or none); without it those steps only say where to find it.
void setOpenHandover(std::function<Page*(const Business&, std::optional<QString>)> make);

// The chat with the accountant for the business: the camera open at the start, or about one document.
Page* chatPage(const Business& business, bool camera, std::optional<QString> document = std::nullopt);
// One document of the archive (its record as a list gave it), shown with its file.
Page* documentPage(const Business& business, const QJsonObject& item);
// The card of one sales statement (its record), to be placed in `context`'s layout; `changed` runs
// once the statement was booked or set aside.
QWidget* statementCard(const Business& business, const QJsonObject& statement, QObject* context,
                       std::function<void()> changed);

// A file kept outside the business's archive (an operator's look at an uploaded proof) in the
// document viewer: `fetch` brings its bytes, which show as a PDF or an image by what they are.
Page* filePage(const Business& business, const QString& title, std::function<QCoro::Task<QByteArray>()> fetch);

// The "Upload anything" card for the business; `batchDone` runs (with `context` alive) after each
// batch of files and after a ZIP sorted in the background is done.
QWidget* uploadCard(const Business& business, QObject* context, std::function<void()> batchDone);
// Whether a drag carries files an upload card takes (local files).
bool carriesFiles(const QMimeData* data);
// Hands the files of a drop to an upload card made by uploadCard; false when `card` is none.
bool dropFiles(QWidget* card, const QMimeData* data);
// The documents page: the archive, the sales statements to book and the evidence by kind;
// `requests` answers the archive's reviews.
Page* documentsPage(const Business& business, SectionRequests* requests);

}  // namespace documents
}  // namespace quorvel
