// Money readers: a typed amount is whole cents or nothing, never negative; a value from the service
// always shows as some text, whatever number it holds.
#include "core/formats.h"

#include <QJsonValue>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto value = quorvel::cents(text); value && *value < 0) std::abort();
    if (const auto value = quorvel::safeOpeningCents(text); value && (*value < 0 || text.trimmed().size() > 16)) std::abort();
    double number = 0;
    if (size >= sizeof number) {
        std::memcpy(&number, data, sizeof number);
        if (quorvel::euro(QJsonValue(number)).isEmpty() || quorvel::euroCents(QJsonValue(number)).isEmpty()) std::abort();
    }
    if (quorvel::euro(QJsonValue(text)).isEmpty() || quorvel::euroCents(QJsonValue(text)).isEmpty()) std::abort();
    return 0;
}
