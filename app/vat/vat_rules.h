// Pure rules of the VAT extras page: the quarter it asks for, the KOR bar and the amounts of the
// one-stop shop.
#pragma once

#include <QDate>
#include <QJsonValue>
#include <QString>

namespace quorvel::vat {

// The 15th of the last month of the previous calendar quarter, as YYYY-MM-DD (2 January 2026 gives
// 2025-12-15).
QString lastQuarterDay(const QDate& today);
// How full the KOR bar is: turnover ÷ limit, kept between 0 and 1. An unreadable turnover counts as
// 0; a limit that is unreadable, 0 or below counts as 1 cent, so it never divides by nothing.
double korProgress(const QJsonValue& turnoverCents, const QJsonValue& limitCents);
// Integer cents as euros with two decimals and a decimal point (12345 gives "123.45"; anything
// unreadable "0.00").
QString decimalEuros(const QJsonValue& cents);

}  // namespace quorvel::vat
