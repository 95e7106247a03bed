/*
 * Shows and edits the signed-in person's details and, when a real business was given, that
 * business's details. The constructor builds every widget once. firstShown starts load, which
 * reads the data through the Loader; take copies the JSON into the fields and stored addresses,
 * rebuilds the two address fields and calls render. render sets every text, visibility and enabled
 * state from account_, business_ and busy(). Each save or change action sends only non-blank
 * trimmed values, then reloads, and reports through said only if that reload succeeded.
 */
#include "account/account_page.h"

#include "account/address_field.h"
#include "account/calls.h"
#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "account/passkeys.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Every text field starts with a 200-character cap. The KVK field lowers its own cap to 20
// afterwards.
QLineEdit* field(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(200);
    return edit;
}

// The signed-in person's details and, for a business, its details.
struct Details {
    QJsonObject account;
    std::optional<QJsonObject> business;
};

// The account is read first. The business is read only when a business was given, so
// details.business stays empty otherwise, and render then hides the business section. An exception
// from either call ends the coroutine before co_return.
QCoro::Task<Details> readDetails(Api& api, std::optional<Business> org) {
    Details details;
    details.account = co_await account::profile(api);
    if (org) details.business = co_await account::businessProfile(*org);
    co_return details;
}

// Margins are zeroed, so nested sections line up with the page body.
QVBoxLayout* column(QWidget* widget, int spacing = 8) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A field with its label above it; the label names the field for screen readers too.
QVBoxLayout* labelled(QLabel* label, QWidget* input) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(input);
    return layout;
}

// Gives the label and the input's accessible name the same text, so screen readers announce the
// field by its visible label.
void name(QLineEdit* input, QLabel* label, const QString& text) {
    label->setText(text);
    input->setAccessibleName(text);
}

// Every kind of white space goes, the non-breaking space of a pasted number too.
QString withoutSpaces(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace()) out.append(c);
    return out;
}

}  // namespace

// Matching is exact and case-sensitive, so "vof" comes back unchanged rather than as the
// partnership label.
QString legalFormText(const QString& code) {
    if (code == QLatin1String("EENMANSZAAK")) return l10n::tr("Eenmanszaak", "Sole proprietorship", "مؤسسة فردية");
    if (code == QLatin1String("VOF")) return l10n::tr("Vof (vennootschap onder firma)", "General partnership (vof)", "شراكة عامة (vof)");
    if (code.isEmpty()) return QStringLiteral("—");
    return code;
}

// Only a literal "+31" prefix is rewritten, e.g. "+31612345678" shows as "0612345678". "0031…" and
// other country codes are shown as stored.
QString localPhone(const QString& phone) {
    if (phone.startsWith(QLatin1String("+31"))) return QStringLiteral("0") + phone.mid(3);
    return phone;
}

