// The calls of the VAT beside the ordinary return: the corrections of filed returns, the ICP and
// OSS figures of a quarter and the small-business scheme (KOR), read together; marking a
// correction as sent and recording the KOR.
#pragma once

#include "core/business.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace quorvel::vat {

struct Extras {
    QJsonObject icp;
    QJsonObject oss;
    QJsonObject kor;
    QJsonObject corrections;
};
// The four reads, started together; one failing fails the whole.
QCoro::Task<Extras> extras(Business business, QString quarterDay);
// POST …/vat-extra/corrections {"filingId", "method": "SUPPLETIE"}.
QCoro::Task<> correctionSent(Business business, QJsonValue filingId);
// POST …/vat-extra/kor {"startsOn", "reference"}.
QCoro::Task<> registerKor(Business business, QString startsOn, QString reference);

}  // namespace quorvel::vat
