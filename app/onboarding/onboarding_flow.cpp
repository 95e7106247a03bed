/*
 * Runs the three-step first-run wizard on a Page. The constructor builds every step's widgets
 * once. After that, render() repaints them all from the member state (step_, userKind_, results_,
 * chosen_, hint_, searching_), so handlers only change that state and call render(). next() checks
 * canContinue() and runs save() through act(). save() writes the step to the service and only then
 * moves step_ forward. The register search waits on a single-shot timer, and searchNumber_ lets
 * late answers be dropped. OnboardingScreen wraps the wizard for the root with a sign-out link.
 */
#include "onboarding/onboarding_flow.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "core/settings.h"
#include "onboarding/calls.h"
#include "ui/form.h"
#include "ui/language_picker.h"
#include "ui/load.h"
#include "ui/root_screen.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// userKind_ stays empty until a card is clicked, then holds one of these two; the value is sent to
// the service as is.
const QString kOwner = QStringLiteral("BUSINESS_OWNER");
const QString kBookkeeper = QStringLiteral("ACCOUNTANT");

// A failure of the wizard's own (an unsupported legal form) reads as it is written.
std::optional<l10n::Text> ownText(const std::exception& error) {
    // Only a Problem gives its text; any other exception gives nothing.
    if (const auto* problem = dynamic_cast<const Problem*>(&error)) return problem->text;
    return std::nullopt;
}

// True for "123", but false for "12a" and for the empty string, which the last line rules out.
bool onlyDigits(const QString& text) {
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return !text.isEmpty();
}

// Checkable but not auto-exclusive: render() keeps the two cards one-of-two by setting each
// checked state from userKind_, not from the click.
QPushButton* choiceCard(const char* name) {
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoExclusive(false);
    theme::setRole(button, "chip");
    button->setMinimumHeight(64);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return button;
}

}  // namespace

