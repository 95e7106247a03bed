/*
 * Builds the home screen of one business or personal workspace and switches it between a narrow
 * scrolling column and the desktop shell as the window's width changes. The constructor builds
 * every narrow widget once; render() then fills their texts and shows either the business or the
 * personal parts from organization_, status_, overview_ and documents_, which the background jobs
 * update before calling render again. The section rows of all areas are gathered and ranked once,
 * filtered per business by homeSectionKeys, and turned into DesktopSection entries that either the
 * shell or a narrow page builds. Resizes are coalesced through scheduleLayout into applyLayout,
 * which creates or deletes the shell and carries the open section across. Most pages are pushed on
 * the enclosing PageStack and awaited, after which the figures are read again.
 */
#include "home/home.h"

#include "account/sections.h"
#include "admin/sections.h"
#include "bank/sections.h"
#include "books/sections.h"
#include "core/api.h"
#include "core/json.h"
#include "core/platform.h"
#include "documents/sections.h"
#include "handover/sections.h"
#include "home/calls.h"
#include "home/desktop_dashboard.h"
#include "home/desktop_shell.h"
#include "home/home_tiles.h"
#include "home/section_list.h"
#include "partners/sections.h"
#include "payroll/sections.h"
#include "questions/sections.h"
#include "records/sections.h"
#include "autopilot/sections.h"
#include "vat/sections.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/language_picker.h"
#include "ui/page_stack.h"
#include "ui/sections.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace quorvel {

