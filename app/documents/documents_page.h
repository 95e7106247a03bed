// The page for everything administrative or tax-related: the way to the archive, the sales
// statements waiting to be checked and booked, and, under "Advanced", one row per kind of evidence
// with the count received, where to find such a paper (its official source's guide) and the
// buttons to send one.
#pragma once

#include "core/business.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class SalesStatementCard;
class SectionRequests;

class DocumentsPage : public Page {
    Q_OBJECT
public:
    // `requests` (may be none) answers the archive's reviews.
    DocumentsPage(Business business, SectionRequests* requests = nullptr, QWidget* parent = nullptr);
    ~DocumentsPage() override;

    // Reads the evidence received and the statements waiting again.
    Job reload();
    // Picks one file (or, with `camera`, a photo) and sends it as evidence of `kind`.
    Job addEvidence(QString kind, bool camera);
    // The statement cards shown now, in order.
    QList<SalesStatementCard*> cards() const;

protected:
    void firstShown() override;
    void render() override;

private:
    struct EvidenceView {
        QString kind, countedAs;
        QToolButton* header;
        QWidget* body;
        QPushButton* upload;  // none when the guide offers the upload
        QPushButton* photo;
    };
    Job openArchive();
    void showStatements(const QJsonArray& proposed, const QJsonArray& review);

    Business business_;
    QPointer<SectionRequests> requests_;
    QList<QJsonObject> evidence_;
    QList<QPointer<SalesStatementCard>> cards_;

    QLabel* intro_;
    QLabel* archiveTitle_;
    QLabel* archiveText_;
    QPushButton* archive_;
    QLabel* salesHeading_;
    QVBoxLayout* sales_;
    QToolButton* advanced_;
    QWidget* advancedBody_;
    QList<EvidenceView> rows_;
};

}  // namespace quorvel