OnboardingFlow::OnboardingFlow(Api& api, std::function<void()> done, QWidget* parent)
    : Page(parent), api_(api), done_(std::move(done)) {
    setObjectName(QStringLiteral("onboardingFlow"));
    // The back action cannot close the page; the arrow below only lowers step_.
    setLeavable(false);
    setMaxContentWidth(520);

    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(kSearchDelayMs);
    // Restarted on each edit, so the search runs 350 ms after the last key, with whatever
    // pendingQuery_ holds at that moment.
    connect(searchTimer_, &QTimer::timeout, this, [this] { search(pendingQuery_); });

    // The top row: one step back, and the language.
    auto* top = new QHBoxLayout;
    backArrow_ = new QToolButton;
    backArrow_->setObjectName(QStringLiteral("stepBack"));
    // Points toward the start of the line: left in left-to-right layouts, right in right-to-left
    // ones; render() sets it again each time.
    backArrow_->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
    backArrow_->setAutoRaise(true);
    top->addWidget(backArrow_);
    top->addStretch(1);
    top->addWidget(languagePicker());
    body()->addLayout(top);

    auto* progress = new QHBoxLayout;
    // One bar per step, each with range 0..1; render() fills bar i when i <= step_, so step 1
    // shows two filled bars.
    for (int i = 0; i < 3; ++i) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("stepBar%1").arg(i));
        bar->setRange(0, 1);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bars_ << bar;
        progress->addWidget(bar);
    }
    body()->addLayout(progress);
    counter_ = paragraph("muted");
    counter_->setObjectName(QStringLiteral("stepCounter"));
    body()->addWidget(counter_);
    heading_ = sectionHeading(1);
    heading_->setObjectName(QStringLiteral("stepTitle"));
    body()->addWidget(heading_);

    // Step 0: who the user is.
    stepBodies_[0] = new QWidget;
    {
        auto* column = new QVBoxLayout(stepBodies_[0]);
        column->setContentsMargins(0, 0, 0, 0);
        ownerCard_ = choiceCard("ownerCard");
        bookkeeperCard_ = choiceCard("bookkeeperCard");
        column->addWidget(ownerCard_);
        column->addWidget(bookkeeperCard_);
        // A click only records the kind and repaints; the profile is written when Next is pressed.
        connect(ownerCard_, &QPushButton::clicked, this, [this] {
            userKind_ = kOwner;
            render();
        });
        connect(bookkeeperCard_, &QPushButton::clicked, this, [this] {
            userKind_ = kBookkeeper;
            render();
        });
    }

    // Step 1: the business or office.
    stepBodies_[1] = new QWidget;
    {
        auto* column = new QVBoxLayout(stepBodies_[1]);
        column->setContentsMargins(0, 0, 0, 0);
        search_ = new QLineEdit;
        search_->setObjectName(QStringLiteral("kvkSearch"));
        searchLabel_ = fieldLabel(search_);
        column->addWidget(searchLabel_);
        column->addWidget(search_);
        searchBusy_ = progressBar(QStringLiteral("searching"));
        column->addWidget(searchBusy_);
        resultList_ = new QListWidget;
        resultList_->setObjectName(QStringLiteral("kvkResults"));
        theme::setRole(resultList_, "suggestions");
        resultList_->setMinimumHeight(160);
        column->addWidget(resultList_);
        hintLine_ = paragraph("muted");
        hintLine_->setObjectName(QStringLiteral("searchHint"));
        column->addWidget(hintLine_);
        foundLine_ = paragraph("success");
        foundLine_->setObjectName(QStringLiteral("kvkFound"));
        column->addWidget(foundLine_);
        notRegisteredBox_ = new QCheckBox;
        notRegisteredBox_->setObjectName(QStringLiteral("notRegistered"));
        column->addWidget(notRegisteredBox_);
        notRegisteredNote_ = paragraph("muted");
        notRegisteredNote_->setObjectName(QStringLiteral("notRegisteredNote"));
        column->addWidget(notRegisteredNote_);

        // Only the user's own edits search; the name of a chosen entry is put in the field without.
        connect(search_, &QLineEdit::textEdited, this, &OnboardingFlow::onSearchEdited);
        // Enter runs the same guarded next(), so it does nothing until the step is complete.
        connect(search_, &QLineEdit::returnPressed, this, [this] { next(); });
        // render() adds the list's rows in the order of results_, so the row number indexes
        // results_ directly.
        connect(resultList_, &QListWidget::itemActivated, this,
                [this](QListWidgetItem* item) { choose(resultList_->row(item)); });
        connect(resultList_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { choose(resultList_->row(item)); });
        // Ticking the box forgets a chosen entry, so the typed text becomes the name. Unticking
        // keeps the text, and step 1 stays blocked until an entry is chosen again.
        connect(notRegisteredBox_, &QCheckBox::toggled, this, [this](bool on) {
            notRegistered_ = on;
            if (on) chosen_.reset();
            render();
        });
    }

    // Step 2: how to reach the user, and the acceptance.
    stepBodies_[2] = new QWidget;
    {
        auto* column = new QVBoxLayout(stepBodies_[2]);
        column->setContentsMargins(0, 0, 0, 0);
        // Every field repaints on each change, so the Next button follows canContinue() as the
        // user types; the label pointer is filled through the reference.
        auto input = [&](const char* name, QLabel*& label) {
            auto* edit = new QLineEdit;
            edit->setObjectName(QLatin1String(name));
            label = fieldLabel(edit);
            column->addWidget(label);
            column->addWidget(edit);
            connect(edit, &QLineEdit::textChanged, this, [this] { render(); });
            connect(edit, &QLineEdit::returnPressed, this, [this] { next(); });
            return edit;
        };
        first_ = input("firstName", firstLabel_);
        last_ = input("lastName", lastLabel_);
        mobile_ = input("mobile", mobileLabel_);
        mobile_->setPlaceholderText(QStringLiteral("06 12345678"));
        mobile_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        keepLeftToRight(mobile_);
        accept_ = new QCheckBox;
        accept_->setObjectName(QStringLiteral("accept"));
        column->addWidget(accept_);
        connect(accept_, &QCheckBox::toggled, this, [this] { render(); });
        auto* links = new QHBoxLayout;
        terms_ = linkButton("terms");
        privacy_ = linkButton("privacy");
        dpa_ = linkButton("dpa");
        for (auto* link : {terms_, privacy_, dpa_}) links->addWidget(link);
        links->addStretch(1);
        column->addLayout(links);
        // The path is appended to settings().webOrigin, so "/terms/" opens that origin's /terms/
        // page.
        auto open = [](const char* path) {
            platform().urls().open(QUrl(settings().webOrigin + QLatin1String(path)),
                                   {QStringLiteral("https"), QStringLiteral("http")});
        };
        connect(terms_, &QPushButton::clicked, this, [open] { open("/terms/"); });
        connect(privacy_, &QPushButton::clicked, this, [open] { open("/privacy/"); });
        connect(dpa_, &QPushButton::clicked, this, [open] { open("/verwerkersovereenkomst/"); });
    }

    // All three step bodies sit in the page; render() shows only the one for step_.
    for (auto* step : stepBodies_) body()->addWidget(step);
    body()->addWidget(errorLine());

    next_ = new BusyButton;
    next_->setObjectName(QStringLiteral("next"));
    theme::setRole(next_, "primary");
    next_->setMinimumHeight(44);
    body()->addSpacing(8);
    body()->addWidget(next_);
    body()->addStretch(1);

    connect(backArrow_, &QToolButton::clicked, this, [this] {
        // Ignored while a save runs and on the first step. Stepping back writes nothing, so what a
        // later step saved stays saved; saveBusiness() allows for this.
        if (busy() || step_ == 0) return;
        --step_;
        clearLines();
        render();
    });
    connect(next_, &QPushButton::clicked, this, [this] { next(); });
    // This first render puts every widget in its state for step 0.
    render();
}

