/*
 * Implements the operator's control panel and the per-business page it opens. AdminPanel loads the
 * operator's own record and, unless two-step sign-in is required but off, the list of businesses,
 * then rebuilds one clickable card per business. A click pushes an AdminOrganization onto the page
 * stack and reloads the panel once that push's await completes. AdminOrganization shows one
 * business record's checks and evidence. Each of its actions asks for input through admin::form,
 * sends it through run, then replaces the record with a fresh copy from the organizations list.
 */
#include "admin/admin_panel.h"

#include "admin/admin_form.h"
#include "admin/calls.h"
#include "admin/sections.h"
#include "documents/sections.h"
#include "core/business.h"
#include "core/json.h"
#include "core/l10n.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Every status other than "ACTIVE", including an empty one, reads as awaiting checks.
QString statusLabel(const QString& status) {
    if (status == QLatin1String("ACTIVE")) return l10n::tr("Actief", "Active", "نشط");
    return l10n::tr("Wacht op controles", "Awaiting checks", "بانتظار الفحوصات");
}

// An empty or missing owners array gives an empty string.
QString owners(const QJsonObject& o) {
    QStringList list;
    for (const QJsonValue& owner : js::array(o, QStringLiteral("owners"))) list << jsonText(owner);
    return list.join(QStringLiteral(", "));
}

// The panel's load: the operator's state, and the list unless two-step sign-in is required and off.
QCoro::Task<QJsonObject> panel(Api& api) {
    const QJsonObject me = co_await admin::me(api);
    QJsonObject out{{QStringLiteral("me"), me}};
    const bool locked = js::flag(me, QStringLiteral("mfaRequired")) && !js::flag(me, QStringLiteral("mfaEnabled"));
    if (!locked) {
        // Fetched only when not locked, so a locked answer carries no "list" key.
        const QJsonArray list = co_await admin::organizations(api);
        out.insert(QStringLiteral("list"), list);
    }
    co_return out;
}

// Fetches the whole organizations list and scans it for the id. An empty object means the business
// is no longer listed, which run treats as the end of the page.
QCoro::Task<QJsonObject> recordOf(Api& api, QString id) {
    const QJsonArray list = co_await admin::organizations(api);
    for (const QJsonObject& o : js::objects(list))
        if (js::text(o, QStringLiteral("id")) == id) co_return o;
    co_return QJsonObject();
}

}  // namespace

// Returns a new page that the caller takes over.
Page* admin::controlPanel(Api& api) { return new AdminPanel(api); }

AdminPanel::AdminPanel(Api& api, QWidget* parent) : Page(parent), api_(api) {
    setObjectName(QStringLiteral("adminPanel"));
    body()->addWidget(loader_.waitingBar());
    body()->addWidget(loader_.reloadingBar());
    body()->addWidget(errorLine());

    // The warning card shown instead of the list when two-step sign-in is required but off.
    auto* locked = card("card-warning");
    locked->setObjectName(QStringLiteral("lockedCard"));
    auto* lockedLayout = new QVBoxLayout(locked);
    lockedLayout->setContentsMargins(16, 12, 16, 12);
    lockedTitle_ = paragraph("strong");
    lockedText_ = paragraph();
    lockedLayout->addWidget(lockedTitle_);
    lockedLayout->addWidget(lockedText_);
    lockedCard_ = locked;
    body()->addWidget(locked);

    newAccount_ = primaryButton("newAccount");
    connect(newAccount_, &QPushButton::clicked, this, [this] { act(&AdminPanel::createAccount); });
    body()->addWidget(newAccount_, 0, Qt::AlignLeading);

    cards_ = new QWidget;
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(8);
    body()->addWidget(cards_);
    empty_ = paragraph("muted");
    empty_->setObjectName(QStringLiteral("noCustomers"));
    body()->addWidget(empty_);
    body()->addStretch(1);
    // Before the first load, loaded() is false, so this hides the card, button, cards and empty
    // line.
    render();
}