namespace {

// The role that unlocks the owner's parts: the agreement card, the bank entry, the handover link,
// and the wait for the bank answer before the shell is built.
const QString kOwner = QStringLiteral("OWNER");
// The status assumed when the organization carries none or an empty one, and the only status for
// which the welcome card can fall due.
const QString kActive = QStringLiteral("ACTIVE");
// While the status is this one, an owner is asked for the processing agreement; once a fresh read
// gives any other status, render removes the card again.
const QString kPending = QStringLiteral("PENDING_VERIFICATION");

// One key per organization id, so closing the welcome card in one business leaves it due in the
// others.
QString welcomeKey(const QString& org) { return QStringLiteral("welcome-done:") + org; }

// A call whose failure counts as no answer (the home's background loads are silent).
template <class T>
QCoro::Task<std::optional<T>> orNothing(QCoro::Task<T> task) {
    // Only exceptions derived from std::exception become an empty answer; the caller then keeps
    // its previous state or falls back to a default.
    try {
        co_return co_await std::move(task);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// Runs a call for its side effect alone and reports whether it finished without a std::exception,
// for callers that go on either way.
QCoro::Task<bool> succeeded(QCoro::Task<> task) {
    try {
        co_await std::move(task);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

// Asks for the deletion of the account; the text for the snack bar either way.
QCoro::Task<QString> deletionRequested(Api& api) {
    // On success the text is the received phrase, a colon and the request's id, e.g. "Request
    // received: 42"; a std::exception gives its own text instead, so the snack bar has something
    // to say in both cases.
    try {
        const QJsonObject request = co_await home::requestDeletion(api);
        co_return l10n::tr("Verzoek ontvangen", "Request received", "تم استلام الطلب") + QStringLiteral(": ") +
            js::text(request, QStringLiteral("id"));
    } catch (const std::exception& error) {
        co_return errorText(error);
    }
}

// Downloads the export and hands it to the share service; the failure's text, or empty.
QCoro::Task<QString> exportShared(Business business) {
    // The zip is handed on only after the download completes; a failure in either the download or
    // the share becomes the returned text, and success returns an empty string that exportBooks
    // takes as nothing to say.
    try {
        const QByteArray zip = co_await home::exportBooks(business);
        // The file name is derived from today's date, so exports made on different days get
        // different names.
        co_await platform().share().shareFile(exportFileName(QDate::currentDate()), zip, QStringLiteral("application/zip"));
        co_return QString();
    } catch (const std::exception& error) {
        co_return errorText(error);
    }
}

// With no messenger present nothing happens and the text is not shown.
void say(const QString& text) {
    if (auto* host = messenger()) host->say(text);
}

QString previewText() { return l10n::t(QStringLiteral("معاينة ببيانات تجريبية")); }

// The home's own section, and those whose pages are still to come: they belong to areas not yet
// written and are never listed in the shell.
QList<SectionRow> ownSections() {
    using A = SectionAccess;
    // Neither row has a build function: homeSectionKeys admits the overview by its key and a row
    // without a builder only when pending is set, and sections() gives the overview the dashboard
    // as its builder.
    return {
        {"overview", {QStringLiteral("Overzicht"), QStringLiteral("Overview"), QStringLiteral("نظرة عامة")}, {}, 1400, A::anyone, 0,
         {}},
        {"deposit", {QStringLiteral("Huurwaarborg"), QStringLiteral("Rent deposit"), QStringLiteral("تأمين الإيجار")}, {},
         1100, A::owner, 170, {}},
    };
}

// The sections of every area, in their order. The overview is built by the home itself.
const QList<SectionRow>& sectionRows() {
    // Initialised on the first call only, so the setters below run once and every later call
    // returns the same ranked list.
    static const QList<SectionRow> rows = [] {
        // Hooks the bank and VAT pages into the books area before any row is returned, so no books
        // page is built before these are set.
        books::setBankReview(&bank::reviewPage);
        books::setVatExtras(&vat::extrasPage);
        QList<SectionRow> all = ownSections() + books::sections() + documents::sections() + payroll::sections() + bank::sections();
        all += questions::sections();
        all += records::sections();
        all += partners::sections();
        // The handover from the previous bookkeeper: its section, and the page the chat's next steps open.
        all += handover::sections();
        // Set alongside the handover rows, so the documents area can open the handover page
        // without knowing that area itself.
        documents::setOpenHandover(&handover::handoverPage);
        all += autopilot::sections();
        // A stable sort on rank alone: rows of equal rank keep the order in which their areas were
        // appended above, so two rows sharing a rank stay in their area's own order.
        std::stable_sort(all.begin(), all.end(), [](const SectionRow& a, const SectionRow& b) { return a.rank < b.rank; });
        return all;
    }();
    return rows;
}

// The row keys are C strings (turned into QString with fromLatin1 elsewhere), so the overview is
// found by comparing raw bytes.
bool isOverview(const SectionRow& row) { return qstrcmp(row.key, "overview") == 0; }

}  // namespace

namespace {

// all is what a layout shows; agreement points at the same card inside it, so the caller can later
// remove that card alone.
struct Notices {
    QList<QWidget*> all;
    QWidget* agreement = nullptr;
};

// Builds fresh cards on each call, reminders first, then the agreement. Example: the owner of a
// pending, non-demo business gets both; a non-owner of the same business only the reminders; a
// demo owner while pending only the agreement.
Notices noticesFor(Api& api, const QJsonObject& organization, bool pending, bool notDemo) {
    Notices notices;
    if (notDemo) notices.all << account::remindersCard(api);
    if (pending && js::str(organization, QStringLiteral("role")) == kOwner) {
        notices.agreement = account::agreementCard(Business(api, organization));
        notices.all << notices.agreement;
    }
    return notices;
}

}  // namespace

QList<QWidget*> desktopNotices(Api& api, const QJsonObject& organization, bool pending, bool notDemo) {
    return noticesFor(api, organization, pending, notDemo).all;
}

// A row is kept when it can be built, is the overview, or pending is set, and then only if
// sectionAllowed permits it for this organization and bank state; the keys follow the rank order
// of sectionRows. loadBank compares this list with the shell's keys to decide on a rebuild.
QStringList homeSectionKeys(const QJsonObject& organization, bool bankAvailable, bool pending) {
    QStringList keys;
    for (const SectionRow& row : sectionRows())
        if ((row.build || isOverview(row) || pending) && sectionAllowed(row, organization, bankAvailable))
            keys << QString::fromLatin1(row.key);
    return keys;
}

// The constructor builds the narrow layout in full before calling render(), which touches every
// one of its widgets.
Home::Home(Api& api, QJsonObject organization, bool offersOffice, QWidget* parent)
    : RootScreen(parent), api_(api), organization_(std::move(organization)), offersOffice_(offersOffice) {
    setObjectName(QStringLiteral("home"));
    // What the sections' pages ask of the home: a document over a book, a review over the archive.
    requests_ = new SectionRequests(this);
    // The document opens on the stack that holds the asking page, found from that page rather than
    // from home.
    connect(requests_, &SectionRequests::documentRequested, this, [this](QWidget* from, const QJsonObject& item) {
        if (auto* stack = PageStack::of(from)) stack->push(documents::documentPage(business(), item));
    });
    connect(requests_, &SectionRequests::reviewRequested, this,
            [this](QWidget* from, const QString& document) { reviewDocument(from, document); });
    // org_ names the welcome flag in the secure store.
    org_ = js::text(organization_, QStringLiteral("id"));
    // A missing field gives kActive through the default; a field that is present but empty is set
    // to kActive by the next line.
    status_ = js::str(organization_, QStringLiteral("activation_status"), kActive);
    if (status_.isEmpty()) status_ = kActive;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // layouts_ holds narrow_ and, while the window is wide, the shell; only one of them is
    // current.
    layouts_ = new QStackedWidget;
    outer->addWidget(layouts_);

    // The order of these calls is the top-to-bottom order of the column, with the error line
    // between the top and bottom parts; render hides either the business or the personal parts, so
    // one set shows around it.
    QVBoxLayout* column = buildNarrow();
    buildBusinessTop(column);
    buildPersonalTop(column);
    column->addWidget(errorLine());
    buildBusinessBottom(column);
    buildPersonalBottom(column);
    column->addStretch(1);

    // narrow_ is added first and is current until applyLayout puts a shell in front of it.
    layouts_->addWidget(narrow_);
    // Drops are taken only by the business layout and only when they carry files; see
    // dragEnterEvent.
    setAcceptDrops(true);
    render();
}

// The narrow layouts: a top bar over a column that scrolls.
QVBoxLayout* Home::buildNarrow() {
    narrow_ = new QWidget;
    auto* narrowLayout = new QVBoxLayout(narrow_);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    narrowLayout->setSpacing(0);
    narrowLayout->addWidget(buildTopBar());

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("page"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 24);
    column->setSpacing(14);
    // The content is centred and capped at 720 pixels; the returned layout is the one the build
    // steps fill.
    scroll->setWidget(centredColumn(content, 720));
    narrowLayout->addWidget(scroll, 1);
    return column;
}

// The top bar of the narrow layouts: the product, the language, refresh and the account menu.
QWidget* Home::buildTopBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("homeBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 12, 10);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("productIcon"));
    icon->setPixmap(icons::product().pixmap(26, 26));
    barLayout->addWidget(icon);
    brand_ = new QLabel(QStringLiteral("Quorvel"));
    theme::setRole(brand_, "brand-name");
    barLayout->addWidget(brand_);
    barLayout->addStretch(1);
    barLayout->addWidget(languagePicker());
    refresh_ = secondaryButton("refresh");
    // The same refresh job that reads the status and the figures; render hides this button in the
    // personal workspace.
    connect(refresh_, &QPushButton::clicked, this, [this] { refresh(); });
    barLayout->addWidget(refresh_);
    account_ = secondaryButton("accountMenu");
    connect(account_, &QPushButton::clicked, this, [this] { openAccountMenu(); });
    barLayout->addWidget(account_);
    return bar;
}

// Business layout, above the error line: the notices, the welcome card and the heading.
void Home::buildBusinessTop(QVBoxLayout* column) {
    business_ = new QWidget;
    auto* businessTop = new QVBoxLayout(business_);
    businessTop->setContentsMargins(0, 0, 0, 0);
    businessTop->setSpacing(14);
    // The notices: the account reminders (never for a demo) and the processing agreement, which
    // is only asked of the owner while the business waits for verification.
    notices_ = new QWidget;
    auto* notices = new QVBoxLayout(notices_);
    notices->setContentsMargins(0, 0, 0, 0);
    notices->setSpacing(14);
    // A demo business gets no reminders card, so reminders_ stays unset there.
    if (!demo()) {
        reminders_ = account::remindersCard(api_);
        notices->addWidget(reminders_);
    }
    businessTop->addWidget(notices_);
    businessTop->addWidget(buildWelcomeCard());
    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    overline_ = paragraph("overline");
    name_ = sectionHeading(1);
    name_->setObjectName(QStringLiteral("businessName"));
    // Plain text, so a business name containing markup characters is shown as typed.
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(true);
    subtitle_ = paragraph("muted");
    subtitle_->setObjectName(QStringLiteral("businessSubtitle"));
    heading->addWidget(overline_);
    heading->addWidget(name_);
    heading->addWidget(subtitle_);
    businessTop->addLayout(heading);
    column->addWidget(business_);
}

// The welcome card of a new business, which the owner closes.
QWidget* Home::buildWelcomeCard() {
    // Kept hidden by render until refreshStatus finds the welcome due.
    auto* welcome = card("card-success");
    welcomeCard_ = welcome;
    welcomeCard_->setObjectName(QStringLiteral("welcomeCard"));
    auto* welcomeLayout = new QHBoxLayout(welcome);
    welcomeLayout->setContentsMargins(16, 14, 10, 14);
    auto* badge = new QLabel;
    badge->setPixmap(icons::line(icons::Glyph::shield, theme::success).pixmap(32, 32));
    welcomeLayout->addWidget(badge, 0, Qt::AlignTop);
    auto* welcomeTexts = new QVBoxLayout;
    welcomeTitle_ = paragraph("success-strong");
    welcomeText_ = paragraph();
    welcomeTexts->addWidget(welcomeTitle_);
    welcomeTexts->addWidget(welcomeText_);
    welcomeLayout->addLayout(welcomeTexts, 1);
    welcomeClose_ = new QPushButton;
    welcomeClose_->setObjectName(QStringLiteral("closeWelcome"));
    welcomeClose_->setFlat(true);
    welcomeClose_->setText(QStringLiteral("✕"));
    // Closing hides the card at once and then stores the flag under welcomeKey.
    connect(welcomeClose_, &QPushButton::clicked, this, [this] { dismissWelcome(); });
    welcomeLayout->addWidget(welcomeClose_, 0, Qt::AlignTop);
    return welcomeCard_;
}

// Personal workspace, above the error line.
void Home::buildPersonalTop(QVBoxLayout* column) {
    personalTop_ = new QWidget;
    auto* personalTop = new QVBoxLayout(personalTop_);
    personalTop->setContentsMargins(0, 0, 0, 0);
    personalTop->setSpacing(12);
    personalTitle_ = sectionHeading(1);
    personalTitle_->setObjectName(QStringLiteral("personalTitle"));
    personalTitle_->setTextFormat(Qt::PlainText);
    personalSubtitle_ = paragraph("muted");
    personalTop->addWidget(personalTitle_);
    personalTop->addWidget(personalSubtitle_);
    auto* scan = card();
    auto* scanLayout = new QVBoxLayout(scan);
    scanLayout->setContentsMargins(18, 16, 18, 16);
    scanTitle_ = sectionHeading(2);
    scanText_ = paragraph();
    scanLayout->addWidget(scanTitle_);
    scanLayout->addWidget(scanText_);
    auto* scanButtons = new QHBoxLayout;
    scanButtons->setSpacing(10);
    photograph_ = primaryButton("photographInvoice");
    askDocuments_ = secondaryButton("askDocuments");
    // Photographing opens the chat with the camera; the question button opens it without.
    connect(photograph_, &QPushButton::clicked, this, [this] { openChat(true); });
    connect(askDocuments_, &QPushButton::clicked, this, [this] { openChat(false); });
    scanButtons->addWidget(photograph_);
    scanButtons->addWidget(askDocuments_);
    scanButtons->addStretch(1);
    scanLayout->addLayout(scanButtons);
    personalTop->addWidget(scan);
    recentHeading_ = sectionHeading(2);
    personalTop->addWidget(recentHeading_);
    column->addWidget(personalTop_);
}

// Business layout, below the error line: the tiles and what is still to process.
void Home::buildBusinessBottom(QVBoxLayout* column) {
    // The narrow layout's upload card, given refresh to call back; the dashboard has its own
    // upload card in the wide layout, which dropEvent uses there.
    upload_ = documents::uploadCard(business(), this, [this] { refresh(); });
    column->addWidget(upload_);
    // The way to the documents page: a card whose lines wrap at any width.
    auto* documentsTile = new CardButton("card");
    documentsTile_ = documentsTile;
    documentsTile->setObjectName(QStringLiteral("documentsTile"));
    documentsTile->setCursor(Qt::PointingHandCursor);
    auto* documentsLayout = new QVBoxLayout(documentsTile);
    documentsLayout->setContentsMargins(18, 12, 18, 12);
    documentsLayout->setSpacing(2);
    documentsTitle_ = paragraph("strong");
    documentsText_ = paragraph("muted");
    for (QLabel* label : {documentsTitle_, documentsText_}) {
        // The labels let clicks through to the card, so the whole tile acts as one button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        documentsLayout->addWidget(label);
    }
    connect(documentsTile, &CardButton::clicked, this, [this] { openDocuments(); });
    column->addWidget(documentsTile_);
    tiles_ = new HomeTiles(std::nullopt, /*offersPayroll=*/true, /*offersRecords=*/true);
    column->addWidget(tiles_);
    connect(tiles_, &HomeTiles::recordsRequested, this, [this] { openRecords(); });
    // The employees tile opens the payroll; what was posted there shows in the figures after.
    connect(tiles_, &HomeTiles::payrollRequested, this, [this] {
        // With no stack around home the click does nothing.
        PageStack* stack = PageStack::of(this);
        if (!stack) return;
        Page* page = payroll::payrollPage(business());
        connect(page, &Page::finished, this, [this] { refresh(); });
        stack->push(page);
    });
    // The narrow layout's banners; dashboard() makes its own pair, so each layout has separate
    // widgets.
    questionsBanner_ = questions::banner(business(), this, [this] { refresh(); });
    column->addWidget(questionsBanner_);
    booksBanner_ = autopilot::banner(business(), this, [this] { refresh(); });
    column->addWidget(booksBanner_);
    // Filled by render from the missing object of overview_.
    missing_ = paragraph("muted");
    missing_->setObjectName(QStringLiteral("missingLine"));
    column->addWidget(missing_);
    links_ = card();
    auto* links = new QVBoxLayout(links_);
    links->setContentsMargins(8, 8, 8, 8);
    links->setSpacing(2);
    booksEntry_ = linkButton("booksAndReports");
    connect(booksEntry_, &QPushButton::clicked, this, [this] { openSections(); });
    links->addWidget(booksEntry_);
    askAccountant_ = linkButton("askAccountant");
    connect(askAccountant_, &QPushButton::clicked, this, [this] { openChat(false); });
    links->addWidget(askAccountant_);
    bankEntry_ = linkButton("bankConnections");
    connect(bankEntry_, &QPushButton::clicked, this, [this] { openBankConnections(); });
    links->addWidget(bankEntry_);
    recordsEntry_ = linkButton("viewRecords");
    connect(recordsEntry_, &QPushButton::clicked, this, [this] { openRecords(); });
    links->addWidget(recordsEntry_);
    // The handover from the previous bookkeeper, for the owner.
    switchEntry_ = linkButton("switchAccountant");
    // Pushed without awaiting, so unlike the other links no refresh follows when this page closes.
    connect(switchEntry_, &QPushButton::clicked, this, [this] {
        if (PageStack* stack = PageStack::of(this)) stack->push(handover::handoverPage(business(), std::nullopt));
    });
    links->addWidget(switchEntry_);
    column->addWidget(links_);
}

// Personal workspace, below the error line: the recent documents.
void Home::buildPersonalBottom(QVBoxLayout* column) {
    personalBottom_ = new QWidget;
    auto* personalBottom = new QVBoxLayout(personalBottom_);
    personalBottom->setContentsMargins(0, 0, 0, 0);
    personalBottom->setSpacing(12);
    noDocuments_ = paragraph("muted");
    noDocuments_->setObjectName(QStringLiteral("noDocuments"));
    personalBottom->addWidget(noDocuments_);
    documentList_ = new ListSection("documents");
    personalBottom->addWidget(documentList_);
    trialNote_ = paragraph("muted");
    personalBottom->addWidget(trialNote_);
    column->addWidget(personalBottom_);
}

Home::~Home() = default;

DesktopShell* Home::shell() const { return shell_; }

// Compared with kOwner exactly; any other or missing role counts as not the owner.
bool Home::owner() const { return js::str(organization_, QStringLiteral("role")) == kOwner; }
bool Home::demo() const { return js::flag(organization_, QStringLiteral("is_demo")); }
// The agreement is asked only of the owner while pending; render uses this to add the card in
// either layout.
bool Home::asksAgreement() const { return status_ == kPending && owner(); }

// The personal pilot gets the document column instead of the business figures, never the shell,
// and accepts no drops.
bool Home::personal() const {
    return js::str(organization_, QStringLiteral("legal_form")) == QLatin1String("PERSONAL_PILOT");
}

// The bank answer is read only for an owner; for others applyLayout does not wait for it before
// building the shell.
void Home::firstShown() {
    refresh();
    loadAdmin();
    checkSecurity();
    if (owner()) loadBank();
}

Job Home::refresh() {
    // The status is read by its own job, next to the figures, not before them.
    refreshStatus();
    // A refresh asked for while a read is on its way (a page closed before home's first answer)
    // is not dropped: the running load reads once more when its answer is in.
    readAgain_ = true;
    return act(&Home::load);
}

// Reads the documents of a personal workspace or the overview of a business. Each pass clears the
// flag before awaiting, so a refresh during the await sets it again and forces exactly one more
// pass; several refreshes in that time still give one extra read.
Job Home::load() {
    while (readAgain_) {
        readAgain_ = false;
        if (personal()) {
            QList<QJsonObject> documents = co_await home::documents(business());
            // Stored only once the read has returned; a read that throws skips the assignment and
            // leaves the previous data in place.
            documents_ = std::move(documents);
        } else {
            QJsonObject overview = co_await home::ownerOverview(business());
            overview_ = std::move(overview);
        }
    }
}

Job Home::refreshStatus() {
    // Any failure leaves the status and the welcome card as they were.
    const std::optional<QJsonObject> record = co_await orNothing(home::organizationRecord(business()));
    // An empty record counts as no answer too, and nothing changes.
    if (!record || record->isEmpty()) co_return;
    status_ = jsonText(record->value(QStringLiteral("activation_status")));
    bool due = false;
    // Only an active business that is neither personal nor a demo can have its welcome card fall
    // due.
    if (status_ == kActive && !personal() && !demo()) {
        const auto done = co_await orNothing(platform().secureStore().read(welcomeKey(org_)));
        // done is empty when the read failed and holds an empty value when nothing is stored; only
        // the second case makes the card due, so a failing store never shows it.
        due = done.has_value() && !done->has_value();
    }
    // Once due the card stays: a later read that finds it not due does not hide it; only
    // dismissWelcome clears the flag.
    welcome_ = welcome_ || due;
    render();
}

Job Home::dismissWelcome() {
    // Hidden before the write, so the card goes away even when storing fails.
    welcome_ = false;
    render();
    // Not stored: the card may show once more.
    co_await orNothing(platform().secureStore().write(welcomeKey(org_), QStringLiteral("1")));
}

Job Home::loadAdmin() {
    const std::optional<bool> admin = co_await orNothing(home::isAdmin(api_));
    // Any failure counts as not an admin, which the account menu is then told.
    admin_ = admin.value_or(false);
    render();
}

Job Home::loadBank() {
    const std::optional<bool> bank = co_await orNothing(home::bankAvailable(business()));
    // A failed check counts as no bank, and the shell is then built without the bank's section.
    bankAvailable_ = bank.value_or(false);
    // An owner's shell waits for this answer, so that it is built once with the bank's section.
    bankKnown_ = true;
    // applyLayout may still build no shell here, for instance while the window is narrow.
    if (!shell_) applyLayout();
    // The sections depend on it: a shell on screen is built again with them.
    if (shell_ && homeSectionKeys(organization_, bankAvailable_) != shell_->keys()) {
        delete shell_;
        applyLayout();
    }
    render();
}

Job Home::checkSecurity() {
    const std::optional<QJsonObject> security = co_await orNothing(home::security(api_));
    // Goes on only when a strong second factor is required but not yet set up, and no setup page
    // from an earlier check is open.
    if (!security || !js::flag(*security, QStringLiteral("required")) || js::flag(*security, QStringLiteral("strong")) ||
        securityOpen_)
        co_return;
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    // Set across the await, so a check finishing meanwhile does not push a second setup page.
    securityOpen_ = true;
    co_await stack->push(account::securitySetupPage(api_, true));
    securityOpen_ = false;
    refresh();
}

// document, when set, is the id of a document the chat opens on.
Page* Home::chat(bool camera, std::optional<QString> document) {
    return documents::chatPage(business(), camera, std::move(document));
}

Job Home::openChat(bool camera, std::optional<QString> document) {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    co_await stack->push(chat(camera, std::move(document)));
    refresh();
}

Job Home::openBankConnections() {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    co_await stack->push(bank::connectionsPage(business()));
    refresh();
}

Job Home::openRecords() {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    co_await stack->push(records::recordsPage(business()));
    refresh();
}

Job Home::reviewDocument(QWidget* from, QString document) {
    PageStack* stack = PageStack::of(from);
    if (!stack) co_return;
    co_await stack->push(chat(false, document));
    // What was checked there shows in the archive and the figures.
    emit requests_->documentReviewed();
    refresh();
}

Job Home::openAccountMenu() {
    AccountMenuInput input;
    input.name = js::str(organization_, QStringLiteral("name"));
    input.personal = personal();
    input.demo = demo();
    input.owner = owner();
    input.admin = admin_;
    input.office = offersOffice_;
    // chosen names the picked entry; each branch below handles one name, and the remaining names
    // fall through to menuPage.
    const QString chosen = co_await showAccountMenu(this, input);
    PageStack* stack = PageStack::of(this);
    // The account page is awaited so the figures are read again after it; the control panel below
    // is pushed without waiting.
    if (chosen == QLatin1String("account") && stack) {
        Page* page = account::menuPage(chosen, business());
        co_await stack->push(page);
        refresh();
    } else if (chosen == QLatin1String("office")) {
        emit backToOfficeRequested();
    } else if (chosen == QLatin1String("controlPanel") && stack) {
        stack->push(admin::controlPanel(api_));
    } else if (chosen == QLatin1String("export")) {
        exportBooks();
    } else if (chosen == QLatin1String("signOut")) {
        confirmLogout();
    } else if (chosen == QLatin1String("delete")) {
        requestDeletion();
    } else if (stack) {
        // The account's other pages: the team, passkeys, two-step sign-in.
        if (Page* page = account::menuPage(chosen, business())) stack->push(page);
    }
}

Job Home::openSections() {
    PageStack* stack = PageStack::of(this);
    // Only one section list at a time: a second click while one is open does nothing.
    if (!stack || sectionList_) co_return;
    auto* list = new SectionListPage(sections());
    sectionList_ = list;
    connect(list, &Page::finished, this, [this, list] {
        // Cleared only if it still names this list, so a newer list is never forgotten.
        if (sectionList_ == list) sectionList_ = nullptr;
    });
    connect(list, &SectionListPage::sectionChosen, this, [this, list](const QString& key) {
        // The overview is home itself.
        if (key == QLatin1String("overview")) list->back();
        else openSection(key);
    });
    co_await stack->push(list);
}

Job Home::openSection(QString key) {
    PageStack* stack = PageStack::of(this);
    if (!stack || key == QLatin1String("overview")) co_return;
    Page* page = nullptr;
    // Built from sections(), so it follows the current bank state; with no matching key nothing
    // opens.
    for (const DesktopSection& section : sections())
        if (section.key == key) page = sectionAsPage(section);
    if (!page) co_return;
    // The previous section page is finished first, so at most one section page covers home.
    if (sectionPage_) sectionPage_->finish();
    sectionPage_ = page;
    // Closed, it no longer stands for the open section (it goes only on the next turn).
    connect(page, &Page::finished, this, [this, page] {
        if (sectionPage_ == page) sectionPage_ = nullptr;
    });
    co_await stack->push(page);
    // What was booked or checked there shows in the figures.
    refresh();
}

Job Home::openDocuments() {
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    co_await stack->push(documents::documentsPage(business(), requests_));
    refresh();
}

void Home::dragEnterEvent(QDragEnterEvent* event) {
    // File drags only, and never in the personal workspace.
    if (!personal() && documents::carriesFiles(event->mimeData())) event->acceptProposedAction();
}

void Home::dragMoveEvent(QDragMoveEvent* event) {
    if (!personal() && documents::carriesFiles(event->mimeData())) event->acceptProposedAction();
}

void Home::dropEvent(QDropEvent* event) {
    if (personal() || !documents::carriesFiles(event->mimeData())) return;
    // In the wide layout the dashboard's card takes them, shown at once.
    QWidget* card = upload_;
    if (shell_) {
        // dashboard_ is set only once the overview's page has been built; without it card stays
        // null here.
        shell_->open(QStringLiteral("overview"));
        card = dashboard_ ? dashboard_->uploadCard() : nullptr;
    }
    // The action is accepted only when dropFiles reports that it took the files.
    if (documents::dropFiles(card, event->mimeData())) event->acceptProposedAction();
}

QString Home::closeSectionPages() {
    // The key is read before finishing, since a finished page no longer stands for its section.
    const QString key = sectionPageKey(sectionPage_);
    if (sectionPage_) sectionPage_->finish();
    if (sectionList_) sectionList_->finish();
    return key;
}

Job Home::confirmLogout() {
    // Cancel answers false and sign out true; any answer other than true ends the job without
    // signing out.
    const QList<Choice> choices{{l10n::words::cancel()(), false}, {l10n::words::signOut()(), true, true}};
    const QVariant answer = co_await ask(
        window(), l10n::tr("Uitloggen?", "Sign out?", "تسجيل الخروج؟"),
        l10n::tr("Je kunt later weer inloggen. Je opgeslagen documenten blijven beschikbaar.",
                 "You can sign in again later. Your saved documents will remain available.",
                 "يمكنك تسجيل الدخول لاحقًا. ستبقى مستنداتك المحفوظة متاحة."),
        choices);
    if (!answer.toBool()) co_return;
    // Signed out here whatever the service answered.
    co_await succeeded(home::logout(api_));
    // Both credentials are cleared only after the call, so the logout request itself still carries
    // them.
    api_.cookie.reset();
    api_.token.reset();
    // The root takes this screen down while it shows the sign-in screen: nothing of it is touched after.
    emit signedOut();
}

Job Home::requestDeletion() {
    const QList<Choice> choices{{l10n::words::cancel()(), false},
                                {l10n::tr("Verzoek indienen", "Submit request", "إرسال الطلب"), true, true}};
    const QVariant answer = co_await ask(
        window(), l10n::tr("Account verwijderen", "Delete account", "حذف الحساب"),
        l10n::tr("Vraag verwijdering van je account en persoonsgegevens aan. Boekhoudgegevens die wettelijk bewaard moeten "
                 "worden, behandelen we apart. Je krijgt een verzoeknummer; de verwerking volgt na controle van je "
                 "identiteit.",
                 "Request deletion of your account and personal data. Accounting records that must legally be retained "
                 "are handled separately. You will receive a request number; processing follows identity verification.",
                 "اطلب حذف حسابك وبياناتك الشخصية. السجلات المحاسبية التي يجب الاحتفاظ بها قانونًا تُعالج بشكل منفصل. "
                 "ستحصل على رقم طلب؛ وتتم المعالجة بعد التحقق من الهوية."),
        choices);
    if (!answer.toBool()) co_return;
    // deletionRequested turns a std::exception into text, so the snack bar shows either the
    // request number or the error.
    say(co_await deletionRequested(api_));
}

Job Home::exportBooks() {
    const QString failure = co_await exportShared(business());
    // Only a failure is shown; a finished export says nothing here.
    if (!failure.isEmpty()) say(failure);
}

Business Home::business() const { return Business(api_, organization_); }

QWidget* Home::dashboard() {
    // Notices are built anew for each dashboard from the status as it stands; its agreement card
    // is kept in dashboardDpa_ so render can remove it once the status moves on.
    const Notices notices = noticesFor(api_, organization_, status_ == kPending, !demo());
    auto* dashboard = new DesktopDashboard(
        business(), [this] { return js::str(organization_, QStringLiteral("name")); }, notices.all,
        [this](const QString& target) { return shell_ && shell_->has(target); });
    connect(dashboard, &DesktopDashboard::refreshRequested, this, &Home::refresh);
    connect(dashboard, &DesktopDashboard::sectionRequested, this, [this](const QString& target) {
        if (shell_) shell_->open(target);
    });
    dashboard_ = dashboard;
    dashboardDpa_ = notices.agreement;
    dashboard->placeQuestions(questions::banner(business(), this, [this] { refresh(); }));
    dashboard->placeBooks(autopilot::banner(business(), this, [this] { refresh(); }));
    // Filled at once with the last overview and error, so a rebuilt shell shows the figures
    // without waiting for a new read.
    dashboard->setData(overview_, errorShown());
    return dashboard;
}

QList<DesktopSection> Home::sections() {
    QList<DesktopSection> list;
    // The keys only filter; the order stays that of sectionRows.
    const QStringList keys = homeSectionKeys(organization_, bankAvailable_);
    for (const SectionRow& row : sectionRows()) {
        const QString key = QString::fromLatin1(row.key);
        if (!keys.contains(key)) continue;
        DesktopSection section;
        section.key = key;
        section.label = row.label;
        // An empty group leaves the function unset rather than one returning an empty string.
        if (!row.group.isEmpty()) section.group = row.group;
        section.maxWidth = row.maxWidth;
        if (isOverview(row))
            section.build = [this] { return dashboard(); };
        else
            section.build = [this, build = row.build] { return build(SectionContext{business(), requests_}); };
        list << section;
    }
    return list;
}

void Home::showEvent(QShowEvent* event) {
    Screen::showEvent(event);
    // The business name comes first, then the product.
    window()->setWindowTitle(js::str(organization_, QStringLiteral("name")) + QStringLiteral(" — Quorvel"));
    // The filter moves when home shows up in another window, so only the current window's resizes
    // are watched.
    if (watchedWindow_ != window()) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        watchedWindow_->installEventFilter(this);
    }
    scheduleLayout();
}

// A section opened in the narrow layout covers home, which then hears of the window's width only
// from the window itself.
bool Home::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize && (sectionPage_ || sectionList_)) scheduleLayout();
    return RootScreen::eventFilter(watched, event);
}

void Home::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    scheduleLayout();
}