OnboardingFlow::~OnboardingFlow() = default;

void OnboardingFlow::firstShown() { ownerCard_->setFocus(); }

bool OnboardingFlow::dutchMobile(const QString& number) {
    // Accepts 06, +316 or 00316 followed by exactly eight digits.
    static const QRegularExpression rule(QStringLiteral("^(?:\\+31|0031|0)6\\d{8}$"));
    // Blanks, brackets, dots and dashes are stripped before matching. "(06) 12-34.56.78" becomes
    // "0612345678" and matches. "+31 20 1234567" fails because 6 must follow the prefix. Letters
    // are kept and so always fail.
    QString plain;
    for (const QChar c : number)
        if (!c.isSpace() && c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('.') && c != QLatin1Char('-'))
            plain += c;
    return rule.match(plain).hasMatch();
}

bool OnboardingFlow::canContinue() const {
    switch (step_) {
        case 0: return !userKind_.isEmpty();
        // With the box ticked, "ab " trims to two characters and blocks, while "abc" passes.
        case 1: return chosen_.has_value() || (notRegistered_ && search_->text().trimmed().size() >= 3);
        default:
            return accept_->isChecked() && !first_->text().trimmed().isEmpty() && !last_->text().trimmed().isEmpty() &&
                   dutchMobile(mobile_->text());
    }
}

