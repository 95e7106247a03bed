// Addresses of the outside world, compiled in (CMake cache variables). The host may point the
// client at another service for development and tests; nothing is read from files or the environment.
#pragma once

#include <QString>
#include <QUrl>

namespace quorvel {

struct Settings {
    QString webOrigin;       // the service's web origin, sent as "Origin"
    QString baseAddress;     // the API base: web origin + "/pilot-api"
    QString linkHost;        // host of account links on the web
    QString addressLookup;   // public address register: base address, its paths start "/bzk/locatieserver/"
    QString providerUrl;     // bank-data provider
    // The hosts of the provider's consent pages: the only hosts a bank's consent address may name
    // (the sandbox one only while the provider runs in its test environment).
    QString bankAuthHost;
    QString bankSandboxAuthHost;
    QString governmentUrl;   // tax authority
    QString supportEmail;
    // Official sites the owner is sent to (the tax authority's information pages are on governmentUrl).
    QString businessPortalUrl;  // the tax authority's business portal (Mijn Belastingdienst Zakelijk)
    QString kvkUrl;             // Chamber of Commerce
    QString uwvUrl;             // employee insurance agency
    // Online-banking sign-in pages.
    QString ingUrl, rabobankUrl, abnAmroUrl, bunqUrl, knabUrl, triodosUrl, snsUrl;

    static Settings compiledIn();
    // Points the client at another service origin: base address and link host follow it.
    void useService(const QString& origin);
    // Points the address look-up at another register (the stand-in service in tests and the demo).
    void useAddressLookup(const QString& base);
};

// The settings of this process; the host adjusts them before the root is created.
Settings& settings();

}  // namespace quorvel
