// Account links: any text is a link of a known kind with a well-formed token, or nothing.
#include "start/account_links.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString address = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto link = quorvel::AccountLink::parse(address);
    if (link) {
        static const QRegularExpression token(QStringLiteral("^[0-9a-f]{64}$"));
        if (!token.match(link->token).hasMatch()) std::abort();
        if (link->kind != QLatin1String("reset-password") && link->kind != QLatin1String("invite") &&
            link->kind != QLatin1String("verify-email"))
            std::abort();
    }
    return 0;
}