void OnboardingFlow::onSearchEdited(const QString& text) {
    // Typing forgets the chosen entry but keeps "not registered yet": that box asks for the name here.
    chosen_.reset();
    searchTimer_->stop();
    // Whatever is on its way answers an older text now.
    ++searchNumber_;
    // Cleared here because the increment above makes a running search drop its answer before
    // resetting searching_, which would leave the busy bar shown.
    searching_ = false;
    const QString query = text.trimmed();
    // One character or none gives no search and no hint. Digits only and under eight shows a count
    // instead of searching. Anything else, including eight or more digits, waits for the timer.
    if (query.size() <= 1) {
        results_.clear();
        hint_.reset();
    } else if (onlyDigits(query) && query.size() < 8) {
        results_.clear();
        // The digits still missing: "12345" gives 3.
        const QString left = QString::number(8 - query.size());
        hint_ = l10n::Text{QStringLiteral("Typ het volledige KVK-nummer (8 cijfers): nog %1.").arg(left),
                           QStringLiteral("Type the full KVK number (8 digits): %1 to go.").arg(left),
                           QStringLiteral("اكتب رقم KVK كاملًا (8 أرقام): بقي %1.").arg(left)};
    } else {
        // The timer reads pendingQuery_ when it fires, so only the text of the last edit is
        // searched.
        pendingQuery_ = query;
        searchTimer_->start();
    }
    render();
}

Job OnboardingFlow::search(QString query) {
    // Any later edit or search bumps searchNumber_, which marks this answer as stale.
    const quint64 mine = ++searchNumber_;
    ++searchesSent_;
    searching_ = true;
    render();
    QList<QJsonObject> found;
    bool failed = false;
    try {
        found = co_await onboarding::searchRegister(api_, query);
    } catch (const std::exception&) {
        failed = true;
    }
    // Only the newest search may show its answer.
    if (mine != searchNumber_) co_return;
    searching_ = false;
    // A failure is not reported; it only leaves the list empty, with no hint.
    results_ = failed ? QList<QJsonObject>() : found;
    // The hint appears only after a successful, empty answer.
    if (!failed && found.isEmpty())
        hint_ = l10n::Text{
            QStringLiteral("Nog niets gevonden. De KVK zoekt op hele woorden: typ het woord af, of gebruik het KVK-nummer."),
            QStringLiteral("Nothing found yet. KVK searches whole words: finish typing the word, or use the KVK number."),
            QStringLiteral("لم يُعثر على شيء بعد. يبحث KVK بكلمات كاملة: أكمل كتابة الكلمة أو استخدم رقم KVK.")};
    else
        hint_.reset();
    render();
}

void OnboardingFlow::choose(int row) {
    // Rows outside results_ are ignored, such as -1 for an item that is not in the list.
    if (row < 0 || row >= results_.size()) return;
    chosen_ = results_.at(row);
    notRegistered_ = false;
    // Unchecking fires the box's toggled handler, which clears notRegistered_ and repaints;
    // chosen_ survives, since that handler resets it only when the box turns on.
    notRegisteredBox_->setChecked(false);
    // This does not reach onSearchEdited, so chosen_ stays set.
    search_->setText(js::str(*chosen_, QStringLiteral("name")));
    // The list hides; render() also hides it while chosen_ is set.
    results_.clear();
    render();
}

Job OnboardingFlow::next() {
    // A press while busy, or Enter on an incomplete step, does nothing.
    if (busy() || !canContinue()) co_return;
    // ownText lets a Problem thrown in saveBusiness() show its own three-language text.
    co_await act(&ownText, &OnboardingFlow::save);
}

// Each branch writes first and moves step_ only afterwards, so a failed write leaves the user on
// the same step to try again.
Job OnboardingFlow::save() {
    if (step_ == 0) {
        QJsonObject fields;
        fields.insert(QStringLiteral("userKind"), userKind_);
        co_await onboarding::saveProfile(api_, fields);
        step_ = 1;
        render();
        search_->setFocus();
        co_return;
    }
    if (step_ == 1) {
        co_await saveBusiness();
        step_ = 2;
        render();
        first_->setFocus();
        co_return;
    }
    // The owner's agreements are accepted before the profile is marked complete, so a failure
    // there leaves it incomplete.
    if (userKind_ == kOwner) co_await onboarding::acceptProcessingAgreements(api_);
    QJsonObject fields;
    fields.insert(QStringLiteral("firstName"), first_->text().trimmed());
    fields.insert(QStringLiteral("lastName"), last_->text().trimmed());
    // Sent as typed and only trimmed; dutchMobile() checked a stripped copy and changed nothing in
    // the field.
    fields.insert(QStringLiteral("phone"), mobile_->text().trimmed());
    fields.insert(QStringLiteral("complete"), true);
    co_await onboarding::saveProfile(api_, fields);
    // The root screen passes done_; without it the page closes with true.
    if (done_) done_();
    else finish(true);
}

