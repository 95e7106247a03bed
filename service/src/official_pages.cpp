/*
 * Serves a fixed set of HTML pages at set paths, registered straight on the HTTP server next to
 * the API. Install time builds each page's HTML once from its title and text and records its path
 * with the service. The handler then returns that prebuilt string on every GET.
 */
#include "official_pages.h"

namespace quorvel::service {

namespace {

// Plain string literals; the title and text are put into the HTML as they are, without escaping.
struct OfficialPage {
    const char* path;
    const char* title;
    const char* text;
};

// Each page says plainly that it stands in for the official one: nothing here asks for a sign-in.
const OfficialPage kPages[] = {
    {"/mbd-pmb/", "Mijn Belastingdienst Zakelijk",
     "Hier logt de ondernemer in op het zakelijke portaal van de Belastingdienst om aangifte te doen."},
    {"/wps/wcm/connect/nl/btw/content/btw-identificatienummer-en-omzetbelastingnummer",
     "Btw-identificatienummer en omzetbelastingnummer",
     "Uitleg van de Belastingdienst over het btw-id en het omzetbelastingnummer."},
    {"/wps/wcm/connect/bldcontentnl/belastingdienst/zakelijk/ondernemen/onderneming_wijzigen_of_beeindigen/"
     "u-neemt-personeel-in-dienst",
     "U neemt personeel in dienst", "Uitleg van de Belastingdienst over aanmelden als werkgever."},
    {"/wps/wcm/connect/nl/btw/content/aanmelden-kor", "Aanmelden voor de kleineondernemersregeling",
     "Uitleg van de Belastingdienst over aanmelden voor de KOR."},
    {"/producten-bestellen/uittreksel-handelsregister-digitaal-gewaarmerkt/",
     "Uittreksel Handelsregister digitaal gewaarmerkt", "Hier bestelt de ondernemer een gewaarmerkt uittreksel bij de KVK."},
    {"/nl/ziek/re-integratie/42e-weeksmelding", "42e-weeksmelding", "Uitleg van UWV over de ziekmelding in de 42e week."},
};

// The title appears twice, in the <title> and in the <h1>.
std::string page(const OfficialPage& p) {
    return std::string("<!doctype html><html lang=\"nl\"><head><meta charset=\"utf-8\"><title>") + p.title +
           "</title><style>body{font-family:sans-serif;max-width:720px;margin:40px auto;color:#1b2b27;"
           "line-height:1.5}h1{color:#0B5D4B}</style></head><body><h1>" + p.title + "</h1><p>" + p.text +
           "</p><p><em>Testomgeving: deze pagina staat in voor de officiële website.</em></p></body></html>";
}

}  // namespace

void installOfficialPages(Service& svc) {
    for (const OfficialPage& p : kPages) {
        // Recorded with the service before the handler is added on the HTTP server directly.
        svc.declareOutsideApi("GET", p.path);
        const std::string html = page(p);
        // The HTML is captured by value, so each handler keeps its own copy after this loop
        // iteration ends.
        svc.http().Get(p.path, [html](const httplib::Request&, httplib::Response& res) {
            res.set_content(html, "text/html; charset=utf-8");
        });
    }
}

}  // namespace quorvel::service
