// The review card of one uploaded purchase document: the photo, what the reading found, the
// service's booking proposal or an editable form, and the steps that turn it into a posted entry
// (invoice, draft journal entry linked to the conversation, explicit approval).
#pragma once

#include "ui/screen.h"

#include <QJsonObject>
#include <QString>

#include <functional>

namespace quorvel {

class Api;

class Review : public Screen {
    Q_OBJECT
public:
    Review(Api& api, QString org, QString conversation, QJsonObject record, std::function<void()> afterAction,
           bool readingOnly, QWidget* parent = nullptr);
    ~Review() override;

    QString documentId() const;
    // Takes a newer review record of the same document (the chat refetches after each action): keeps typed values.
    void setRecord(QJsonObject record);

private:
    Api& api_;
    QString org_;
    QString conversation_;
    QJsonObject record_;
    std::function<void()> afterAction_;
    bool readingOnly_;
};

// A typed or read invoice date as "YYYY-MM-DD" when it names a real day (ISO, day-month-year with
// "-", "/" or ".", or a Dutch month name); otherwise the text as it came.
QString normalizeInvoiceDateText(const QString& text);
// Whether the VAT amount is what the treatment's rate gives on the net amount, rounded half up to the
// cent. An unknown treatment never matches.
bool reviewVatMatches(qint64 netCents, qint64 vatCents, const QString& taxCode);

}  // namespace quorvel