Job OnboardingFlow::saveBusiness() {
    const QString typed = search_->text().trimmed();
    // A bookkeeper's office is only stored on the profile: no business is made and no registration
    // is checked.
    if (userKind_ == kBookkeeper) {
        QJsonObject fields;
        if (chosen_) {
            fields.insert(QStringLiteral("officeName"), js::str(*chosen_, QStringLiteral("name")));
            fields.insert(QStringLiteral("officeKvk"), js::str(*chosen_, QStringLiteral("kvkNumber")));
        } else {
            // Without a register entry there is no officeKvk, only the typed name.
            fields.insert(QStringLiteral("officeName"), typed);
        }
        co_await onboarding::saveProfile(api_, fields);
        co_return;
    }
    // A business the account already owns is the business (saved before, going back and forth); a
    // demo business never stands in for it.
    const QList<QJsonObject> owned = co_await onboarding::businesses(api_);
    for (const QJsonObject& business : owned)
        if (js::str(business, QStringLiteral("role")) == QLatin1String("OWNER") &&
            !js::flag(business, QStringLiteral("is_demo")))
            co_return;

    // Defaults for an unregistered business: the typed name and EENMANSZAAK, with no number, so
    // the check below is skipped.
    QString name = typed;
    QString legalForm = QStringLiteral("EENMANSZAAK");
    QString kvkNumber;
    if (chosen_) {
        kvkNumber = js::str(*chosen_, QStringLiteral("kvkNumber"));
        const QJsonObject profile = co_await onboarding::registerProfile(api_, kvkNumber);
        // The thrown Problem keeps the user on step 1 with its text shown as written.
        if (!js::flag(profile, QStringLiteral("supported"))) {
            const QString form = js::str(profile, QStringLiteral("legalFormText"));
            throw Problem({QStringLiteral("Deze rechtsvorm (%1) ondersteunen we nog niet. Quorvel werkt nu voor "
                                          "eenmanszaken en vennootschappen onder firma (vof).").arg(form),
                           QStringLiteral("We do not support this legal form (%1) yet. Quorvel works for sole traders "
                                          "and partnerships (vof) now.").arg(form),
                           QStringLiteral("لا ندعم هذا الشكل القانوني (%1) بعد. يعمل Quorvel حاليًا للمنشآت الفردية "
                                          "وشركات التضامن (vof).").arg(form)});
        }
        // With a register entry, the register's name and legal form replace the typed text.
        name = js::str(profile, QStringLiteral("name"));
        legalForm = js::str(profile, QStringLiteral("legalForm"));
    }
    const QJsonObject created = co_await onboarding::requestBusiness(api_, name, legalForm);
    if (kvkNumber.isEmpty()) co_return;
    try {
        // The new business is named in the check by the id that requestBusiness returned.
        co_await onboarding::checkRegistration(api_, js::text(created, QStringLiteral("id")), kvkNumber);
    } catch (const std::exception&) {
        // The number waits for the register either way; a failed check is no reason to stop here.
    }
}

