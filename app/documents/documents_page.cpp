/*
 * Builds the documents page and keeps it filled from the service. The constructor lays out every
 * widget once with empty texts: a card leading to the archive, a column for sales statement cards,
 * and a folded "advanced" block with one foldable row per evidence kind. `render` writes all texts
 * and counts from the state held in `evidence_`, `cards_` and `rows_`. `reload` refreshes that
 * state: the evidence list first, then both statement lists. Uploads (`addEvidence`) and booking
 * or setting aside a statement each end by calling `reload`, so the counts and cards follow what
 * the service now holds.
 */
#include "documents/documents_page.h"

#include "books/sections.h"
#include "core/api.h"
#include "core/counts.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "documents/archive_page.h"
#include "documents/sales_statements.h"
#include "documents/upload_calls.h"
#include "documents/upload_rules.h"
#include "ui/form.h"
#include "ui/sections.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Sends a short message through the messenger; when `messenger()` gives none, the message is
// dropped.
void say(const QString& text) {
    if (auto* host = messenger()) host->say(text);
}

// A checkable, flat tool button whose arrow points right when closed and down when open. Callers
// connect its `toggled` signal to show or hide the block it heads.
QToolButton* foldButton(const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setArrowType(Qt::RightArrow);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QObject::connect(button, &QToolButton::toggled, button,
                     [button](bool open) { button->setArrowType(open ? Qt::DownArrow : Qt::RightArrow); });
    return button;
}

}  // namespace

// Every label and button is made here with no text; the closing `render()` call fills in the
// texts, and later calls redo them with the counts and cards known by then.
DocumentsPage::DocumentsPage(Business business, SectionRequests* requests, QWidget* parent)
    : Page(parent), business_(std::move(business)), requests_(requests) {
    setObjectName(QStringLiteral("documentsPage"));
    intro_ = paragraph("muted");
    body()->addWidget(intro_);

    // The way to the archive: its lines wrap at any width, the button opens it.
    auto* archiveCard = card();
    archiveCard->setObjectName(QStringLiteral("archiveCard"));
    auto* archiveLayout = new QVBoxLayout(archiveCard);
    archiveLayout->setContentsMargins(18, 12, 18, 12);
    archiveLayout->setSpacing(4);
    archiveTitle_ = paragraph("strong");
    archiveText_ = paragraph("muted");
    // Clicking the archive button starts `openArchive`; the job it returns is not awaited.
    archive_ = secondaryButton("archiveTile");
    connect(archive_, &QPushButton::clicked, this, [this] { openArchive(); });
    archiveLayout->addWidget(archiveTitle_);
    archiveLayout->addWidget(archiveText_);
    archiveLayout->addWidget(archive_, 0, Qt::AlignLeading);
    body()->addWidget(archiveCard);

    salesHeading_ = sectionHeading(2);
    salesHeading_->setObjectName(QStringLiteral("salesToBook"));
    body()->addWidget(salesHeading_);
    // Sales statement cards are added to this layout by `showStatements` and removed from it when
    // they are deleted.
    sales_ = new QVBoxLayout;
    sales_->setSpacing(12);
    body()->addLayout(sales_);

    advanced_ = foldButton(QStringLiteral("advancedByType"));
    body()->addWidget(advanced_);
    advancedBody_ = new QWidget;
    auto* advanced = new QVBoxLayout(advancedBody_);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(6);
    // Each entry of `evidenceRows()` gives one row. `kind` picks the row's title and guide;
    // `countedAs` is the value matched against received evidence in `render` and sent along with
    // uploads.
    for (const EvidenceRow& kind : evidenceRows()) {
        EvidenceView view{kind.kind, kind.countedAs, foldButton(QStringLiteral("evidence:") + kind.kind), new QWidget,
                          nullptr, nullptr};
        auto* frame = card();
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(8, 6, 8, 6);
        frameLayout->addWidget(view.header);
        auto* rowBody = new QVBoxLayout(view.body);
        rowBody->setContentsMargins(8, 0, 8, 8);
        // `countedAs` is copied so that the upload lambdas capture a value rather than the loop's
        // row.
        const QString countedAs = kind.countedAs;
        const auto upload = [this, countedAs] { addEvidence(countedAs, false); };
        // When the kind has a source guide, the guide gets the upload action and no upload button
        // is made, so `view.upload` stays null; `render` checks for that before setting its text.
        if (QWidget* guide = books::sourceGuide(kind.kind, upload)) {
            rowBody->addWidget(guide);
        } else {
            view.upload = secondaryButton("uploadEvidence");
            connect(view.upload, &QPushButton::clicked, this, upload);
            rowBody->addWidget(view.upload, 0, Qt::AlignLeading);
        }
        view.photo = secondaryButton("photoEvidence");
        connect(view.photo, &QPushButton::clicked, this, [this, countedAs] { addEvidence(countedAs, true); });
        rowBody->addWidget(view.photo, 0, Qt::AlignLeading);
        // A row's body starts hidden, and the header's checked state decides its visibility from
        // then on.
        view.body->setVisible(false);
        connect(view.header, &QToolButton::toggled, view.body, &QWidget::setVisible);
        frameLayout->addWidget(view.body);
        advanced->addWidget(frame);
        rows_ << view;
    }
    // The whole advanced block starts folded and follows the `advanced_` button in the same way.
    advancedBody_->setVisible(false);
    connect(advanced_, &QToolButton::toggled, advancedBody_, &QWidget::setVisible);
    body()->addWidget(advancedBody_);
    body()->addWidget(errorLine());
    body()->addStretch(1);
    render();
}

