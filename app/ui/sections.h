// What an area adds to a business's home. Each area declares, in its own `sections.h`, the sections
// of the desktop shell it owns (the entries of the left column of a wide window) and the pages the
// home opens from elsewhere (menus, tiles, rows). The home lists the sections of all areas by rank
// and keeps only its layouts.
//
//     QList<SectionRow> books::sections() {
//         return {{"journal", journalText, {}, 1480, SectionAccess::anyone, 50,
//                  [](const SectionContext& c) -> QWidget* { return new JournalBook(c.business.api(), c.business.id()); }}};
//     }
#pragma once

#include "core/business.h"
#include "core/l10n.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

// What a section's pages ask of the home around them. The home owns it and answers each request;
// a page raises a request with the widget it comes from, whose page stack takes what opens.
class SectionRequests : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A row's document (its record as the list gave it), to be shown over `from`.
    void documentRequested(QWidget* from, const QJsonObject& item);
    // A document still to check, to be reviewed over `from`.
    void reviewRequested(QWidget* from, const QString& document);
    // A review over a section ended: what shows documents reads them again.
    void documentReviewed();
};

// The business a section is built for, and the home's requests.
struct SectionContext {
    Business business;
    SectionRequests* requests;
};

// Who may see a section.
enum class SectionAccess { anyone, partnership, owner, ownerWithBank };

struct SectionRow {
    const char* key;
    l10n::Text label;
    l10n::Text group;  // the heading above the entry, or empty
    int maxWidth;
    SectionAccess access;
    int rank;  // the place in the column, smallest first
    // The section's first page; none while the page is still to come (the section is not listed).
    std::function<QWidget*(const SectionContext&)> build;
};

// Whether the user of this business (its record), with or without bank connections offered, may see
// the section.
bool sectionAllowed(const SectionRow& row, const QJsonObject& organization, bool bankAvailable);

}  // namespace quorvel