// org_ is kept only for a non-demo business with a non-empty id. Otherwise no business details are
// read and hasBusiness() is false.
AccountPage::AccountPage(const Business& organization, QWidget* parent) : Page(parent), api_(organization.api()) {
    setObjectName(QStringLiteral("accountPage"));
    if (!organization.demo() && !organization.id().isEmpty()) org_ = organization;

    // From the top of the body: the loader's waiting bar, the busy bar, the error line and the
    // info line, all above the content.
    body()->addWidget(load_.waitingBar(QStringLiteral("loading")));
    busyBar_ = progressBar(QStringLiteral("busy"));
    body()->addWidget(busyBar_);
    body()->addWidget(errorLine());
    body()->addWidget(infoLine());

    // content_ stays hidden until the first successful load sets account_ (see render).
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("accountContent"));
    auto* content = column(content_, 12);
    body()->addWidget(content_);

    // Personal details.
    personalHeading_ = sectionHeading();
    content->addWidget(personalHeading_);
    emailLabel_ = fieldLabel();
    content->addWidget(emailLabel_);
    auto* emailRow = new QHBoxLayout;
    emailRow->setSpacing(10);
    email_ = new QLabel;
    email_->setObjectName(QStringLiteral("email"));
    email_->setTextFormat(Qt::PlainText);
    // The address can be selected for copying but not edited here. Changing it goes through
    // askNewEmail.
    email_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    keepLeftToRight(email_);
    emailState_ = new QLabel;
    emailState_->setObjectName(QStringLiteral("emailState"));
    changeEmail_ = secondaryButton("changeEmail");
    emailRow->addWidget(email_);
    emailRow->addWidget(emailState_);
    emailRow->addStretch(1);
    emailRow->addWidget(changeEmail_);
    content->addLayout(emailRow);
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    firstName_ = field("firstName");
    firstNameLabel_ = fieldLabel(firstName_);
    lastName_ = field("lastName");
    lastNameLabel_ = fieldLabel(lastName_);
    names->addLayout(labelled(firstNameLabel_, firstName_), 1);
    names->addLayout(labelled(lastNameLabel_, lastName_), 1);
    content->addLayout(names);
    phone_ = field("phone");
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone_->setPlaceholderText(QStringLiteral("06 12345678"));
    keepLeftToRight(phone_);
    phoneLabel_ = fieldLabel(phone_);
    content->addLayout(labelled(phoneLabel_, phone_));
    // An empty slot that keeps the home address field between the phone number and the save
    // button. rebuildAddressFields refills it after each load.
    homeSlot_ = new QVBoxLayout;
    homeSlot_->setContentsMargins(0, 0, 0, 0);
    content->addLayout(homeSlot_);
    save_ = primaryButton("savePersonal");
    content->addWidget(save_, 0, Qt::AlignLeading);

    // The business.
    businessBox_ = new QWidget;
    businessBox_->setObjectName(QStringLiteral("business"));
    auto* business = column(businessBox_, 12);
    business->addSpacing(10);
    businessHeading_ = sectionHeading();
    business->addWidget(businessHeading_);
    businessName_ = field("businessName");
    businessNameLabel_ = fieldLabel(businessName_);
    businessNameHelp_ = paragraph("muted");
    auto* nameColumn = labelled(businessNameLabel_, businessName_);
    nameColumn->addWidget(businessNameHelp_);
    business->addLayout(nameColumn);
    legalFormLabel_ = fieldLabel();
    legalForm_ = new QLabel;
    legalForm_->setObjectName(QStringLiteral("legalForm"));
    legalForm_->setTextFormat(Qt::PlainText);
    // Making the value label the buddy ties the "Legal form" label to a read-only value.
    legalFormLabel_->setBuddy(legalForm_);
    business->addLayout(labelled(legalFormLabel_, legalForm_));
    kvk_ = field("kvkNumber");
    kvk_->setMaxLength(20);
    kvk_->setInputMethodHints(Qt::ImhDigitsOnly);
    keepLeftToRight(kvk_);
    kvkLabel_ = fieldLabel(kvk_);
    kvkHelp_ = paragraph("muted");
    kvkHelp_->setObjectName(QStringLiteral("kvkHelp"));
    auto* kvkColumn = labelled(kvkLabel_, kvk_);
    kvkColumn->addWidget(kvkHelp_);
    business->addLayout(kvkColumn);
    // This slot holds the editable workplace field only when the business may be edited. Otherwise
    // the disabled workplaceFixed_ line below shows the stored address.
    workplaceSlot_ = new QVBoxLayout;
    workplaceSlot_->setContentsMargins(0, 0, 0, 0);
    business->addLayout(workplaceSlot_);
    workplaceFixed_ = field("workplaceFixed");
    workplaceFixed_->setEnabled(false);
    keepLeftToRight(workplaceFixed_);
    workplaceLabel_ = fieldLabel(workplaceFixed_);
    business->addLayout(labelled(workplaceLabel_, workplaceFixed_));
    saveBusiness_ = primaryButton("saveBusiness");
    business->addWidget(saveBusiness_, 0, Qt::AlignLeading);
    ownerOnly_ = paragraph("muted");
    ownerOnly_->setObjectName(QStringLiteral("ownerOnly"));
    business->addWidget(ownerOnly_);
    content->addWidget(businessBox_);

    // Security.
    content->addSpacing(10);
    securityHeading_ = sectionHeading();
    content->addWidget(securityHeading_);
    securityText_ = paragraph();
    content->addWidget(securityText_);
    security_ = secondaryButton("security");
    content->addWidget(security_, 0, Qt::AlignLeading);

    // The two saves go through act(). askNewEmail is called directly and does its own busy check,
    // then runs the sending through act() itself.
    connect(save_, &QPushButton::clicked, this, [this] { act(&AccountPage::savePersonal); });
    connect(saveBusiness_, &QPushButton::clicked, this, [this] { act(&AccountPage::saveBusiness); });
    connect(changeEmail_, &QPushButton::clicked, this, [this] { askNewEmail(); });
    connect(security_, &QPushButton::clicked, this, [this] { openSecurity(); });
    // Rendering before any data arrives hides the content, because account_ is still empty.
    render();
}

