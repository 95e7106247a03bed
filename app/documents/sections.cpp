/*
 * Supplies the documents' rows of the desktop shell's section list and the factories the rest of
 * the home uses to open the documents' pages and cards. Each factory builds its widget and wires
 * its signals to the caller's objects before handing it back, so callers never connect to the
 * concrete classes. A handover page factory can be registered in a function-local static; chats
 * made while one is set offer the handover and push its page onto the page stack they sit in.
 */
#include "documents/sections.h"

#include "documents/archive_page.h"
#include "documents/chat.h"
#include "documents/document_viewer.h"
#include "documents/sales_statements.h"
#include "documents/documents_page.h"
#include "documents/upload_everything.h"

#include <QMimeData>

namespace quorvel::documents {

QList<SectionRow> sections() {
    return {
        {"documents", {QStringLiteral("Documenten"), QStringLiteral("Documents"), QStringLiteral("المستندات")}, {}, 1100,
         SectionAccess::anyone, 110,
         [](const SectionContext& context) -> QWidget* {
             // The archive's review requests go out through the shared requests object, with the
             // archive as the page concerned, and a reviewed document reloads the archive;
             // requests is the receiver of the first connection, so that connection ends when
             // requests is destroyed.
             auto* archive = new ArchivePage(context.business);
             SectionRequests* requests = context.requests;
             QObject::connect(archive, &ArchivePage::reviewRequested, requests,
                              [requests, archive](const QString& document) { emit requests->reviewRequested(archive, document); });
             QObject::connect(requests, &SectionRequests::documentReviewed, archive, &ArchivePage::reload);
             return archive;
         }},
        {"chat", {QStringLiteral("AI-boekhouder"), QStringLiteral("AI accountant"), QStringLiteral("اسأل محاسبك")}, {}, 900,
         SectionAccess::anyone, 120,
         [](const SectionContext& context) -> QWidget* { return chatPage(context.business, false); }},
    };
}

namespace {

// A function-local static, so the factory exists on first use; it stays empty until
// setOpenHandover is called.
std::function<Page*(const Business&, std::optional<QString>)>& openHandover() {
    static std::function<Page*(const Business&, std::optional<QString>)> make;
    return make;
}

}  // namespace

void setOpenHandover(std::function<Page*(const Business&, std::optional<QString>)> make) { openHandover() = std::move(make); }

Page* chatPage(const Business& business, bool camera, std::optional<QString> document) {
    auto* chat = new Chat(business, camera, business.owner(), business.demo(), business.personal(), std::move(document));
    // Checked only when the chat is made, so a chat created before setOpenHandover never offers
    // the handover. The lambda reads the factory again on each request, and pushes nothing when
    // the chat is in no page stack.
    if (openHandover()) {
        chat->setHandoverOffered(true);
        QObject::connect(chat, &Chat::handoverRequested, chat, [chat, business](std::optional<QString> kind) {
            if (PageStack* stack = PageStack::of(chat)) stack->push(openHandover()(business, std::move(kind)));
        });
    }
    return chat;
}

Page* documentPage(const Business& business, const QJsonObject& item) {
    return new DocumentViewer(business, item);
}

Page* filePage(const Business& business, const QString& title, std::function<QCoro::Task<QByteArray>()> fetch) {
    return new DocumentViewer(business, QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("fileName"), title}},
                              std::move(fetch));
}

QWidget* statementCard(const Business& business, const QJsonObject& statement, QObject* context,
                       std::function<void()> changed) {
    auto* card = new SalesStatementCard(business, statement);
    // changed is copied into both connections because either signal may fire, and both end with
    // context.
    QObject::connect(card, &SalesStatementCard::booked, context, changed);
    QObject::connect(card, &SalesStatementCard::wasSetAside, context, changed);
    return card;
}

QWidget* uploadCard(const Business& business, QObject* context, std::function<void()> batchDone) {
    auto* card = new UploadEverything(business);
    QObject::connect(card, &UploadEverything::batchFinished, context, std::move(batchDone));
    return card;
}

bool carriesFiles(const QMimeData* data) { return UploadEverything::filesOf(data).has_value(); }

bool dropFiles(QWidget* card, const QMimeData* data) {
    auto* upload = qobject_cast<UploadEverything*>(card);
    // Any widget not made by uploadCard, or none, gives false and receives nothing.
    if (!upload) return false;
    upload->addDropped(data);
    return true;
}

Page* documentsPage(const Business& business, SectionRequests* requests) { return new DocumentsPage(business, requests); }

}  // namespace quorvel::documents