// Each call sets every text anew from l10n::tr, so the texts follow whatever language it gives at
// that moment.
void OnboardingFlow::render() {
    const bool bookkeeper = userKind_ == kBookkeeper;
    setTitle(l10n::tr("Welkom bij Quorvel", "Welcome to Quorvel", "مرحبًا بك في Quorvel"));
    backArrow_->setVisible(step_ > 0);
    backArrow_->setEnabled(!busy());
    backArrow_->setToolTip(l10n::tr("Terug", "Back", "رجوع"));
    backArrow_->setArrowType(layoutDirection() == Qt::RightToLeft ? Qt::RightArrow : Qt::LeftArrow);
    for (int i = 0; i < bars_.size(); ++i) bars_[i]->setValue(i <= step_ ? 1 : 0);
    // Counts from 1: step_ 0 reads "1 / 3".
    counter_->setText(QStringLiteral("%1 / 3").arg(step_ + 1));
    if (step_ == 0) heading_->setText(l10n::tr("Wie ben je?", "Who are you?", "من أنت؟"));
    else if (step_ == 1 && bookkeeper) heading_->setText(l10n::tr("Je kantoor", "Your office", "مكتبك"));
    else if (step_ == 1) heading_->setText(l10n::tr("Je bedrijf", "Your business", "نشاطك التجاري"));
    else heading_->setText(l10n::tr("Hoe bereiken we je?", "How do we reach you?", "كيف نتواصل معك؟"));
    for (int i = 0; i < 3; ++i) stepBodies_[i]->setVisible(i == step_);

    // Put in front of the card that matches userKind_.
    const QString check = QStringLiteral("✓ ");
    ownerCard_->setChecked(userKind_ == kOwner);
    bookkeeperCard_->setChecked(bookkeeper);
    ownerCard_->setText((userKind_ == kOwner ? check : QString()) +
                        l10n::tr("Ondernemer", "Business owner", "صاحب عمل") + QLatin1Char('\n') +
                        l10n::tr("Ik houd de boeken van mijn eigen bedrijf bij", "I keep the books of my own business",
                                 "أمسك دفاتر نشاطي التجاري بنفسي"));
    bookkeeperCard_->setText((bookkeeper ? check : QString()) + l10n::tr("Boekhouder", "Bookkeeper", "محاسب") +
                             QLatin1Char('\n') +
                             l10n::tr("Ik werk voor meerdere bedrijven", "I work for several businesses", "أعمل لعدة شركات"));

    searchLabel_->setText(bookkeeper ? l10n::tr("Kantoornaam of KVK-nummer", "Office name or KVK number", "اسم المكتب أو رقم KVK")
                                     : l10n::tr("Bedrijfsnaam of KVK-nummer", "Business name or KVK number",
                                                "اسم النشاط التجاري أو رقم KVK"));
    searchBusy_->setVisible(searching_);
    // Rebuilt from results_ on every call and in the same order, which choose() relies on for row
    // numbers.
    resultList_->clear();
    for (const QJsonObject& result : results_) {
        // An entry with kvkNumber 12345678 and place Utrecht shows its name over "KVK 12345678 ·
        // Utrecht"; without a place, the second line ends after the number.
        QString second = QStringLiteral("KVK ") + js::str(result, QStringLiteral("kvkNumber"));
        const QString place = js::str(result, QStringLiteral("place"));
        if (!place.isEmpty()) second += QStringLiteral(" · ") + place;
        resultList_->addItem(js::str(result, QStringLiteral("name")) + QLatin1Char('\n') + second);
    }
    // Hidden once an entry is chosen, even if results_ still holds entries.
    resultList_->setVisible(!chosen_ && !results_.isEmpty());
    hintLine_->setText(hint_ ? (*hint_)() : QString());
    // Hidden while a search runs and once an entry is chosen.
    hintLine_->setVisible(!chosen_ && !searching_ && hint_.has_value());
    foundLine_->setVisible(chosen_.has_value());
    if (chosen_)
        foundLine_->setText(l10n::tr("Gevonden bij de KVK: ", "Found at KVK: ", "موجود في KVK: ") +
                            js::str(*chosen_, QStringLiteral("kvkNumber")));
    notRegisteredBox_->setText(l10n::tr("Mijn KVK-inschrijving is nog niet klaar", "My KVK registration is not finished yet",
                                        "لم يكتمل تسجيلي في KVK بعد"));
    notRegisteredNote_->setText(l10n::tr("Prima: typ hierboven de naam die je wilt gebruiken. Het KVK-nummer kun je later toevoegen.",
                                         "Fine: type the name you want to use above. You can add the KVK number later.",
                                         "لا بأس: اكتب أعلاه الاسم الذي تريد استخدامه. يمكنك إضافة رقم KVK لاحقًا."));
    notRegisteredNote_->setVisible(notRegistered_);

    firstLabel_->setText(l10n::tr("Voornaam", "First name", "الاسم الأول"));
    lastLabel_->setText(l10n::tr("Achternaam", "Last name", "اسم العائلة"));
    mobileLabel_->setText(l10n::tr("Mobiel nummer", "Mobile number", "رقم الجوال"));
    accept_->setText(bookkeeper
                         ? l10n::tr("Ik ga akkoord met de voorwaarden en de privacyverklaring.",
                                    "I accept the terms and the privacy notice.", "أوافق على الشروط وبيان الخصوصية.")
                         : l10n::tr("Ik ga namens mijn bedrijf akkoord met de voorwaarden, de privacyverklaring en de "
                                    "verwerkersovereenkomst.",
                                    "I accept the terms, the privacy notice and the data processing agreement on behalf "
                                    "of my business.",
                                    "أوافق نيابةً عن نشاطي التجاري على الشروط وبيان الخصوصية واتفاقية معالجة البيانات."));
    terms_->setText(l10n::tr("Voorwaarden", "Terms", "الشروط"));
    privacy_->setText(l10n::tr("Privacy", "Privacy", "الخصوصية"));
    dpa_->setText(l10n::tr("Verwerkersovereenkomst", "Data processing agreement", "اتفاقية معالجة البيانات"));
    // For owners only, matching the owner-only acceptance in save().
    dpa_->setVisible(!bookkeeper);

    next_->setLabel(step_ == 2 ? l10n::tr("Nu beginnen", "Start now", "ابدأ الآن") : l10n::tr("Volgende", "Next", "التالي"));
    next_->setBusy(busy());
    // Disabled while busy and whenever canContinue() fails, which is why every input change calls
    // render().
    next_->setEnabled(!busy() && canContinue());
}

}  // namespace quorvel