AccountPage::~AccountPage() = default;

void AccountPage::firstShown() { load(); }

Job AccountPage::load() {
    // On success the loader hands the details to take.
    const auto keep = [this](Details details) { take(details.account, details.business); };
    return load_.run(readDetails(api_, org_), keep);
}

// The phone is shown in local form, and savePersonal sends the field text as it stands, so a
// stored "+31…" number is saved back as "0…" form. When no business was read, the business fields
// keep their earlier text.
void AccountPage::take(const QJsonObject& account, const std::optional<QJsonObject>& business) {
    account_ = account;
    business_ = business;
    const QJsonObject profile = js::object(account, QStringLiteral("profile"));
    firstName_->setText(js::str(profile, QStringLiteral("firstName")));
    lastName_->setText(js::str(profile, QStringLiteral("lastName")));
    phone_->setText(localPhone(js::str(profile, QStringLiteral("phone"))));
    homeAddress_ = js::str(profile, QStringLiteral("homeAddress"));
    if (business_) {
        businessName_->setText(js::str(*business_, QStringLiteral("name")));
        kvk_->setText(js::str(*business_, QStringLiteral("kvkNumber")));
        workplaceAddress_ = js::str(*business_, QStringLiteral("address"));
        workplaceFixed_->setText(workplaceAddress_);
    }
    // The counter gives each rebuilt address field a new object-name suffix, e.g. home-1, then
    // home-2.
    ++reloads_;
    rebuildAddressFields();
    render();
}

