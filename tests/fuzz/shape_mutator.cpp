/*
 * Builds mutated service answers for shape fuzzing. mutateAnswer draws 0–99 to pick a family of
 * mutation: 64 draws change one to three members inside the seed, 12 replace the whole answer, 8
 * put invalid UTF-8 into a text, 8 break the bytes, and 8 give an error status. For member
 * changes, collect lists paths, mutateMember picks one by depth, valueAt reads it, and replaced
 * rebuilds the root; each change is appended to the answer's description. Every random choice
 * comes from one mt19937_64, which caseRandom seeds from the run seed, a hash of the screen name
 * and the case number, so a case can be replayed exactly.
 */
#include "shape_mutator.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <optional>
#include <variant>

namespace quorvel::fuzz {

namespace {

using Step = std::variant<QString, qsizetype>;  // a member name or a list index
using Path = QList<Step>;

// Draws in [0, n) by modulo; n == 0 gives 0 without dividing. chance(random, 50) is true for draws
// 0 to 49.
std::uint64_t below(std::mt19937_64& random, std::uint64_t n) { return n ? random() % n : 0; }
bool chance(std::mt19937_64& random, int percent) { return static_cast<int>(below(random, 100)) < percent; }

// Appends part until the text is at least length long, then cuts it back. For example, part "ab"
// with length 5 gives "ababa". The reserve leaves room for the overshoot before the cut.
QString repeated(const QString& part, int length) {
    QString out;
    out.reserve(length + part.size());
    while (out.size() < length) out += part;
    out.truncate(length);
    return out;
}

// Texts a screen may get where it expects a name, a code or a date. None of them reads like the
// text form of a non-text value ("null", "{…}", "[…]", "1e+300"), so such a text on screen is the
// screen's own garbage.
QString someText(std::mt19937_64& random) {
    static const QList<QString> texts{
        QStringLiteral("مخبز دي فريس للخبز والحلويات"),
        QStringLiteral("فاتورة INV-2026-07 van Bakkerij De Vries: €12,50 مدفوعة"),
        QStringLiteral("\u202Ecod.exe\u202C Kantoor \u2067مكتب\u2069 LTR"),
        QStringLiteral("<b>vet</b><img src=\"x\"><a href=\"https://example.invalid\">klik</a>"),
        QStringLiteral("tab\there\r\nnew line\u0007bell\u0000nul"),
        QStringLiteral("😀🧾 𝔘𝔫𝔦𝔠𝔬𝔡𝔢 \u200B\u200D\uFEFF"),
        QStringLiteral(""),
        QStringLiteral("   "),
        QStringLiteral("-5"),
        QStringLiteral("12,50"),
        QStringLiteral("OWNER"),
        QStringLiteral("2026-02-30"),
        QStringLiteral("%1 %2 %n &amp; \\u0041"),
    };
    // Each of cases 0 to 2 (one draw in four apiece) gives a 100,000-character text. Only the
    // default case picks from the list above.
    switch (below(random, 4)) {
    case 0: return repeated(QStringLiteral("ب"), 100000);
    case 1: return repeated(QStringLiteral("Bakkerij مخبز 12 "), 100000);
    case 2: return repeated(QStringLiteral("x"), 100000);
    default: return texts.at(static_cast<qsizetype>(below(random, texts.size())));
    }
}

QJsonValue hugeNumber(std::mt19937_64& random) {
    // Values past the int32 and int64 ranges, the double overflow edge, 2^53+1 (which a double
    // cannot hold exactly), a tiny value and fractions.
    static const QList<double> numbers{1e308, -1e308, 9.3e18, -9.3e18, 1.8e19, 9007199254740993.0, 2147483648.0,
                                       -2147483649.0, 123456789012345678.0, 1e-300, 0.5, -0.0001, 4.2e15};
    return numbers.at(static_cast<qsizetype>(below(random, numbers.size())));
}

QJsonValue negative(const QJsonValue& value, std::mt19937_64& random) {
    // A positive number just flips its sign. Anything else, including zero, negatives and
    // non-numbers, gets one of the fixed negatives.
    if (value.isDouble() && value.toDouble() > 0) return -value.toDouble();
    static const QList<double> numbers{-1, -7, -100000, -2147483648.0};
    return numbers.at(static_cast<qsizetype>(below(random, numbers.size())));
}

QJsonValue otherType(const QJsonValue& value, std::mt19937_64& random) {
    // Redraws until the type differs. This always ends, because for every type at least one case
    // yields another type: an array value still gets an object from case 3.
    for (;;) {
        QJsonValue next;
        switch (below(random, 7)) {
        case 0: next = someText(random); break;
        // A whole number from -1000 to 999.
        case 1: next = static_cast<double>(static_cast<qint64>(below(random, 2000)) - 1000); break;
        case 2: next = chance(random, 50); break;
        case 3: next = QJsonObject(); break;
        case 4: next = QJsonArray(); break;
        // Cases 5 and the default keep the same data, but one level deeper, inside a list or an
        // object.
        case 5: next = QJsonArray{value}; break;
        default: next = QJsonObject{{QStringLiteral("value"), value}}; break;
        }
        if (next.type() != value.type()) return next;
    }
}

QJsonValue nested(QJsonValue value, int depth) {
    // Wrappers alternate, starting with a list. Depth 3 gives [{"n":[v]}].
    for (int i = 0; i < depth; ++i)
        value = i % 2 ? QJsonValue(QJsonObject{{QStringLiteral("n"), value}}) : QJsonValue(QJsonArray{value});
    return value;
}

QJsonValue longList(const QJsonValue& value, std::mt19937_64& random) {
    QJsonArray items;
    // Repeats the items of an existing list. Otherwise it repeats the value itself, or an empty
    // object when the value is an empty list.
    if (value.isArray()) items = value.toArray();
    if (items.isEmpty()) items.append(value.isArray() ? QJsonValue(QJsonObject()) : value);
    qsizetype size = 0;
    // Average serialized size per item, at least one byte, so the division below never divides by
    // zero.
    for (const QJsonValue& item : items) size += jsonBytes(item).size();
    const qsizetype each = std::max<qsizetype>(1, size / items.size());
    const qsizetype wanted = 200 + static_cast<qsizetype>(below(random, 4800));
    // Aims for 200 to 4999 items, capped near 2,000,000 bytes in total, but never fewer than the
    // items already there. For example, items of 1000 bytes with 3000 wanted give 2000 items.
    const qsizetype count = std::max<qsizetype>(items.size(), std::min<qsizetype>(wanted, 2'000'000 / each));
    QJsonArray out;
    // Cycles through the original items in order.
    for (qsizetype i = 0; i < count; ++i) out.append(items.at(i % items.size()));
    return out;
}

void collect(const QJsonValue& value, Path& at, QList<Path>& out) {
    // Every path is listed, the root's empty path first, and every prefix of a deeper path as
    // well. So each depth up to the deepest has at least one path.
    out.append(at);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            at.append(it.key());
            collect(it.value(), at, out);
            at.removeLast();
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // A few elements of a long list stand for all of them.
        for (qsizetype i = 0; i < std::min<qsizetype>(array.size(), 8); ++i) {
            at.append(i);
            collect(array.at(i), at, out);
            at.removeLast();
        }
    }
}

QJsonValue valueAt(const QJsonValue& root, const Path& path) {
    // An object step reads a member and a list step reads an index. Paths come from collect on the
    // same root, so each step finds a value.
    QJsonValue value = root;
    for (const Step& step : path)
        value = std::holds_alternative<QString>(step) ? value.toObject().value(std::get<QString>(step))
                                                      : value.toArray().at(std::get<qsizetype>(step));
    return value;
}

// The root with the value at `path` replaced, or removed when `next` is none.
QJsonValue replaced(const QJsonValue& value, const Path& path, qsizetype depth, const std::optional<QJsonValue>& next) {
    // At the end of the path, the replacement is returned, or null when there is none. Removal is
    // handled one level up, at the parent.
    if (depth == path.size()) return next.value_or(QJsonValue());
    const Step& step = path.at(depth);
    if (std::holds_alternative<QString>(step)) {
        QJsonObject object = value.toObject();
        const QString& key = std::get<QString>(step);
        // A removal is done on the parent container. Otherwise the child is rebuilt recursively
        // and stored back, so the root passed in is not modified.
        if (depth + 1 == path.size() && !next) object.remove(key);
        else object.insert(key, replaced(object.value(key), path, depth + 1, next));
        return object;
    }
    QJsonArray array = value.toArray();
    const qsizetype index = std::get<qsizetype>(step);
    if (depth + 1 == path.size() && !next) array.removeAt(index);
    else array.replace(index, replaced(array.at(index), path, depth + 1, next));
    return array;
}

// For example, items, 0, title gives ".items[0].title". The empty path is shown as "(whole
// answer)".
QString pathText(const Path& path) {
    QString out;
    for (const Step& step : path)
        out += std::holds_alternative<QString>(step) ? QStringLiteral(".") + std::get<QString>(step)
                                                     : QStringLiteral("[%1]").arg(std::get<qsizetype>(step));
    return out.isEmpty() ? QStringLiteral("(whole answer)") : out;
}

// Changes one value somewhere in the answer; says what it did.
QJsonValue mutateMember(const QJsonValue& root, std::mt19937_64& random, QString& said) {
    QList<Path> paths;
    Path at;
    collect(root, at, paths);
    // A depth first, then a value at that depth: the few members near the top are changed as often
    // as the many inside lists.
    qsizetype deepest = 0;
    for (const Path& p : paths) deepest = std::max(deepest, p.size());
    // A depth is drawn uniformly from 0 to the deepest, so the root and top members are picked as
    // often as any single deep level. That level is never empty, since collect lists every prefix.
    const qsizetype depth = static_cast<qsizetype>(below(random, static_cast<std::uint64_t>(deepest) + 1));
    QList<Path> level;
    for (const Path& p : paths)
        if (p.size() == depth) level.append(p);
    const Path path = level.at(static_cast<qsizetype>(below(random, level.size())));
    const QJsonValue value = valueAt(root, path);
    std::optional<QJsonValue> next;
    QString what;
    switch (below(random, 10)) {
    // Case 0 removes the member. The root cannot be removed, so there it falls through and becomes
    // null.
    case 0:
        if (!path.isEmpty()) {
            what = QStringLiteral("removed");
            break;
        }
        [[fallthrough]];
    case 1: next = QJsonValue(); what = QStringLiteral("null"); break;
    case 2: next = otherType(value, random); what = QStringLiteral("other type"); break;
    case 3: next = hugeNumber(random); what = QStringLiteral("huge number"); break;
    case 4: next = negative(value, random); what = QStringLiteral("negative"); break;
    case 5: next = someText(random); what = QStringLiteral("text"); break;
    case 6: {
        // From 20 to 499 levels around the existing value.
        const int depth = 20 + static_cast<int>(below(random, 480));
        next = nested(value, depth);
        what = QStringLiteral("nested %1 deep").arg(depth);
        break;
    }
    case 7: next = QJsonArray(); what = QStringLiteral("empty list"); break;
    case 8:
        next = longList(value, random);
        what = QStringLiteral("list of %1").arg(next->toArray().size());
        break;
    default:
        // A number becomes its text with no decimals: 12.7 gives "13". Any other value becomes an
        // empty object.
        next = value.isDouble() ? QJsonValue(QString::number(value.toDouble(), 'f', 0)) : QJsonValue(QJsonObject());
        what = QStringLiteral("number as text / empty object");
        break;
    }
    said += pathText(path) + QStringLiteral(": ") + what + QStringLiteral("; ");
    // Mutations chain: the next call in mutateAnswer collects paths from this result, not from the
    // seed.
    return replaced(root, path, 0, next);
}

QByteArray invalidUtf8(const QJsonValue& seed, std::mt19937_64& random) {
    // Byte sequences that are not valid UTF-8.
    static const QList<QByteArray> bad{QByteArray("\xC3\x28", 2), QByteArray("\xFF\xFE", 2),
                                       QByteArray("\xED\xA0\x80", 3), QByteArray("\xF4\x90\x80\x80", 4),
                                       QByteArray("\xC0\xAF", 2), QByteArray("abc\xE2\x82", 5)};
    const QString mark = QStringLiteral("\u0001MARK");
    QList<Path> paths;
    Path at;
    collect(seed, at, paths);
    QList<Path> texts;
    for (const Path& path : paths)
        if (valueAt(seed, path).isString()) texts.append(path);
    // If the seed has no text anywhere, it is wrapped in an object whose "x" member carries the
    // marker.
    const QJsonValue marked = texts.isEmpty() ? QJsonValue(QJsonObject{{QStringLiteral("x"), mark}, {QStringLiteral("seed"), seed}})
                                              : replaced(seed, texts.at(static_cast<qsizetype>(below(random, texts.size()))), 0,
                                                         QJsonValue(mark));
    QByteArray bytes = jsonBytes(marked);
    bytes.replace("\\u0001MARK", bad.at(static_cast<qsizetype>(below(random, bad.size()))));
    return bytes;
}

}  // namespace

