// Small pieces the books are built from: choice chips, a figure box, a financial statement, the
// icons of the book frame, and opening an entry's source document.
#pragma once

#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class Api;

namespace books {

QIcon searchIcon();
QIcon calendarIcon();

// A row of compact choice chips, one per (key, label) in order; the selected key's chip is checked.
// Choosing a chip calls onSelect with its key.
QWidget* chips(const QString& selected, const QList<QPair<QString, QString>>& entries,
               std::function<void(const QString&)> onSelect);

// A small box: the label (small, muted) above the amount (large, bold; negative colour below 0).
QWidget* stat(const QString& label, qint64 cents);

struct StatementLine {
    QString code;
    QString name;
    qint64 amount = 0;
};
struct StatementSection {
    QString title;
    QList<StatementLine> lines;
    qint64 total = 0;
};
struct StatementTotal {
    QString label;
    qint64 amount = 0;
};
// A financial statement: per section its title, its lines (code, name, amount), a divider and
// "Total {title}"; then one highlighted box per total. The whole statement scrolls.
QWidget* statement(const QList<StatementSection>& sections, const QList<StatementTotal>& totals);

// Shows an archive item (a document record) over `context`; installed by the documents area.
using DocumentOpener = std::function<void(QWidget* context, Api& api, const QString& org, const QJsonObject& item)>;
void setDocumentOpener(DocumentOpener opener);

// Opens the source document `documentId` of the organization from its archive. Nothing happens
// without an id, when the archive no longer holds it, or when `context` is gone by then; a failure
// shows in a snack bar.
QCoro::Task<> openDocument(QWidget* context, Api& api, QString org, std::optional<QString> documentId);

}  // namespace books
}  // namespace quorvel
