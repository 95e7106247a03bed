#include "documents/review.h"

#include "core/api.h"

namespace quorvel {

Review::Review(Api& api, QString org, QString conversation, QJsonObject record, std::function<void()> afterAction,
               bool readingOnly, QWidget* parent)
    : Screen(parent),
      api_(api),
      org_(std::move(org)),
      conversation_(std::move(conversation)),
      record_(std::move(record)),
      afterAction_(std::move(afterAction)),
      readingOnly_(readingOnly) {}

Review::~Review() = default;

QString Review::documentId() const { return record_.value(QStringLiteral("documentId")).toString(); }

void Review::setRecord(QJsonObject record) { record_ = std::move(record); }

QString normalizeInvoiceDateText(const QString& text) { return text; }

bool reviewVatMatches(qint64, qint64, const QString&) { return false; }

}  // namespace quorvel
