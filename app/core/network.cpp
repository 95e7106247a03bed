/*
 * Builds the process's network clients so that no cookie travels by itself. Each client from
 * cookielessNetwork gets a jar that hands out no cookie and takes none in. network() makes the one
 * shared client on its first call. plainRequest marks a request so that cookies and credentials
 * are neither loaded, saved nor reused automatically.
 */
#include "core/network.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkRequest>
#include <QUrl>

namespace quorvel {

namespace {

// Never keeps or resends a cookie.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

}  // namespace

QNetworkAccessManager* cookielessNetwork(QObject* parent) {
    auto* manager = new QNetworkAccessManager(parent);
    // The jar is created as a child of the manager, so it is destroyed together with it.
    manager->setCookieJar(new NoCookies(manager));
    return manager;
}

QNetworkAccessManager& network() {
    // Created on the first call and never deleted, with no parent, so the returned reference stays
    // valid until the process ends.
    static QNetworkAccessManager* manager = cookielessNetwork();
    return *manager;
}

QNetworkRequest plainRequest(const QUrl& url) {
    QNetworkRequest request{url};
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    return request;
}

}  // namespace quorvel
