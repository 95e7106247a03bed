/*
 * Fills the process's Settings from values compiled into the build and lets the host point the
 * client elsewhere. compiledIn first derives the base address and link host from the web origin
 * through useService. It then overrides either value only when its own compiled value is
 * non-empty. settings() builds the object once and always hands out the same mutable instance.
 */
#include "core/settings.h"

#include "quorvel_config.h"

namespace quorvel {

Settings Settings::compiledIn() {
    Settings s;
    s.useService(QStringLiteral(QUORVEL_WEB_ORIGIN));
    if (!QStringLiteral(QUORVEL_BASE_ADDRESS).isEmpty()) s.baseAddress = QStringLiteral(QUORVEL_BASE_ADDRESS);
    if (!QStringLiteral(QUORVEL_LINK_HOST).isEmpty()) s.linkHost = QStringLiteral(QUORVEL_LINK_HOST);
    s.useAddressLookup(QStringLiteral(QUORVEL_ADDRESS_LOOKUP));
    s.providerUrl = QStringLiteral(QUORVEL_PROVIDER_URL);
    s.bankAuthHost = QStringLiteral(QUORVEL_BANK_AUTH_HOST);
    s.bankSandboxAuthHost = QStringLiteral(QUORVEL_BANK_SANDBOX_AUTH_HOST);
    s.governmentUrl = QStringLiteral(QUORVEL_GOVERNMENT_URL);
    s.supportEmail = QStringLiteral(QUORVEL_SUPPORT_EMAIL);
    s.businessPortalUrl = QStringLiteral(QUORVEL_BUSINESS_PORTAL_URL);
    s.kvkUrl = QStringLiteral(QUORVEL_KVK_URL);
    s.uwvUrl = QStringLiteral(QUORVEL_UWV_URL);
    s.ingUrl = QStringLiteral(QUORVEL_BANK_ING_URL);
    s.rabobankUrl = QStringLiteral(QUORVEL_BANK_RABOBANK_URL);
    s.abnAmroUrl = QStringLiteral(QUORVEL_BANK_ABN_AMRO_URL);
    s.bunqUrl = QStringLiteral(QUORVEL_BANK_BUNQ_URL);
    s.knabUrl = QStringLiteral(QUORVEL_BANK_KNAB_URL);
    s.triodosUrl = QStringLiteral(QUORVEL_BANK_TRIODOS_URL);
    s.snsUrl = QStringLiteral(QUORVEL_BANK_SNS_URL);
    return s;
}

void Settings::useService(const QString& origin) {
    webOrigin = origin;
    while (webOrigin.endsWith(QLatin1Char('/'))) webOrigin.chop(1);
    baseAddress = webOrigin + QStringLiteral("/pilot-api");
    // Host only: the scheme, port and path of the origin are not part of linkHost.
    linkHost = QUrl(webOrigin).host();
}

void Settings::useAddressLookup(const QString& base) {
    addressLookup = base;
    while (addressLookup.endsWith(QLatin1Char('/'))) addressLookup.chop(1);
}

Settings& settings() {
    static Settings s = Settings::compiledIn();
    return s;
}

}  // namespace quorvel