// Changing the layout inside a resize of the window would resize it again: wait for the next turn.
void Home::scheduleLayout() {
    // Repeated resizes within one turn lead to one applyLayout.
    if (layoutScheduled_) return;
    layoutScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        layoutScheduled_ = false;
        applyLayout();
    });
}

void Home::applyLayout() {
    // The personal workspace always stays narrow.
    const bool wide = !personal() && useDesktopShell(this);
    // The section open as a page of the narrow layout opens in the shell.
    const QString carried = wide ? closeSectionPages() : QString();
    // An owner's shell waits until loadBank has answered; until then the narrow layout stays
    // current even on a wide window.
    if (wide && !shell_ && (!owner() || bankKnown_)) {
        shell_ = new DesktopShell([this] { return js::str(organization_, QStringLiteral("name")); },
                                  [this] { return demo() ? previewText() : QString(); }, sections());
        connect(shell_, &DesktopShell::accountMenuRequested, this, &Home::openAccountMenu);
        connect(shell_, &DesktopShell::refreshRequested, this, &Home::refresh);
        layouts_->addWidget(shell_);
        layouts_->setCurrentWidget(shell_);
    } else if (!wide && shell_) {
        // The section open in the shell opens as a page of the narrow layout.
        const QString open = shell_->current();
        layouts_->setCurrentWidget(narrow_);
        delete shell_;
        // The section that was open in the shell is pushed as a page of the narrow stack; with
        // none open nothing is pushed.
        if (!open.isEmpty()) openSection(open);
    }
    // Reopens in the shell the section taken from the narrow stack, after any new shell is in
    // place.
    if (shell_ && !carried.isEmpty()) shell_->open(carried);
    render();
}

