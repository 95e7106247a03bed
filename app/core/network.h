// The network clients of the process. None keeps or sends a cookie by itself: the service's session
// is held by Api and put on each of its requests, and what goes to an outside service (the public
// address register) carries nothing of the account.
#pragma once

class QNetworkAccessManager;
class QNetworkRequest;
class QObject;
class QUrl;

namespace quorvel {

// The one client of the service's calls.
QNetworkAccessManager& network();

// A new client that keeps no cookie, a child of `parent` (for an outside service: its own
// connections, nothing shared with the service's client but the moment it is torn down).
QNetworkAccessManager* cookielessNetwork(QObject* parent = nullptr);

// A request of `url` that loads, saves and reuses no cookie or credentials by itself.
QNetworkRequest plainRequest(const QUrl& url);

}  // namespace quorvel