void AdminPanel::reload() {
    loader_.run(panel(api_), [this](QJsonObject answer) {
        me_ = js::object(answer, QStringLiteral("me"));
        // The same rule as in panel, recomputed here from the answer's "me" part.
        locked_ = js::flag(me_, QStringLiteral("mfaRequired")) && !js::flag(me_, QStringLiteral("mfaEnabled"));
        list_ = js::array(answer, QStringLiteral("list"));
        // Clears a previous error now that a load has succeeded.
        clearLines();
        // The cards are rebuilt before render decides whether they are visible.
        renderList();
        render();
    });
}

// One card per business: its name, the owners, the status and documents, a badge.
void AdminPanel::renderList() {
    // Takes items until the layout is empty. Widgets are deleted later through the event loop,
    // while layout items with no widget are simply deleted.
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const QJsonObject& o : js::objects(list_)) {
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("business:") + js::text(o, QStringLiteral("id")));
        theme::setRole(button, "tile");
        auto* layout = new QHBoxLayout(button);
        layout->setContentsMargins(14, 10, 14, 10);
        auto* texts = new QVBoxLayout;
        auto* name = paragraph("strong");
        name->setObjectName(QStringLiteral("businessName"));
        name->setText(js::str(o, QStringLiteral("name")));
        auto* who = paragraph("muted");
        who->setText(owners(o));
        auto* status = paragraph();
        status->setObjectName(QStringLiteral("businessStatus"));
        const QString activation = js::str(o, QStringLiteral("activation_status"));
        // For example, an active business with three documents reads "Active · documents: 3".
        status->setText(statusLabel(activation) + QStringLiteral(" · ") +
                        l10n::tr("documenten", "documents", "المستندات") + QStringLiteral(": ") +
                        QString::number(js::count(o, QStringLiteral("documents"))));
        for (auto* label : {name, who, status}) {
            // The labels pass clicks through, so a click anywhere on the card reaches the tile
            // button.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(label);
        }
        layout->addLayout(texts, 1);
        auto* badge = new QLabel(activation == QLatin1String("ACTIVE") ? QStringLiteral("✓") : QStringLiteral("⌛"));
        theme::setRole(badge, activation == QLatin1String("ACTIVE") ? "success" : "warning");
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(badge, 0, Qt::AlignTop);
        // The lambda keeps its own copy of the record, so a card opens the business as it was when
        // the list was loaded.
        connect(button, &QPushButton::clicked, this, [this, o] { openBusiness(o); });
        cardsLayout_->addWidget(button);
    }
}

void AdminPanel::render() {
    setTitle(l10n::tr("Beheerpaneel", "Control panel", "لوحة التحكم"));
    // Before a successful load only the loader's bars show. When locked, the warning card is the
    // only content.
    const bool loaded = loader_.loaded();
    lockedCard_->setVisible(loaded && locked_);
    lockedTitle_->setText(l10n::tr("Zet eerst inloggen in twee stappen aan", "Turn on two-step sign-in first",
                                   "فعّل تسجيل الدخول بخطوتين أولًا"));
    lockedText_->setText(l10n::tr("Het beheerpaneel opent alleen met inloggen in twee stappen.",
                                  "The control panel only opens with two-step sign-in.",
                                  "لا تُفتح لوحة التحكم إلا مع تسجيل الدخول بخطوتين."));
    newAccount_->setVisible(loaded && !locked_);
    newAccount_->setEnabled(!busy());
    newAccount_->setText(l10n::tr("Nieuw account", "New account", "حساب جديد"));
    cards_->setVisible(loaded && !locked_);
    // The "no customers" line shows only when a load has succeeded, the panel is not locked and
    // the list is empty.
    empty_->setVisible(loaded && !locked_ && list_.isEmpty());
    empty_->setText(l10n::tr("Nog geen klanten.", "No customers yet.", "لا يوجد عملاء بعد."));
}