void Home::render() {
    const bool isPersonal = personal();
    const QString name = js::str(organization_, QStringLiteral("name"));
    refresh_->setVisible(!isPersonal);
    refresh_->setText(l10n::tr("Vernieuwen", "Refresh", "تحديث"));
    refresh_->setEnabled(!busy());
    account_->setText(l10n::tr("Account en instellingen", "Account and settings", "الحساب والإعدادات"));
    account_->setAccessibleName(account_->text());

    business_->setVisible(!isPersonal);
    tiles_->setVisible(!isPersonal);
    questionsBanner_->setVisible(!isPersonal);
    booksBanner_->setVisible(!isPersonal);
    upload_->setVisible(!isPersonal);
    documentsTile_->setVisible(!isPersonal);
    documentsTitle_->setText(l10n::tr("Documenten en archief", "Documents and archive", "المستندات والأرشيف"));
    documentsText_->setText(l10n::tr("Brieven van de Belastingdienst, aangiften, bestanden van je vorige boekhouder",
                                     "Belastingdienst letters, returns, files from your previous accountant",
                                     "رسائل مصلحة الضرائب والإقرارات وملفات محاسبك السابق"));
    documentsTile_->setAccessibleName(documentsTitle_->text() + QStringLiteral(": ") + documentsText_->text());
    // The notices follow the status as it is read again, in either layout.
    if (!dpa_ && asksAgreement()) {
        dpa_ = account::agreementCard(business());
        static_cast<QVBoxLayout*>(notices_->layout())->addWidget(dpa_);
    } else if (dpa_ && status_ != kPending) {
        delete dpa_;
    }
    // The dashboard keeps its own card, tracked apart, so both layouts follow the same status.
    if (dashboard_ && !dashboardDpa_ && asksAgreement()) {
        dashboardDpa_ = account::agreementCard(business());
        dashboard_->addNotice(dashboardDpa_);
    } else if (dashboardDpa_ && status_ != kPending) {
        delete dashboardDpa_;
    }
    welcomeCard_->setVisible(!isPersonal && welcome_);
    welcomeTitle_->setText(l10n::tr("Je bent er klaar voor!", "You are all set!", "أنت جاهز تمامًا!"));
    welcomeText_->setText(l10n::tr("We hebben alles ontvangen. Vanaf nu zorgen wij voor je boekhouding.",
                                   "We received everything. From now on we take care of your bookkeeping.",
                                   "استلمنا كل شيء. من الآن نتولى مسك دفاترك."));
    welcomeClose_->setAccessibleName(l10n::words::close()());
    welcomeClose_->setToolTip(welcomeClose_->accessibleName());
    overline_->setText(l10n::tr("JOUW OVERZICHT", "YOUR OVERVIEW", "نظرتك العامة"));
    // A name in Latin letters still starts on the reading side of an Arabic screen.
    const Qt::Alignment start = (l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    name_->setText(name);
    name_->setAlignment(start);
    subtitle_->setText(demo() ? previewText() : l10n::t(QStringLiteral("أرقام هذه المنشأة فقط")));
    tiles_->setOverview(overview_);
    // With no overview, or none with a missing object, this is an empty object.
    const QJsonObject missing = js::object(overview_.value_or(QJsonObject()), QStringLiteral("missing"));
    // Shown only when the overview holds a missing object, e.g. "Invoices to review: 3 · Open bank
    // entries: 2".
    missing_->setVisible(!isPersonal && overview_ && overview_->value(QStringLiteral("missing")).isObject());
    missing_->setText(l10n::tr("Te controleren facturen: ", "Invoices to review: ", "فواتير للمراجعة: ") +
                      QString::number(js::count(missing, QStringLiteral("unreviewedDocuments"))) + QStringLiteral(" · ") +
                      l10n::tr("Open bankposten: ", "Open bank entries: ", "قيود بنكية مفتوحة: ") +
                      QString::number(js::count(missing, QStringLiteral("openBankLines"))));

    personalTop_->setVisible(isPersonal);
    personalBottom_->setVisible(isPersonal);
    personalTitle_->setText(name);
    personalTitle_->setAlignment(start);
    personalSubtitle_->setText(l10n::tr("Je documenten, op één plek", "Your documents, in one place", "مستنداتك في مكان واحد"));
    scanTitle_->setText(l10n::tr("Scannen. Controleren. Bewaren.", "Scan. Check. Save.", "امسح. راجع. احفظ."));
    scanText_->setText(l10n::tr("Maak een foto of kies een bestand. Quorvel leest het en laat je het resultaat controleren.",
                                "Take a photo or choose a file. Quorvel reads it and lets you check the result.",
                                "التقط صورة أو اختر ملفًا. يقرأه Quorvel ويتيح لك مراجعة النتيجة."));
    photograph_->setText(l10n::tr("Factuur fotograferen", "Photograph invoice", "تصوير فاتورة"));
    askDocuments_->setText(l10n::tr("Vraag over mijn documenten", "Ask about my documents", "اسأل عن مستنداتي"));
    askAccountant_->setText(l10n::t(QStringLiteral("اسأل محاسبك")));
    booksEntry_->setText(l10n::tr("Boeken en rapporten", "Books and reports", "الدفاتر والتقارير"));
    bankEntry_->setText(l10n::tr("Bankverbindingen", "Bank connections", "الاتصالات البنكية"));
    bankEntry_->setVisible(owner() && bankAvailable_);
    recordsEntry_->setText(l10n::tr("Mijn administratie bekijken", "View my records", "عرض سجلاتي"));
    switchEntry_->setText(l10n::tr("Overstappen van een vorige boekhouder", "Switching from a previous accountant",
                                   "الانتقال من محاسب سابق"));
    switchEntry_->setVisible(owner());
    links_->setVisible(!isPersonal);
    recentHeading_->setText(l10n::tr("Recente documenten", "Recent documents", "المستندات الأخيرة"));
    noDocuments_->setText(l10n::tr("Nog geen documenten. Begin met een foto.", "No documents yet. Start with a photo.",
                                   "لا توجد مستندات بعد. ابدأ بصورة."));
    // The empty message stays hidden while an error is shown.
    noDocuments_->setVisible(documents_.isEmpty() && errorShown().isEmpty());
    documentList_->setVisible(!documents_.isEmpty());
    // The rows are built again on every render from documents_.
    documentList_->clear();
    // At most the first five documents appear.
    for (const QJsonObject& document : documents_.mid(0, 5)) {
        auto* row = new CardButton("list-row");
        row->setObjectName(QStringLiteral("document"));
        const QString id = js::text(document, QStringLiteral("id"));
        connect(row, &CardButton::clicked, this, [this, id] {
            // A document without an id gives a row that does nothing.
            if (!id.isEmpty()) openChat(false, id);
        });
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(2);
        auto* title = new QLabel;
        title->setTextFormat(Qt::PlainText);
        theme::setRole(title, "strong");
        title->setText(js::str(document, QStringLiteral("original_name"), l10n::tr("Document", "Document", "مستند")));
        title->setAlignment(start);
        auto* state = paragraph("muted");
        // Only READY_FOR_REVIEW reads as read and awaiting a check; every other state shows the
        // generic needs-a-check line.
        state->setText(js::str(document, QStringLiteral("ai_state")) == QLatin1String("READY_FOR_REVIEW")
                           ? l10n::tr("Gelezen · controleer de gegevens", "Read · check the details", "تمت القراءة · راجع التفاصيل")
                           : l10n::tr("Moet gecontroleerd worden", "Needs a check", "يحتاج إلى مراجعة"));
        layout->addWidget(title);
        layout->addWidget(state);
        documentList_->addRow(row);
    }
    trialNote_->setText(l10n::tr("Dit is een persoonlijke proef. Bedrijfsboekhouding vraagt een aparte, geverifieerde "
                                 "bedrijfsomgeving.",
                                 "This is a personal trial. Business bookkeeping requires a separate verified business "
                                 "workspace.",
                                 "هذه تجربة شخصية. تتطلب محاسبة الأعمال مساحة عمل تجارية منفصلة وموثقة."));

    // The dashboard, once built, gets the same overview and error as the narrow tiles.
    if (dashboard_) dashboard_->setData(overview_, errorShown());
}

}  // namespace quorvel
