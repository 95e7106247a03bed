#include "core/money.h"

#include "core/json.h"
#include "core/l10n.h"

#include <cmath>
#include <limits>

namespace quorvel::money {

namespace {

bool asciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allDigits(QStringView text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (!asciiDigit(c)) return false;
    return true;
}

// Absolute value without overflow for the smallest 64-bit number.
quint64 magnitude(qint64 n) { return n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n); }

// Whole euros and up to two decimals (already split off) as cents; none past 64 bits.
std::optional<qint64> centsOf(QStringView euros, QStringView decimals, bool negative) {
    bool ok = false;
    const qint64 whole = euros.toLongLong(&ok);
    if (!ok || whole > (std::numeric_limits<qint64>::max() - 99) / 100) return std::nullopt;
    const qint64 fraction = decimals.isEmpty() ? 0 : decimals.toInt() * (decimals.size() == 1 ? 10 : 1);
    const qint64 n = whole * 100 + fraction;
    return negative ? -n : n;
}

// "1.234.567" as "1234567": one to three digits, then groups of three after each dot; none otherwise.
std::optional<QString> ungrouped(QStringView text) {
    const auto groups = text.split(QLatin1Char('.'));
    if (groups.size() < 2 || groups.front().size() > 3 || !allDigits(groups.front())) return std::nullopt;
    QString out = groups.front().toString();
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3 || !allDigits(groups[i])) return std::nullopt;
        out += groups[i];
    }
    return out;
}

}  // namespace

std::optional<qint64> wholeNumber(QStringView text) {
    const QStringView digits = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    if (!allDigits(digits)) return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

std::optional<qint64> fromJson(const QJsonValue& value, Fraction fraction) {
    if (value.isDouble() && fraction == Fraction::round) {
        const double d = value.toDouble();
        // std::round rounds halves away from zero.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
        return static_cast<qint64>(std::round(d));
    }
    if (!value.isDouble() && !value.isString()) return std::nullopt;
    if (value.isDouble()) {
        // A whole number within the range written without an exponent: what its text reads as.
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) return static_cast<qint64>(d);
    }
    return wholeNumber(jsonText(value));
}

std::optional<qint64> parse(const QString& text, Typed typed) {
    QStringView rest = QStringView(text).trimmed();
    if (typed.maxLength > 0 && rest.size() > typed.maxLength) return std::nullopt;
    const bool negative = typed.sign && rest.startsWith(QLatin1Char('-'));
    if (negative) rest = rest.mid(1);
    // Whole euros, then a decimal comma or point and one or two digits.
    const qsizetype mark = std::max(rest.lastIndexOf(QLatin1Char(',')), rest.lastIndexOf(QLatin1Char('.')));
    QStringView euros = rest;
    QStringView decimals;
    if (mark >= 0 && rest.size() - mark - 1 >= 1 && rest.size() - mark - 1 <= 2) {
        euros = rest.first(mark);
        decimals = rest.mid(mark + 1);
        if (!allDigits(decimals)) return std::nullopt;
    }
    if (allDigits(euros)) return centsOf(euros, decimals, negative);
    // Thousands: dots between groups, and a decimal comma when there are decimals.
    if (!typed.thousands || (!decimals.isEmpty() && rest[mark] != QLatin1Char(','))) return std::nullopt;
    const auto plain = ungrouped(euros);
    if (!plain) return std::nullopt;
    return centsOf(*plain, decimals, negative);
}

namespace {

// Writes the amount's magnitude backwards, ending at `end`: "1.234,56" (grouped), "1234,56", or
// "1234" for whole euros; with `minus` a "-" in front. Gives where it starts.
char* writeDigits(quint64 m, bool grouped, bool wholeEuros, bool minus, char* end) {
    char* at = end;
    if (!wholeEuros) {
        *--at = static_cast<char>('0' + m % 10);
        *--at = static_cast<char>('0' + m / 10 % 10);
        *--at = ',';
        m /= 100;
    }
    int written = 0;
    do {
        if (grouped && written > 0 && written % 3 == 0) *--at = '.';
        *--at = static_cast<char>('0' + m % 10);
        m /= 10;
        ++written;
    } while (m > 0);
    if (minus) *--at = '-';
    return at;
}

}  // namespace

std::string_view plain(qint64 amount, Buffer& buffer) {
    char* end = buffer.data() + buffer.size();
    const char* from = writeDigits(magnitude(amount), false, false, amount < 0, end);
    return {from, static_cast<size_t>(end - from)};
}

QString format(qint64 amount, Style style) {
    if (amount == 0 && style.blankZero) return {};
    Buffer buffer;
    char* end = buffer.data() + buffer.size();
    const char* digits = writeDigits(magnitude(amount), style.grouped, style.wholeEuros, false, end);
    QString out;
    out.reserve(end - digits + 3);
    if (amount < 0) out += QLatin1Char('-');
    if (style.symbol) out += style.space ? QStringLiteral("€ ") : QStringLiteral("€");
    out += QLatin1String(digits, end - digits);
    return style.isolated && l10n::rightToLeft() ? l10n::ltr(out) : out;
}

}  // namespace quorvel::money