Job AdminPanel::createAccount() {
    const QList<admin::FormField> fields{
        {QStringLiteral("email"), l10n::tr("E-mail van de klant", "Customer email", "بريد العميل الإلكتروني"), {}},
        {QStringLiteral("businessName"), l10n::tr("Bedrijfsnaam", "Business name", "اسم النشاط"), {}},
        {QStringLiteral("legalForm"), l10n::tr("Rechtsvorm", "Legal form", "الشكل القانوني"),
         {QStringLiteral("VOF"), QStringLiteral("EENMANSZAAK")}}};
    const QString title = l10n::tr("Nieuw klantaccount", "New customer account", "حساب عميل جديد");
    const QString note = l10n::tr("De klant krijgt een welkomstmail om een wachtwoord te kiezen.",
                                  "The customer gets a welcome email to choose a password.",
                                  "يتلقى العميل بريد ترحيب لاختيار كلمة مرور.");
    const QString create = l10n::tr("Aanmaken", "Create", "إنشاء");
    // The legal form defaults to its first option, "VOF", as admin::form preselects the first
    // option.
    const std::optional<QVariantMap> values = co_await admin::form(window(), title, fields, note, create);
    // Cancelling sends nothing and leaves the list as it is.
    if (!values) co_return;
    // A failed request ends the coroutine here, so neither the message nor the reload happens.
    co_await admin::createAccount(api_, *values);
    if (SnackBarHost* host = messenger())
        host->say(l10n::tr("Account aangemaakt en welkomstmail verstuurd.", "Account created and welcome email sent.",
                           "تم إنشاء الحساب وإرسال بريد الترحيب."));
    reload();
}

Job AdminPanel::openBusiness(QJsonObject business) {
    // Without a page stack around this page there is nowhere to open the business.
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    // The activation flag is read from the operator's record once, when the page opens.
    auto* page = new AdminOrganization(api_, business, js::flag(me_, QStringLiteral("activationEnabled")));
    co_await stack->push(page);
    // Reloads so the cards show what was changed on the business page.
    reload();
}

// ---------------------------------------------------------------------------------------------

