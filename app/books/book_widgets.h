// Small pieces the books are built from: choice chips, a figure box, a financial statement, the
// icons of the book frame, and finding an entry's source document in the archive.
#pragma once

#include "core/business.h"

#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

namespace books {

QIcon searchIcon();
QIcon calendarIcon();

// The bar above a book's list: the search field, then `extras`, the row count and the export button,
// named "<name>Search", "<name>Count" and "<name>Export" (texts are the owner's, set in its render).
struct BookToolbar {
    QHBoxLayout* layout;
    QLineEdit* search;
    QLabel* count;
    QPushButton* exportButton;
};
BookToolbar bookToolbar(const QString& name, const QList<QWidget*>& extras = {});

// Offers a book's CSV file to the save dialog as `<name>.csv` (the name made safe); a failure goes
// to the snack bar.
QCoro::Task<void> saveCsv(QString name, QByteArray bytes);

// A row of compact choice chips, one per (key, label) in order; the selected key's chip is checked.
// Choosing a chip emits chosen with its key; the owner marks the new choice when it renders again.
class ChoiceChips : public QWidget {
    Q_OBJECT
public:
    ChoiceChips(const QString& selected, const QList<QPair<QString, QString>>& entries, QWidget* parent = nullptr);

signals:
    void chosen(const QString& key);
};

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

// The archive item (a document record) of the organization's source document `documentId`, or none
// without an id or when the archive no longer holds it. Touches no widget; a failed call throws.
QCoro::Task<std::optional<QJsonObject>> archiveDocument(Business business, std::optional<QString> documentId);

}  // namespace books
}  // namespace quorvel