QByteArray jsonBytes(const QJsonValue& value) {
    // QJsonDocument holds only an object or a list, so the value is serialized inside a
    // one-element list and the brackets are cut off. For example, 42 becomes "[42]" and then "42".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

bool readableJson(const QByteArray& bytes) {
    QJsonParseError error{};
    // Parsing uses the same wrapping in reverse. Exactly one element is required, so "1,2" (two
    // elements) and an empty body (none) are both rejected.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + bytes + QByteArray("]"), &error);
    return error.error == QJsonParseError::NoError && document.array().size() == 1;
}

ShapeAnswer mutateAnswer(const QJsonValue& seed, std::mt19937_64& random) {
    ShapeAnswer answer;
    // 0–63 member changes, 64–75 whole replacement, 76–83 invalid UTF-8, 84–91 broken bytes, 92–99
    // error status.
    const auto roll = below(random, 100);
    if (roll < 64) {
        // One to three values changed inside the answer.
        QJsonValue value = seed;
        const int changes = 1 + static_cast<int>(below(random, 3));
        for (int i = 0; i < changes; ++i) value = mutateMember(value, random, answer.description);
        answer.bytes = jsonBytes(value);
    } else if (roll < 76) {
        static const QList<QJsonValue> others{QJsonValue(), QJsonValue(QStringLiteral("OK")), QJsonValue(42), QJsonValue(true),
                                             QJsonValue(QJsonArray()), QJsonValue(QJsonObject())};
        // Eight choices: the six fixed values, the seed inside a list, or the seed under "items".
        const auto pick = below(random, others.size() + 2);
        const QJsonValue value = pick < static_cast<std::uint64_t>(others.size()) ? others.at(static_cast<qsizetype>(pick))
                                 : pick == static_cast<std::uint64_t>(others.size()) ? QJsonValue(QJsonArray{seed})
                                                                                     : QJsonValue(QJsonObject{{QStringLiteral("items"), seed}});
        answer.bytes = jsonBytes(value);
        // The first 40 bytes of the replacement are enough to tell which one it was.
        answer.description = QStringLiteral("whole answer replaced by ") + QString::fromUtf8(answer.bytes.left(40));
    } else if (roll < 84) {
        answer.bytes = invalidUtf8(seed, random);
        answer.description = QStringLiteral("invalid UTF-8 in a text");
    } else if (roll < 92) {
        const QByteArray whole = jsonBytes(seed);
        switch (below(random, 5)) {
        case 0:
            // Cut at a length from 0 to size−1, so the result is always incomplete, and empty when
            // the draw is 0.
            answer.bytes = whole.left(static_cast<qsizetype>(below(random, std::max<qsizetype>(1, whole.size()))));
            answer.description = QStringLiteral("cut off after %1 bytes").arg(answer.bytes.size());
            break;
        // The bytes stay empty, so the body is empty.
        case 1: answer.description = QStringLiteral("empty body"); break;
        case 2:
            // 5000 levels of nesting, each one an opening bracket matched by a closing one.
            answer.bytes = QByteArray(5000, '[') + QByteArray(5000, ']');
            answer.description = QStringLiteral("nested past the parser's limit");
            break;
        case 3:
            // A UTF-8 byte order mark placed before otherwise valid JSON.
            answer.bytes = QByteArray("\xEF\xBB\xBF") + whole;
            answer.description = QStringLiteral("byte order mark first");
            break;
        default:
            // A NUL byte followed by markup, appended after the complete JSON.
            answer.bytes = whole + QByteArray("\0<html>", 7);
            answer.description = QStringLiteral("bytes after the JSON");
            break;
        }
    } else {
        static const QList<int> statuses{400, 401, 403, 404, 409, 429, 500, 502, 503};
        answer.status = statuses.at(static_cast<qsizetype>(below(random, statuses.size())));
        // Either a JSON message holding up to 40 characters of text, or an HTML body. Quotes and
        // backslashes in the text are swapped out so the JSON stays well-formed.
        answer.bytes = chance(random, 50) ? QByteArray("{\"message\":\"") + someText(random).left(40).toUtf8().replace('"', '\'').replace('\\', '/') + "\"}"
                                          : QByteArray("<html><body>Bad gateway</body></html>");
        answer.description = QStringLiteral("status %1").arg(answer.status);
    }
    return answer;
}

std::mt19937_64 caseRandom(std::uint64_t seed, const QString& screen, int caseNumber) {
    // The first 8 bytes of the name's SHA-256 are read as a big-endian 64-bit number. seed_seq
    // then mixes both halves of the seed and of that number with the case number.
    const QByteArray digest = QCryptographicHash::hash(screen.toUtf8(), QCryptographicHash::Sha256);
    std::uint64_t name = 0;
    for (int i = 0; i < 8; ++i) name = name << 8 | static_cast<std::uint8_t>(digest.at(i));
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                           static_cast<std::uint32_t>(name), static_cast<std::uint32_t>(name >> 32),
                           static_cast<std::uint32_t>(caseNumber)};
    return std::mt19937_64(sequence);
}

}  // namespace quorvel::fuzz