AdminOrganization::AdminOrganization(Api& api, QJsonObject business, bool activationEnabled, QWidget* parent)
    : Page(parent), api_(api), o_(std::move(business)), activationEnabled_(activationEnabled) {
    setObjectName(QStringLiteral("adminOrganization"));
    body()->addWidget(errorLine());
    owners_ = paragraph("muted");
    owners_->setObjectName(QStringLiteral("owners"));
    status_ = paragraph("strong");
    status_->setObjectName(QStringLiteral("status"));
    body()->addWidget(owners_);
    body()->addWidget(status_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    theme::setRole(divider, "divider");
    body()->addWidget(divider);
    dpa_ = paragraph();
    dpa_->setObjectName(QStringLiteral("dpa"));
    intake_ = paragraph();
    intake_->setObjectName(QStringLiteral("intake"));
    kvk_ = paragraph();
    kvk_->setObjectName(QStringLiteral("kvk"));
    kvkIssues_ = paragraph("error");
    kvkIssues_->setObjectName(QStringLiteral("kvkIssues"));
    for (auto* label : {dpa_, intake_, kvk_, kvkIssues_}) body()->addWidget(label);
    record_ = secondaryButton("record");
    connect(record_, &QPushButton::clicked, this, [this] { act(&AdminOrganization::recordRegistry); });
    body()->addWidget(record_, 0, Qt::AlignLeading);

    // Builds two evidence rows with the same widgets. Each tuple gives the record key of the
    // evidence status, the key of its evidence id and a stem for object names such as
    // "view:kvkExtract".
    for (const auto& [statusKey, idKey, name] : {std::tuple{"kvk_extract", "kvk_extract_id", "kvkExtract"},
                                                std::tuple{"vat_letter", "vat_letter_id", "vatLetter"}}) {
        auto* title = paragraph("strong");
        title->setObjectName(QString::fromLatin1(name) + QStringLiteral("Title"));
        auto* status = paragraph("muted");
        status->setObjectName(QString::fromLatin1(name) + QStringLiteral("Status"));
        auto* row = new QHBoxLayout;
        auto* view = secondaryButton((std::string("view:") + name).c_str());
        row->addWidget(view);
        auto* approve = secondaryButton((std::string("approve:") + name).c_str());
        auto* again = secondaryButton((std::string("askAgain:") + name).c_str());
        row->addWidget(approve);
        row->addWidget(again);
        row->addStretch(1);
        body()->addWidget(title);
        body()->addWidget(status);
        body()->addLayout(row);
        const QString key = QString::fromLatin1(idKey);
        connect(view, &QPushButton::clicked, this,
                [this, key, title] { act(&AdminOrganization::viewProof, js::text(o_, key), title->property("name").toString()); });
        connect(approve, &QPushButton::clicked, this,
                [this, key] { act(&AdminOrganization::decide, js::text(o_, key), true); });
        connect(again, &QPushButton::clicked, this,
                [this, key] { act(&AdminOrganization::decide, js::text(o_, key), false); });
        // Kept so render can update each row's texts and visibility.
        proofs_.append({statusKey, idKey, title, status, view, approve, again});
    }

    activate_ = primaryButton("activate");
    connect(activate_, &QPushButton::clicked, this, [this] { act(&AdminOrganization::activate); });
    body()->addWidget(activate_, 0, Qt::AlignLeading);
    delete_ = linkButton("deleteBusiness");
    theme::setRole(delete_, "sheet-entry-danger");
    connect(delete_, &QPushButton::clicked, this, [this] { act(&AdminOrganization::purge); });
    body()->addWidget(delete_, 0, Qt::AlignLeading);
    body()->addStretch(1);
    render();
}

void AdminOrganization::render() {
    setTitle(js::str(o_, QStringLiteral("name")));
    const QString activation = js::str(o_, QStringLiteral("activation_status"));
    const bool active = activation == QLatin1String("ACTIVE");
    const QString tick = QStringLiteral("✓ "), open = QStringLiteral("○ ");
    owners_->setText(owners(o_) + QStringLiteral(" · ") + js::str(o_, QStringLiteral("legal_form")));
    status_->setText(statusLabel(activation));
    dpa_->setText((js::flag(o_, QStringLiteral("dpa")) ? tick : open) +
                  l10n::tr("Verwerkersovereenkomst geaccepteerd", "Processing agreement accepted", "تم قبول اتفاقية المعالجة"));
    intake_->setText((js::flag(o_, QStringLiteral("intake")) ? tick : open) +
                     l10n::tr("Bedrijfsvragen", "Business questions", "أسئلة النشاط"));
    const QString number = js::text(o_, QStringLiteral("kvk_number"));
    QStringList issues;
    for (const QJsonValue& issue : js::array(o_, QStringLiteral("kvk_issues"))) issues << jsonText(issue);
    // Ticked only with a number and no issues. For example, number "12345678" and no issues gives
    // "✓ KVK 12345678", and no number gives "○ KVK —".
    kvk_->setText((!number.isEmpty() && issues.isEmpty() ? tick : open) + QStringLiteral("KVK ") +
                  (number.isEmpty() ? QStringLiteral("—") : number));
    kvkIssues_->setText(issues.join(QStringLiteral(", ")));
    kvkIssues_->setVisible(!issues.isEmpty());
    // Recording the registry details is offered only while the business is not active.
    record_->setVisible(!active);
    record_->setText(l10n::tr("Vastleggen", "Record", "تسجيل"));

    for (const Proof& proof : proofs_) {
        const QString status = js::str(o_, QString::fromLatin1(proof.statusKey));
        const bool uploaded = !js::text(o_, QString::fromLatin1(proof.idKey)).isEmpty();
        // VERIFIED gets a tick, an uploaded file with any other status gets an hourglass, and no
        // file id gets an open circle.
        const QString mark = status == QLatin1String("VERIFIED") ? tick : uploaded ? QStringLiteral("⌛ ") : open;
        const QString name = QLatin1String(proof.statusKey) == QLatin1String("kvk_extract")
                                 ? l10n::tr("KVK-uittreksel", "KVK extract", "مستخرج السجل التجاري")
                                 : l10n::tr("Brief btw-tijdvak", "VAT period letter", "خطاب فترة الضريبة");
        proof.title->setProperty("name", name);
        proof.title->setText(mark + name);
        proof.view->setVisible(uploaded);
        proof.view->setEnabled(!busy());
        proof.view->setText(l10n::tr("Bekijken", "View", "عرض"));
        // Shows the service's raw status text when a file exists and has one.
        proof.status->setText(uploaded && !status.isEmpty() ? status : l10n::tr("Niet geüpload", "Not uploaded", "لم يُرفع"));
        // Approving or asking again is offered only for an uploaded file still marked UNVERIFIED.
        const bool unverified = uploaded && status == QLatin1String("UNVERIFIED");
        proof.approve->setVisible(unverified);
        proof.askAgain->setVisible(unverified);
        proof.approve->setEnabled(!busy());
        proof.askAgain->setEnabled(!busy());
        proof.approve->setText(l10n::tr("Goedkeuren", "Approve", "موافقة"));
        proof.askAgain->setText(l10n::tr("Opnieuw vragen", "Ask again", "اطلب مجددًا"));
    }

    activate_->setVisible(!active);
    activate_->setText(activationEnabled_ ? l10n::tr("Activeren", "Activate", "تفعيل")
                                          : l10n::tr("Activeren staat uit op de server", "Activation is off on the server",
                                                     "التفعيل متوقف على الخادم"));
    // Needs the server's activation flag and a non-empty "kvk_check_id", which activate also sends
    // as checkId.
    activate_->setEnabled(activationEnabled_ && !js::text(o_, QStringLiteral("kvk_check_id")).isEmpty() && !busy());
    record_->setEnabled(!busy());
    delete_->setEnabled(!busy());
    delete_->setText(l10n::tr("Account en gegevens verwijderen", "Delete account and data", "حذف الحساب والبيانات"));
}

Job AdminOrganization::viewProof(QString evidence, QString title) {
    PageStack* stack = PageStack::of(this);
    // No stack or no evidence id means nothing to open.
    if (!stack || evidence.isEmpty()) co_return;
    Api& api = api_;
    const QString org = js::text(o_, QStringLiteral("id"));
    // The viewer calls this later to get the file bytes. The org id and evidence id are captured
    // by value.
    std::function<QCoro::Task<QByteArray>()> fetch = [&api, org, evidence] { return admin::evidenceFile(api, org, evidence); };
    Page* viewer = documents::filePage(Business(api_, QJsonObject()), title, std::move(fetch));
    co_await stack->push(viewer);
}

Job AdminOrganization::run(QString tail, QVariantMap form, l10n::Text done) {
    // A failed request ends the coroutine here, so there is no message and no refresh.
    co_await admin::send(api_, js::text(o_, QStringLiteral("id")), tail, form);
    if (SnackBarHost* host = messenger()) host->say(done());
    const QJsonObject again = co_await recordOf(api_, js::text(o_, QStringLiteral("id")));
    // After purge, for example, the business is no longer listed, so the page finishes instead of
    // showing a stale record.
    if (again.isEmpty()) {
        finish();
        co_return;
    }
    // Replaces the whole record, so all marks and buttons in render reflect the service's state
    // after the action.
    o_ = again;
    render();
}

Job AdminOrganization::recordRegistry() {
    const QList<admin::FormField> fields{
        {QStringLiteral("kvkNumber"), l10n::tr("KVK-nummer", "KVK number", "رقم السجل التجاري"), {}},
        {QStringLiteral("name"), l10n::tr("Naam in het register", "Name in the register", "الاسم في السجل"), {}},
        {QStringLiteral("legalForm"), l10n::tr("Rechtsvorm in het register", "Legal form in the register", "الشكل القانوني في السجل"),
         {QStringLiteral("VOF"), QStringLiteral("EENMANSZAAK"), QStringLiteral("OTHER")}},
        {QStringLiteral("note"),
         l10n::tr("Hoe gecontroleerd? (bijv. zoeken op kvk.nl)", "How was it checked? (e.g. the search on kvk.nl)",
                  "كيف تم التحقق؟ (مثلًا البحث في kvk.nl)"),
         {}}};
    const QString title = l10n::tr("KVK-gegevens vastleggen", "Record KVK details", "تسجيل بيانات السجل التجاري");
    // The registry legal form defaults to "VOF".
    const std::optional<QVariantMap> values = co_await admin::form(window(), title, fields);
    if (!values) co_return;
    const l10n::Text done{QStringLiteral("Vastgelegd"), QStringLiteral("Recorded"), QStringLiteral("تم التسجيل")};
    co_await run(QStringLiteral("/registry"), *values, done);
}

Job AdminOrganization::decide(QString evidence, bool approve) {
    // Approving needs no dialog and sends only the decision.
    QVariantMap form{{QStringLiteral("decision"), QStringLiteral("VERIFIED")}};
    l10n::Text done{QStringLiteral("Goedgekeurd"), QStringLiteral("Approved"), QStringLiteral("تمت الموافقة")};
    if (!approve) {
        const QList<admin::FormField> fields{{QStringLiteral("note"), l10n::tr("Notitie", "Note", "ملاحظة"), {}}};
        const QString title =
            l10n::tr("Wat moet de klant vervangen?", "What should the customer replace?", "ما الذي يجب أن يستبدله العميل؟");
        const std::optional<QVariantMap> values = co_await admin::form(window(), title, fields);
        if (!values) co_return;
        form = *values;
        // Inserted after the copy, so the decision is always NEEDS_REPLACEMENT, whatever the form
        // map held.
        form.insert(QStringLiteral("decision"), QStringLiteral("NEEDS_REPLACEMENT"));
        done = {QStringLiteral("Opnieuw gevraagd"), QStringLiteral("Requested"), QStringLiteral("تم الطلب")};
    }
    // The tail carries the evidence id, for example "/evidence/" followed by the clicked row's id.
    co_await run(QStringLiteral("/evidence/") + evidence, form, done);
}

Job AdminOrganization::activate() {
    const QList<admin::FormField> fields{
        {QStringLiteral("vatSystem"), l10n::tr("Btw-stelsel", "VAT system", "نظام الضريبة"), {QStringLiteral("FACTUUR"), QStringLiteral("KAS")}},
        {QStringLiteral("vatPeriod"), l10n::tr("Aangiftetijdvak", "Return period", "فترة الإقرار"),
         {QStringLiteral("QUARTER"), QStringLiteral("MONTH"), QStringLiteral("YEAR")}},
        {QStringLiteral("vatPeriodSource"), l10n::tr("Bron van het tijdvak", "Period source", "مصدر الفترة"),
         {QStringLiteral("VAT_PERIOD_LETTER"), QStringLiteral("TAX_OFFICE_CONFIRMATION")}},
        {QStringLiteral("identityNote"),
         l10n::tr("Hoe is de eigenaar gecontroleerd?", "How was the owner checked?", "كيف تم التحقق من المالك؟"), {}}};
    const QString title = l10n::tr("Bedrijf activeren", "Activate business", "تفعيل النشاط");
    // The defaults are the first options: "FACTUUR", "QUARTER" and "VAT_PERIOD_LETTER".
    const std::optional<QVariantMap> values = co_await admin::form(window(), title, fields);
    if (!values) co_return;
    QVariantMap form = *values;
    // Added after the dialog, from the record as currently loaded.
    form.insert(QStringLiteral("checkId"), js::text(o_, QStringLiteral("kvk_check_id")));
    const l10n::Text done{QStringLiteral("Geactiveerd"), QStringLiteral("Activated"), QStringLiteral("تم التفعيل")};
    co_await run(QStringLiteral("/activate"), form, done);
}

Job AdminOrganization::purge() {
    const QString name = js::str(o_, QStringLiteral("name"));
    const QList<admin::FormField> fields{
        {QStringLiteral("confirmName"), l10n::tr("Typ de exacte naam: ", "Type the exact name: ", "اكتب الاسم بالضبط: ") + name, {}}};
    const QString title = l10n::tr("Alles definitief verwijderen", "Delete everything permanently", "حذف كل شيء نهائيًا");
    // The page does not compare the typed name; it sends the trimmed text as confirmName.
    const std::optional<QVariantMap> values = co_await admin::form(window(), title, fields);
    if (!values) co_return;
    const l10n::Text done{QStringLiteral("Verwijderd"), QStringLiteral("Deleted"), QStringLiteral("تم الحذف")};
    // On success the business drops out of the list, so run calls finish and this page closes.
    co_await run(QStringLiteral("/purge"), *values, done);
}

}  // namespace quorvel