// Old fields are only scheduled for deletion. The new ones start from the stored address strings,
// and each edit writes back into homeAddress_ or workplaceAddress_. A cleared address (nullopt) is
// stored as an empty string.
void AccountPage::rebuildAddressFields() {
    // New fields after each load, so that they start again from the loaded text.
    if (homeField_) homeField_->deleteLater();
    homeField_ = new AddressField({QStringLiteral("Woonadres"), QStringLiteral("Home address"), QStringLiteral("عنوان السكن")},
                                  homeAddress_);
    connect(homeField_, &AddressField::addressChanged, this,
            [this](const std::optional<QString>& address) { homeAddress_ = address.value_or(QString()); });
    homeField_->setObjectName(QStringLiteral("home-%1").arg(reloads_));
    homeSlot_->addWidget(homeField_);

    if (workplaceField_) workplaceField_->deleteLater();
    workplaceField_ = nullptr;
    // The editable workplace field exists only when the loaded business has canEdit set. Otherwise
    // workplaceField_ stays null, and render shows the fixed line instead.
    if (business_ && js::flag(*business_, QStringLiteral("canEdit"))) {
        workplaceField_ = new AddressField(
            {QStringLiteral("Bedrijfsadres (vestiging)"), QStringLiteral("Business address (workplace)"),
             QStringLiteral("عنوان المنشأة (مقر العمل)")},
            workplaceAddress_);
        connect(workplaceField_, &AddressField::addressChanged, this,
                [this](const std::optional<QString>& address) { workplaceAddress_ = address.value_or(QString()); });
        workplaceField_->setObjectName(QStringLiteral("biz-%1").arg(reloads_));
        workplaceSlot_->addWidget(workplaceField_);
    }

    // Tab follows the page from top to bottom.
    QList<QWidget*> chain{changeEmail_, firstName_, lastName_, phone_};
    chain << homeField_->focusChain() << save_ << businessName_ << kvk_;
    if (workplaceField_) chain << workplaceField_->focusChain();
    else chain << workplaceFixed_;
    chain << saveBusiness_ << security_;
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

// The message goes to the messenger bar when one exists, and otherwise to the page's info line.
void AccountPage::said(const l10n::Text& text) {
    if (auto* bar = messenger()) bar->say(text());
    else showInfo(text);
}

// A blank field is left out of the request rather than sent empty. If saveProfile throws, the
// reload and the message do not run.
Job AccountPage::savePersonal() {
    QJsonObject fields;
    const auto put = [&fields](const char* key, const QString& value) {
        if (!value.trimmed().isEmpty()) fields.insert(QString::fromLatin1(key), value.trimmed());
    };
    put("firstName", firstName_->text());
    put("lastName", lastName_->text());
    put("phone", phone_->text());
    put("homeAddress", homeAddress_);
    co_await account::saveProfile(api_, fields);
    co_await load();
    if (load_.failed()) co_return;
    said({QStringLiteral("Je gegevens zijn opgeslagen."), QStringLiteral("Your details are saved."),
          QStringLiteral("تم حفظ بياناتك.")});
}

Job AccountPage::saveBusiness() {
    // Both the loaded details and the business handle are needed. A page opened without a business
    // does nothing here.
    if (!business_ || !org_) co_return;
    // A copy of the loaded data is taken because the load awaited below replaces business_.
    const QJsonObject loaded = *business_;
    const bool identity = js::flag(loaded, QStringLiteral("canEditIdentity"));
    QJsonObject fields;
    const QString name = businessName_->text().trimmed();
    // The name is sent only when the identity may be edited and the trimmed text differs from the
    // stored name. A non-blank workplace address is sent even when it is unchanged.
    if (identity && name != js::str(loaded, QStringLiteral("name"))) fields.insert(QStringLiteral("name"), name);
    if (!workplaceAddress_.trimmed().isEmpty()) fields.insert(QStringLiteral("address"), workplaceAddress_.trimmed());
    // This call runs even when fields is empty, for example when the identity is locked and the
    // address is blank.
    co_await account::saveBusinessProfile(*org_, fields);
    // The numbers are compared without spaces: stored "1234 5678" and typed "12345678" count as
    // equal, so no registry check runs. The check runs only after the profile save has finished.
    const QString kvk = withoutSpaces(kvk_->text());
    if (identity && !kvk.isEmpty() && kvk != withoutSpaces(js::str(loaded, QStringLiteral("kvkNumber"))))
        co_await account::checkRegistry(*org_, kvk);
    co_await load();
    if (load_.failed()) co_return;
    said({QStringLiteral("Bedrijfsgegevens opgeslagen."), QStringLiteral("Business details saved."),
          QStringLiteral("تم حفظ بيانات المنشأة.")});
}

// Returns at once while another action is busy. Cancel answers with an empty QVariant, which gives
// an empty string and fails the '@' test. Any text containing '@' is passed on; no other check is
// made.
Job AccountPage::askNewEmail() {
    if (busy()) co_return;
    auto* dialog = new AwaitedDialog(this);
    dialog->setObjectName(QStringLiteral("changeEmailDialog"));
    const QString title = l10n::tr("E-mailadres wijzigen", "Change email address", "تغيير البريد الإلكتروني");
    dialog->setWindowTitle(title);
    auto* heading = sectionHeading();
    heading->setText(title);
    auto* input = new QLineEdit;
    input->setObjectName(QStringLiteral("newEmail"));
    input->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    input->setMaxLength(254);
    keepLeftToRight(input);
    auto* label = fieldLabel(input);
    label->setText(l10n::tr("Nieuw e-mailadres", "New email address", "البريد الإلكتروني الجديد"));
    input->setAccessibleName(label->text());
    auto* note = paragraph("muted");
    note->setText(l10n::tr("We sturen een bevestigingslink naar het nieuwe adres. Tot je daarop tikt, blijft het oude adres in gebruik.",
                           "We send a confirmation link to the new address. Until you tap it, the old address stays in use.",
                           "نرسل رابط تأكيد إلى العنوان الجديد. يبقى العنوان القديم مستخدمًا حتى تنقر عليه."));
    dialog->content()->addWidget(heading);
    dialog->content()->addWidget(label);
    dialog->content()->addWidget(input);
    dialog->content()->addWidget(note);
    dialog->addButton(l10n::words::cancel()(), QVariant())->setObjectName(QStringLiteral("cancel"));
    auto* send = dialog->addButton(l10n::tr("Link versturen", "Send link", "إرسال الرابط"), QVariant(), true);
    send->setObjectName(QStringLiteral("sendLink"));
    // Every connection on the button's clicked signal is removed before the new one is made. That
    // way the answer carries the typed address instead of the empty QVariant given to addButton.
    // Reversing the order would remove the new handler as well.
    QObject::disconnect(send, &QPushButton::clicked, nullptr, nullptr);
    connect(send, &QPushButton::clicked, dialog, [dialog, input] { dialog->answer(input->text().trimmed()); });
    input->setFocus();
    const QVariant answer = co_await dialog->ask();
    const QString email = answer.toString();
    if (!email.contains(QLatin1Char('@'))) co_return;
    co_await act(&AccountPage::sendEmailChange, email);
}

Job AccountPage::sendEmailChange(QString email) {
    co_await account::changeEmail(api_, email);
    co_await load();
    if (load_.failed()) co_return;
    // l10n::ltr keeps the address reading left to right inside the Arabic sentence.
    said({QStringLiteral("Bevestigingslink verstuurd naar ") + l10n::ltr(email) + QLatin1Char('.'),
          QStringLiteral("Confirmation link sent to ") + l10n::ltr(email) + QLatin1Char('.'),
          QStringLiteral("أُرسل رابط التأكيد إلى ") + l10n::ltr(email) + QStringLiteral(".")});
}

// Without a page stack this does nothing. After the security page is popped, the reload refreshes
// the security flag that picks the button's text.
Job AccountPage::openSecurity() {
    if (!stack()) co_return;
    co_await stack()->push(new SecuritySetupPage(api_, false));
    co_await load();
}

// Runs from the constructor and after every take. The busy bar shows only once the account has
// loaded.
void AccountPage::render() {
    setTitle(l10n::tr("Mijn account", "My account", "حسابي"));
    const bool ready = account_.has_value();
    busyBar_->setVisible(ready && busy());
    content_->setVisible(ready);
    const QJsonObject account = account_.value_or(QJsonObject());

    personalHeading_->setText(l10n::tr("Persoonlijke gegevens", "Personal details", "البيانات الشخصية"));
    emailLabel_->setText(l10n::tr("E-mailadres", "Email address", "البريد الإلكتروني"));
    email_->setText(js::str(account, QStringLiteral("email")));
    email_->setAccessibleName(emailLabel_->text());
    const bool verified = js::flag(account, QStringLiteral("emailVerified"));
    emailState_->setText(verified ? l10n::tr("Bevestigd", "Confirmed", "مؤكَّد")
                                  : l10n::tr("Nog niet bevestigd", "Not confirmed yet", "لم يُؤكَّد بعد"));
    theme::setRole(emailState_, verified ? "success" : "warning");
    changeEmail_->setText(l10n::tr("Wijzigen", "Change", "تغيير"));
    changeEmail_->setAccessibleName(l10n::tr("E-mailadres wijzigen", "Change email address", "تغيير البريد الإلكتروني"));
    name(firstName_, firstNameLabel_, l10n::tr("Voornaam", "First name", "الاسم الأول"));
    name(lastName_, lastNameLabel_, l10n::tr("Achternaam", "Last name", "اسم العائلة"));
    name(phone_, phoneLabel_, l10n::tr("Mobiel nummer", "Mobile number", "رقم الجوال"));
    save_->setText(l10n::words::save()());

    // The business section depends on whether business details were read, not on the flags. A
    // missing flag reads as false, so the fields are locked.
    const bool hasProfile = business_.has_value();
    businessBox_->setVisible(hasProfile);
    const QJsonObject business = business_.value_or(QJsonObject());
    const bool canEdit = js::flag(business, QStringLiteral("canEdit"));
    const bool identity = js::flag(business, QStringLiteral("canEditIdentity"));
    businessHeading_->setText(l10n::tr("Mijn bedrijf", "My business", "منشأتي"));
    name(businessName_, businessNameLabel_, l10n::tr("Bedrijfsnaam", "Business name", "اسم المنشأة"));
    // Without canEditIdentity, the name and KVK number are read-only and the help line says the
    // name follows the registration.
    businessName_->setReadOnly(!identity);
    businessNameHelp_->setText(l10n::tr("Volgt de KVK-inschrijving", "Follows the KVK registration", "يتبع تسجيل غرفة التجارة KVK"));
    businessNameHelp_->setVisible(!identity);
    legalFormLabel_->setText(l10n::tr("Rechtsvorm", "Legal form", "الشكل القانوني"));
    legalForm_->setText(legalFormText(js::str(business, QStringLiteral("legalForm"))));
    legalForm_->setAccessibleName(legalFormLabel_->text());
    name(kvk_, kvkLabel_, l10n::tr("KVK-nummer", "KVK number", "رقم KVK"));
    kvk_->setReadOnly(!identity);
    kvkHelp_->setText(identity ? l10n::tr("We controleren een nieuw nummer bij de KVK", "We check a new number with KVK",
                                          "نتحقق من الرقم الجديد لدى KVK")
                               : l10n::tr("Geverifieerd", "Verified", "تم التحقق"));
    theme::setRole(kvkHelp_, identity ? "muted" : "success");
    name(workplaceFixed_, workplaceLabel_,
         l10n::tr("Bedrijfsadres (vestiging)", "Business address (workplace)", "عنوان المنشأة (مقر العمل)"));
    // Exactly one workplace address control shows: the editable field when it exists, otherwise
    // the fixed line.
    workplaceLabel_->setVisible(!workplaceField_);
    workplaceFixed_->setVisible(!workplaceField_);
    saveBusiness_->setText(l10n::tr("Bedrijfsgegevens opslaan", "Save business details", "حفظ بيانات المنشأة"));
    saveBusiness_->setVisible(canEdit);
    ownerOnly_->setText(l10n::tr("Alleen de eigenaar kan deze gegevens wijzigen.", "Only the owner can change these details.",
                                 "لا يمكن تغيير هذه البيانات إلا للمالك."));
    ownerOnly_->setVisible(!canEdit);

    securityHeading_->setText(l10n::tr("Beveiliging", "Security", "الأمان"));
    securityText_->setText(l10n::tr("Face ID, vingerafdruk of een codes-app geven je account extra bescherming.",
                                    "Face ID, fingerprint or a codes app give your account extra protection.",
                                    "يمنح Face ID أو بصمة الإصبع أو تطبيق الرموز حسابك حماية إضافية."));
    const bool strong = js::flag(js::object(account, QStringLiteral("security")), QStringLiteral("strong"));
    security_->setText(strong ? l10n::tr("Beveiliging beheren", "Manage security", "إدارة الأمان")
                              : l10n::tr("Beveiliging aanzetten", "Turn on security", "تفعيل الأمان"));

    // While an action is running, every input and button is disabled, the address fields included.
    const bool enabled = !busy();
    for (QWidget* widget : {static_cast<QWidget*>(changeEmail_), static_cast<QWidget*>(firstName_),
                            static_cast<QWidget*>(lastName_), static_cast<QWidget*>(phone_), static_cast<QWidget*>(save_),
                            static_cast<QWidget*>(businessName_), static_cast<QWidget*>(kvk_),
                            static_cast<QWidget*>(saveBusiness_), static_cast<QWidget*>(security_)})
        widget->setEnabled(enabled);
    if (homeField_) homeField_->setEnabled(enabled);
    if (workplaceField_) workplaceField_->setEnabled(enabled);
}

}  // namespace quorvel
