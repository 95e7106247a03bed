// Readable QCOMPARE failures for the texts and JSON values the service tests compare.
#pragma once

#include <QTest>

#include <nlohmann/json.hpp>

#include <string>

namespace QTest {

template <>
inline char* toString(const std::string& text) {
    return qstrdup(("\"" + text + "\"").c_str());
}

}  // namespace QTest

// QCOMPARE of two JSON values, shown as compact JSON text when they differ. (JSON values do not go
// through QCOMPARE themselves: their conversion operators clash with QtTest's overloads.)
#define QCOMPARE_JSON(actual, expected) QCOMPARE(nlohmann::json(actual).dump(), nlohmann::json(expected).dump())