DocumentsPage::~DocumentsPage() = default;

// The first showing starts the first load; the returned job is not awaited.
void DocumentsPage::firstShown() { reload(); }

// The two loads are independent, and neither failure is shown: what was shown stays.
Job DocumentsPage::reload() {
    // The evidence is rendered as soon as it arrives, so its counts update even when the statement
    // loads after it fail.
    try {
        evidence_ = co_await documents::receivedEvidence(business_);
        render();
    } catch (const std::exception&) {
    }
    // Both lists have to load before anything changes: if either call throws, the cards already
    // shown stay as they are.
    QJsonArray proposed, review;
    try {
        proposed = co_await documents::salesStatementsIn(business_, QStringLiteral("PROPOSED"));
        review = co_await documents::salesStatementsIn(business_, QStringLiteral("NEEDS_REVIEW"));
    } catch (const std::exception&) {
        co_return;
    }
    showStatements(proposed, review);
}

// Replaces every statement card. Old cards are deleted later, since one of them may be the sender
// of the signal that caused this reload. New cards come in order: first the proposed statements,
// then those needing review.
void DocumentsPage::showStatements(const QJsonArray& proposed, const QJsonArray& review) {
    for (const auto& card : cards_)
        if (card) card->deleteLater();
    cards_.clear();
    for (const QJsonArray* list : {&proposed, &review})
        for (const QJsonObject& statement : js::objects(*list)) {
            auto* card = new SalesStatementCard(business_, statement);
            // Booking a card or setting it aside changes the service's lists, so both signals
            // trigger a fresh `reload`, which rebuilds the cards.
            connect(card, &SalesStatementCard::booked, this, [this] { reload(); });
            connect(card, &SalesStatementCard::wasSetAside, this, [this] { reload(); });
            sales_->addWidget(card);
            cards_ << card;
        }
    // Rendering again lets the sales heading follow whether any card is now shown.
    render();
}

// A `QPointer` becomes null once its card is deleted, so only live cards are returned. A card
// queued by `deleteLater` still counts until it is actually deleted.
QList<SalesStatementCard*> DocumentsPage::cards() const {
    QList<SalesStatementCard*> shown;
    for (const auto& card : cards_)
        if (card) shown << card;
    return shown;
}

// Opens a new archive page on the page stack. When a `SectionRequests` object is set, review
// requests are passed up through it and reviewed documents reload the archive.
Job DocumentsPage::openArchive() {
    auto* archive = new ArchivePage(business_);
    // `requests_` is a `QPointer`, so reading it into a raw pointer checks once that the object
    // still exists before connecting to it.
    if (SectionRequests* requests = requests_) {
        connect(archive, &ArchivePage::reviewRequested, requests,
                [requests, archive](const QString& document) { emit requests->reviewRequested(archive, document); });
        connect(requests, &SectionRequests::documentReviewed, archive, &ArchivePage::reload);
    }
    // Without a page stack the archive cannot be shown, so it is deleted right away instead of
    // being left without an owner.
    if (PageStack* pages = stack()) co_await pages->push(archive);
    else delete archive;
}

