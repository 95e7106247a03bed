// Mutated answers for the shape fuzzing of the screens: the service's real answer of a load, changed
// the ways a faulty or hostile service could change it. Members go missing, change type, become
// null, huge or negative; lists empty out or grow large; texts turn Arabic, mixed-direction, markup
// or 100,000 characters long; values nest deeply; and whole answers turn into bytes that are no JSON
// at all (invalid UTF-8, cut off, empty, nested past the parser's limit).
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <random>

namespace quorvel::fuzz {

struct ShapeAnswer {
    int status = 200;
    QByteArray bytes;     // served as they are
    QString description;  // what was changed, for the report of a failing case
};

// The bytes of a JSON value as the service would send them (bare scalars too).
QByteArray jsonBytes(const QJsonValue& value);

// Whether the client reads these bytes as an answer: the same decoding as the client's (any one JSON
// value, bare scalars included).
bool readableJson(const QByteArray& bytes);

// One mutated answer of `seed`, drawn from `random`.
ShapeAnswer mutateAnswer(const QJsonValue& seed, std::mt19937_64& random);

// The random source of one case: the same seed, screen and case number give the same case.
std::mt19937_64 caseRandom(std::uint64_t seed, const QString& screen, int caseNumber);

}  // namespace quorvel::fuzz