namespace quorvel {

namespace {

// The wizard as the root shows it, with a way out: "Sign out" ends the session on the service first
// (a failure there changes nothing), then here.
class OnboardingScreen : public RootScreen {
public:
    explicit OnboardingScreen(Api& api) : api_(api) {
        setObjectName(QStringLiteral("onboardingScreen"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(12, 6, 12, 0);
        bar->addStretch(1);
        signOut_ = linkButton("signOut");
        // render() disables the link while busy().
        connect(signOut_, &QPushButton::clicked, this, [this] { act(&OnboardingScreen::signOut); });
        bar->addWidget(signOut_);
        layout->addLayout(bar);
        // Told on the next turn, once the wizard's last step has ended: the root replaces this screen.
        auto done = [this] { QMetaObject::invokeMethod(this, &RootScreen::finished, Qt::QueuedConnection); };
        // Given a done callback, the wizard does not call finish(true) itself here; the stretch
        // factor gives it all the height under the bar.
        layout->addWidget(new OnboardingFlow(api, done), 1);
        render();
    }

    Job signOut() {
        try {
            co_await onboarding::logout(api_);
        } catch (const std::exception&) {
        }
        // Local credentials are dropped even when the logout request failed.
        api_.cookie.reset();
        api_.token.reset();
        // Emitted after both are reset, so a receiver sees an Api with no session.
        emit signedOut();
    }

protected:
    void render() override {
        signOut_->setText(l10n::words::signOut()());
        signOut_->setEnabled(!busy());
    }

private:
    Api& api_;
    QPushButton* signOut_;
};

}  // namespace

// api is held by reference in both the screen and the wizard, so it must outlive them.
RootScreen* onboardingScreen(Api& api) { return new OnboardingScreen(api); }

}  // namespace quorvel
