// Money as the service and the screens exchange it: a whole number of cents. How an amount is read
// from the service and from what a user types, and the one way an amount is written out.
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

namespace quorvel::money {

// A whole number written as an optional minus and ASCII digits, within 64 bits; none otherwise.
std::optional<qint64> wholeNumber(QStringView text);

// Cents as the service sends them: a JSON number or a text holding a whole number. A number with
// a fraction is none, or with `round` rounded to whole cents (halves away from zero); nothing, a
// boolean, a list or an object is none.
enum class Fraction { refuse, round };
std::optional<qint64> fromJson(const QJsonValue& value, Fraction fraction = Fraction::refuse);

// What a user may type for an amount in euros. Always: "12", "12,5", "0.99", "007.5", spaces
// around (at most two decimals, a comma or a point before them). With `sign` a leading minus
// ("-3,5"); with `thousands` dots between groups of three before a decimal comma ("1.234,56",
// "1.234"); with `maxLength` nothing longer than that many characters (spaces around not counted).
struct Typed {
    bool sign = false;
    bool thousands = false;
    int maxLength = 0;  // 0: no limit
};
// The typed amount in cents; none for anything else (and for amounts past 64 bits).
std::optional<qint64> parse(const QString& text, Typed typed = {});

// How an amount is written. The default is the Dutch form: "€ 1.234,56", "-€ 0,05".
struct Style {
    bool grouped = true;      // dots between thousands ("1.234,56"), or none ("1234,56")
    bool space = true;        // "€ 1,00", or "€1,00"
    bool symbol = true;       // the euro sign in front, or no sign at all
    bool wholeEuros = false;  // the amount is whole euros and is written without decimals ("1234")
    bool blankZero = false;   // zero is written as ""
    bool isolated = false;    // in a right-to-left language, wrapped to read left to right
};
QString format(qint64 amount, Style style = {});

// The plain form ("-1234,56", as `format(amount, kPlain)`) written into `buffer` without an
// allocation, for writers of large files; gives the characters written (at the buffer's end).
using Buffer = std::array<char, 40>;
std::string_view plain(qint64 amount, Buffer& buffer);

// The forms the screens use.
inline constexpr Style kBooks{};                                       // "€ 1.234,56"
inline constexpr Style kCompact{.grouped = false, .space = false};     // "€1234,56"
inline constexpr Style kPlain{.grouped = false, .symbol = false};      // "1234,56": CSV cells, form fields
inline constexpr Style kVatBox{.grouped = false, .symbol = false, .wholeEuros = true};  // "1234"

}  // namespace quorvel::money
