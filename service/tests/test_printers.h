// Readable QCOMPARE failures for the standard and JSON types the service tests compare.
#pragma once

#include <QTest>

#include <nlohmann/json.hpp>

#include <string>

namespace QTest {

template <>
inline char* toString(const std::string& text) {
    return qstrdup(("\"" + text + "\"").c_str());
}

template <>
inline char* toString(const nlohmann::json& value) {
    return qstrdup(value.dump().c_str());
}

}  // namespace QTest
