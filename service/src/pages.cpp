/*
 * Serves three static Dutch HTML pages, terms, privacy and the processing agreement, directly on
 * the HTTP server beside the API. page wraps a title and an HTML body in one document, using the
 * title as both the window title and the heading. Texts are inserted without escaping, so title
 * and body must already be valid HTML.
 */
#include "pages.h"

namespace quorvel::service {

namespace {

std::string page(const std::string& title, const std::string& body) {
    return "<!doctype html><html lang=\"nl\"><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{font-family:sans-serif;max-width:720px;margin:40px auto;color:#1b2b27;"
           "line-height:1.5}h1{color:#0B5D4B}</style></head><body><h1>" + title + "</h1>" + body + "</body></html>";
}

}  // namespace

// The service's own web pages, served at the root beside the API.
void installPages(Service& svc) {
    auto& http = svc.http();
    // Each path is declared to the service as outside the API and then handled directly by
    // httplib; the trailing slash is part of the path that matches.
    for (const char* path : {"/terms/", "/privacy/", "/verwerkersovereenkomst/"}) svc.declareOutsideApi("GET", path);
    http.Get("/terms/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(page("Algemene voorwaarden",
                             "<p>Dit is de testomgeving van Quorvel. De voorwaarden van de dienst staan hier.</p>"),
                        "text/html; charset=utf-8");
    });
    http.Get("/privacy/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(page("Privacyverklaring",
                             "<p>Quorvel verwerkt de gegevens van je bedrijf alleen voor je boekhouding.</p>"),
                        "text/html; charset=utf-8");
    });
    http.Get("/verwerkersovereenkomst/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(page("Verwerkersovereenkomst",
                             "<p>Afspraken over de verwerking van persoonsgegevens door Quorvel.</p>"),
                        "text/html; charset=utf-8");
    });
}

}  // namespace quorvel::service