// `kind` is the row's `countedAs` value. A camera photo is named after it, e.g. a kind of "Letter"
// gives "letter.jpg", while a picked file keeps its own name. The picker's extensions come from
// `evidenceExtensions(kind)`.
Job DocumentsPage::addEvidence(QString kind, bool camera) {
    std::optional<PickedFile> file;
    if (camera) {
        file = co_await platform().files().pickImage();
        if (file) file->name = kind.toLower() + QStringLiteral(".jpg");
    } else {
        const QStringList extensions = evidenceExtensions(kind);
        file = co_await platform().files().pickFile(extensions);
    }
    // No file, as when the picker is cancelled, ends the call with nothing sent and no message.
    if (!file) co_return;
    QJsonObject answer;
    try {
        answer = co_await documents::sendEvidence(business_, *file, kind);
    } catch (const std::exception& failure) {
        say(errorText(failure));
        co_return;
    }
    // The service's "duplicate" flag chooses between the already-received and the received
    // message.
    say(js::flag(answer, QStringLiteral("duplicate"))
            ? l10n::tr("Dit bestand hadden we al ontvangen", "This file was already received", "تم استلام هذا الملف من قبل")
            : l10n::tr("Ontvangen. We verwerken het voor je.", "Received. We will process it for you.",
                       "تم الاستلام. سنعالجه لك."));
    // Reloading updates the row's received count.
    reload();
}

// Sets every text in the current language from the current state. It is safe to call again at any
// time, because it only sets texts and visibility.
void DocumentsPage::render() {
    setTitle(l10n::tr("Documenten", "Documents", "المستندات"));
    intro_->setText(l10n::tr("Alles wat administratief of fiscaal is, hoort hier. Bij elk soort staat waar je het vindt, "
                             "met de juiste link.",
                             "Everything administrative or tax-related belongs here. Each type shows where to find it, "
                             "with the right link.",
                             "كل ما هو إداري أو ضريبي مكانه هنا. يبيّن كل نوع أين تجده، مع الرابط الصحيح."));
    archiveTitle_->setText(l10n::tr("Archief: elk document op orde", "Archive: every document in order",
                                    "الأرشيف: كل مستند في مكانه"));
    archiveText_->setText(l10n::tr("Facturen, bonnen, omzet, brieven, loonstroken en contracten. Bekijken, bewaren of delen.",
                                   "Invoices, receipts, sales, letters, payslips and contracts. View, save or share.",
                                   "الفواتير والإيصالات والمبيعات والرسائل وقسائم الرواتب والعقود. اعرضها أو احفظها أو شاركها."));
    archive_->setText(l10n::tr("Archief openen", "Open the archive", "افتح الأرشيف"));
    salesHeading_->setText(l10n::tr("Omzet om te controleren en te boeken", "Sales to check and book",
                                     "مبيعات للمراجعة والترحيل"));
    // The sales heading appears only while at least one statement card is alive.
    salesHeading_->setVisible(!cards().isEmpty());
    advanced_->setText(l10n::tr("Geavanceerd: per soort document", "Advanced: by document type",
                                "متقدم: حسب نوع المستند"));
    for (const EvidenceView& view : rows_) {
        // Counts the received items whose "kind" equals the row's `countedAs`. For example, three
        // matching items give a received count of 3, and zero gives the "Nothing received yet"
        // text instead of a plural form.
        qint64 received = 0;
        for (const QJsonObject& item : evidence_)
            if (js::str(item, QStringLiteral("kind")) == view.countedAs) ++received;
        const QString count =
            received == 0 ? l10n::tr("Nog niets ontvangen", "Nothing received yet", "لم يُستلم شيء بعد")
                          : l10n::count(received, {QStringLiteral("%1 ontvangen"), QStringLiteral("%1 ontvangen"),
                                                   QStringLiteral("%1 received"), QStringLiteral("%1 received"),
                                                   QStringLiteral("لم يُستلم شيء"), QStringLiteral("استُلم واحد"),
                                                   QStringLiteral("استُلم اثنان"), QStringLiteral("استُلمت %1"),
                                                   QStringLiteral("استُلم %1"), QStringLiteral("استُلم %1")});
        // The header shows the title and count on two lines; the accessible name joins them with a
        // comma so a screen reader reads them as one phrase.
        view.header->setText(evidenceTitle(view.kind) + QStringLiteral("\n") + count);
        view.header->setAccessibleName(evidenceTitle(view.kind) + QStringLiteral(", ") + count);
        // Only rows without a source guide have their own upload button.
        if (view.upload) view.upload->setText(l10n::tr("Een bestand uploaden", "Upload a file", "ارفع ملفًا"));
        view.photo->setText(l10n::tr("Foto van een papieren brief", "Photo of a paper letter", "صورة لرسالة ورقية"));
    }
}

}  // namespace quorvel
