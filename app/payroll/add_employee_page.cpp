/*
 * A three-step wizard for adding an employee. The steps are identity photos with an optional scan
 * that fills in name and birth date, then BSN and home address, then job, start date, hours and
 * wage. step_ selects the stacked page and colours the progress segments, and every change calls
 * render, which redraws all texts and enables Next through canNext. The birth date and start date
 * drive a minimum-wage request whose newest answer fills the minimum card and the default wage.
 * Saving runs several service calls in order and remembers which ones succeeded, and the photo
 * bytes and BSN text are wiped on finish, on destruction and after success.
 */
#include "payroll/add_employee_page.h"

#include "account/sections.h"
#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/platform.h"
#include "payroll/employee_calls.h"
#include "payroll/employee_rules.h"
#include "payroll/payroll_rules.h"
#include "ui/form.h"
#include "ui/load.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Shared layout for each step page and for the job slot: no margins and 8-pixel spacing.
QVBoxLayout* column(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

// The object name identifies the field, and maxLength caps typing, for example 10 characters for a
// YYYY-MM-DD date.
QLineEdit* field(const char* name, int maxLength = 120) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

// Wipes the bytes of a buffer before letting it go.
void wipeBytes(QByteArray& bytes) {
    // The content is zeroed first, and then clear and squeeze drop the storage. An empty buffer
    // skips the fill.
    if (!bytes.isEmpty()) bytes.fill('\0');
    bytes.clear();
    bytes.squeeze();
}

// The service's refusals of a new employee, in the user's words.
std::optional<l10n::Text> saveFailure(const std::exception& error) {
    // Only an ApiError carries serverCode, and codes must match exactly. Other exceptions and
    // unknown codes return nullopt, so save falls back to the error's own text.
    const auto* api = dynamic_cast<const ApiError*>(&error);
    if (!api) return std::nullopt;
    if (api->serverCode == QLatin1String("BELOW_MINIMUM"))
        return l10n::Text{QStringLiteral("Dit uurloon ligt onder het wettelijk minimumloon voor deze leeftijd."),
                          QStringLiteral("This hourly wage is below the statutory minimum wage for this age."),
                          QStringLiteral("هذا الأجر بالساعة أقل من الحد الأدنى القانوني للأجور لهذا العمر.")};
    if (api->serverCode == QLatin1String("TOO_YOUNG"))
        return l10n::Text{QStringLiteral("Onder de 15 jaar mag iemand hier niet in dienst."),
                          QStringLiteral("Someone under 15 cannot be employed here."),
                          QStringLiteral("لا يمكن توظيف شخص دون 15 عامًا هنا.")};
    if (api->serverCode == QLatin1String("INVALID_BSN"))
        return l10n::Text{QStringLiteral("Dit BSN is niet geldig"), QStringLiteral("This BSN is not valid"),
                          QStringLiteral("رقم BSN هذا غير صالح")};
    return std::nullopt;
}

}  // namespace

// Builds three progress segments and three stacked step pages and fills each page. It then adds
// the shared error line and the Next and Back buttons, and the final render shows step 0.
SimpleAddEmployeePage::SimpleAddEmployeePage(Business business, QWidget* parent) : Page(parent), business_(std::move(business)) {
    setObjectName(QStringLiteral("addEmployeePage"));
    setMaxContentWidth(640);
    body()->setSpacing(12);

    auto* progress = new QHBoxLayout;
    progress->setSpacing(6);
    for (int i = 0; i < 3; ++i) {
        segments_[i] = new QFrame;
        segments_[i]->setObjectName(QStringLiteral("stepSegment%1").arg(i));
        segments_[i]->setFixedHeight(4);
        progress->addWidget(segments_[i], 1);
    }
    body()->addLayout(progress);
    heading_ = sectionHeading(1);
    heading_->setObjectName(QStringLiteral("stepHeading"));
    body()->addWidget(heading_);

    steps_ = new QStackedWidget;
    for (int i = 0; i < 3; ++i) steps_->addWidget(new QWidget);
    buildIdentityStep(steps_->widget(0));
    buildBsnStep(steps_->widget(1));
    buildWorkStep(steps_->widget(2));
    body()->addWidget(steps_);

    stepErrorLine_ = paragraph("danger");
    stepErrorLine_->setObjectName(QStringLiteral("stepError"));
    stepErrorLine_->setWordWrap(true);
    body()->addWidget(stepErrorLine_);

    next_ = primaryButton("nextStep");
    next_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Next does nothing unless canNext passes. On steps 0 and 1 it advances one step, and on the
    // last step it hands save to act.
    connect(next_, &QPushButton::clicked, this, [this] {
        if (!canNext()) return;
        if (step_ < 2) goTo(step_ + 1);
        else act(&SimpleAddEmployeePage::save);
    });
    body()->addWidget(next_);
    stepBack_ = linkButton("previousStep");
    connect(stepBack_, &QPushButton::clicked, this, [this] {
        // Back is ignored while busy, so the step cannot change under a running save.
        if (step_ > 0 && !busy()) goTo(step_ - 1);
    });
    body()->addWidget(stepBack_, 0, Qt::AlignHCenter);
    body()->addStretch(1);
    // Finishing the page wipes the photos and BSN, and the destructor does the same.
    connect(this, &Page::finished, this, [this] { wipe(); });
    render();
}

SimpleAddEmployeePage::~SimpleAddEmployeePage() { wipe(); }

void SimpleAddEmployeePage::wipe() {
    wipeBytes(front_);
    wipeBytes(back_);
    if (bsn_) {
        // The BSN text is overwritten with zeros of the same length and then cleared.
        bsn_->setText(QString(bsn_->text().size(), QLatin1Char('0')));
        bsn_->clear();
    }
}

// True while either photo is held or any BSN text remains.
bool SimpleAddEmployeePage::holdsSensitiveData() const { return !front_.isEmpty() || !back_.isEmpty() || !bsn_->text().isEmpty(); }

// The front and back tiles are buttons that open the image picker, with the scan bar and note
// under them, followed by the name and birth date fields.
void SimpleAddEmployeePage::buildIdentityStep(QWidget* page) {
    auto* layout = column(page);
    identityIntro_ = paragraph();
    identityIntro_->setWordWrap(true);
    layout->addWidget(identityIntro_);
    auto* tiles = new QHBoxLayout;
    frontTile_ = new QPushButton;
    frontTile_->setObjectName(QStringLiteral("frontPhoto"));
    backTile_ = new QPushButton;
    backTile_->setObjectName(QStringLiteral("backPhoto"));
    // Both tiles get the "tile" role and a fixed 130-pixel height, and their icons can be up to
    // 180×110 for the photo preview.
    for (QPushButton* tile : {frontTile_, backTile_}) {
        theme::setRole(tile, "tile");
        tile->setFixedHeight(130);
        tile->setIconSize(QSize(180, 110));
        tile->setAutoDefault(false);
        tiles->addWidget(tile, 1);
    }
    connect(frontTile_, &QPushButton::clicked, this, [this] { pickPhoto(true); });
    connect(backTile_, &QPushButton::clicked, this, [this] { pickPhoto(false); });
    layout->addLayout(tiles);
    scanBar_ = progressBar(QStringLiteral("scanning"));
    layout->addWidget(scanBar_);
    scanNote_ = paragraph("muted");
    scanNote_->setObjectName(QStringLiteral("scanNote"));
    scanNote_->setWordWrap(true);
    layout->addWidget(scanNote_);
    name_ = field("fullName");
    nameLabel_ = fieldLabel(name_);
    layout->addWidget(nameLabel_);
    layout->addWidget(name_);
    birth_ = field("birthDate", 10);
    birth_->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    keepLeftToRight(birth_);
    birthLabel_ = fieldLabel(birth_);
    layout->addWidget(birthLabel_);
    layout->addWidget(birth_);
    expiryLine_ = paragraph("muted");
    expiryLine_->setObjectName(QStringLiteral("validUntil"));
    layout->addWidget(expiryLine_);
    connect(name_, &QLineEdit::textChanged, this, [this] { render(); });
    // The minimum wage depends on the birth date, so each change asks for it again.
    connect(birth_, &QLineEdit::textChanged, this, [this] {
        loadMinimum();
        render();
    });
}

void SimpleAddEmployeePage::buildBsnStep(QWidget* page) {
    auto* layout = column(page);
    bsn_ = field("bsn", 20);
    keepLeftToRight(bsn_);
    // These hints ask on-screen keyboards for digits only, mark the input as sensitive and turn
    // off prediction.
    bsn_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    bsnLabel_ = fieldLabel(bsn_);
    layout->addWidget(bsnLabel_);
    layout->addWidget(bsn_);
    bsnHint_ = paragraph("muted");
    layout->addWidget(bsnHint_);
    bsnError_ = paragraph("danger");
    bsnError_->setObjectName(QStringLiteral("bsnError"));
    layout->addWidget(bsnError_);
    // The address field reports a value or nullopt through this callback. canNext needs
    // homeAddress_ to hold a value on step 1.
    home_ = account::addressField(l10n::Text{QStringLiteral("Woonadres"), QStringLiteral("Home address"), QStringLiteral("عنوان السكن")},
                                  QString(), this, [this](const std::optional<QString>& address) {
                                      homeAddress_ = address;
                                      render();
                                  });
    home_->setObjectName(QStringLiteral("homeAddress"));
    layout->addWidget(home_);
    connect(bsn_, &QLineEdit::textChanged, this, [this] { render(); });
}

void SimpleAddEmployeePage::buildWorkStep(QWidget* page) {
    auto* layout = column(page);
    // The job: a title typed here. The sector agreement's job list, or for an employment agency the
    // hirer picker, goes into this slot in its place.
    jobSlot_ = new QWidget;
    jobSlot_->setObjectName(QStringLiteral("jobSlot"));
    auto* job = column(jobSlot_);
    job_ = field("jobTitle");
    jobLabel_ = fieldLabel(job_);
    job->addWidget(jobLabel_);
    job->addWidget(job_);
    layout->addWidget(jobSlot_);

    start_ = field("firstWorkingDay", 10);
    start_->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    // The start date defaults to payroll's today in ISO form, so a minimum can be requested as
    // soon as the birth date parses.
    start_->setText(payroll::payrollToday().toString(Qt::ISODate));
    keepLeftToRight(start_);
    startLabel_ = fieldLabel(start_);
    layout->addWidget(startLabel_);
    layout->addWidget(start_);

    auto* kinds = new QHBoxLayout;
    fixedHours_ = new QRadioButton;
    fixedHours_->setObjectName(QStringLiteral("fixedHours"));
    // Fixed hours is the default, and the button group makes the two choices exclusive.
    fixedHours_->setChecked(true);
    onCall_ = new QRadioButton;
    onCall_->setObjectName(QStringLiteral("onCall"));
    auto* group = new QButtonGroup(page);
    group->addButton(fixedHours_);
    group->addButton(onCall_);
    kinds->addWidget(fixedHours_);
    kinds->addWidget(onCall_);
    kinds->addStretch(1);
    layout->addLayout(kinds);
    hours_ = field("hoursPerWeek", 8);
    keepLeftToRight(hours_);
    hoursLabel_ = fieldLabel(hours_);
    layout->addWidget(hoursLabel_);
    layout->addWidget(hours_);

    // The minimum card is shown only once a minimum is known, and render fills its title.
    minimumCard_ = card("card-success");
    minimumCard_->setObjectName(QStringLiteral("minimumCard"));
    auto* minimum = new QVBoxLayout(minimumCard_);
    minimum->setContentsMargins(16, 12, 16, 12);
    minimumTitle_ = paragraph("strong");
    minimumTitle_->setObjectName(QStringLiteral("minimumWage"));
    minimumText_ = paragraph("muted");
    minimumText_->setWordWrap(true);
    minimum->addWidget(minimumTitle_);
    minimum->addWidget(minimumText_);
    layout->addWidget(minimumCard_);

    paysMore_ = new QCheckBox;
    paysMore_->setObjectName(QStringLiteral("paysMore"));
    layout->addWidget(paysMore_);
    wage_ = field("hourlyWage", 10);
    keepLeftToRight(wage_);
    wageLabel_ = fieldLabel(wage_);
    layout->addWidget(wageLabel_);
    layout->addWidget(wage_);

    // Every field and toggle re-renders, so Next's enabled state follows the input. The start date
    // also asks for the minimum again.
    for (QLineEdit* edit : {job_, hours_, wage_}) connect(edit, &QLineEdit::textChanged, this, [this] { render(); });
    connect(start_, &QLineEdit::textChanged, this, [this] {
        loadMinimum();
        render();
    });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{fixedHours_, onCall_, paysMore_})
        connect(b, &QAbstractButton::toggled, this, [this] { render(); });
}

void SimpleAddEmployeePage::firstShown() { loadScanStatus(); }

Job SimpleAddEmployeePage::loadScanStatus() {
    // Without an answer the page works without the scan.
    try {
        const bool enabled = co_await payroll::identityScanEnabled(business_);
        // Any failure counts as a disabled scan. scanKnown_ then tells pickPhoto not to ask again.
        scanEnabled_ = enabled;
    } catch (const std::exception&) {
        scanEnabled_ = false;
    }
    scanKnown_ = true;
    render();
}

void SimpleAddEmployeePage::loadMinimum() {
    const std::optional<QDate> birth = payroll::dateOf(birth_->text());
    const std::optional<QDate> start = payroll::dateOf(start_->text());
    // Nothing is requested until both dates parse, and the earlier minimum_ stays in place
    // meanwhile.
    if (!birth || !start) return;
    fetchMinimum(*birth, *start);
}

Job SimpleAddEmployeePage::fetchMinimum(QDate birth, QDate start) {
    // Each request takes a new number. For example, if requests 3 and 4 are both running when 3
    // answers, minimumAsked_ is 4 and answer 3 is dropped. A nullopt answer clears the minimum.
    const quint64 mine = ++minimumAsked_;
    // A failure keeps the minimum known before; only the newest question's answer counts.
    try {
        const std::optional<qint64> cents = co_await payroll::minimumWage(business_, birth, start);
        if (mine != minimumAsked_) co_return;
        minimum_ = cents;
    } catch (const std::exception&) {
        co_return;
    }
    render();
}

Job SimpleAddEmployeePage::pickPhoto(bool front) {
    const std::optional<PickedFile> picked = co_await platform().files().pickImage();
    // A cancelled pick changes nothing.
    if (!picked) co_return;
    stepError_.reset();
    if (front) {
        // The old bytes are zeroed before the new photo replaces them. Only the front photo goes
        // on to the scan.
        wipeBytes(front_);
        front_ = picked->bytes;
    } else {
        wipeBytes(back_);
        back_ = picked->bytes;
    }
    render();
    if (!front) co_return;
    // A photo picked before the scan's status answered waits for it.
    if (!scanKnown_) {
        try {
            const bool enabled = co_await payroll::identityScanEnabled(business_);
            scanEnabled_ = enabled;
        } catch (const std::exception&) {
            scanEnabled_ = false;
        }
        scanKnown_ = true;
    }
    // With the scan off, the photo is kept and the fields stay as typed.
    if (!scanEnabled_) co_return;
    scanning_ = true;
    render();
    try {
        // Name, birth date and expiry are taken only from string values, and a birth date that
        // does not parse empties the field. An explicit false for
        // acceptableForEmployerVerification sets a step error but keeps the filled-in data.
        const QJsonObject read = co_await payroll::identityScan(business_, front_);
        const QJsonValue name = read.value(QStringLiteral("fullName"));
        if (name.isString()) name_->setText(name.toString());
        const QJsonValue birth = read.value(QStringLiteral("birthDate"));
        if (birth.isString()) birth_->setText(payroll::dateOf(birth.toString()) ? birth.toString() : QString());
        const QJsonValue expiry = read.value(QStringLiteral("expiryDate"));
        if (expiry.isString()) expiry_ = payroll::dateOf(expiry.toString());
        if (read.value(QStringLiteral("acceptableForEmployerVerification")) == QJsonValue(false))
            stepError_ = l10n::Text{
                QStringLiteral("Dit lijkt geen paspoort, identiteitskaart of verblijfsdocument. Een rijbewijs is niet genoeg voor werk."),
                QStringLiteral("This does not look like a passport, ID card or residence document. A driving licence is not enough for work."),
                QStringLiteral("لا يبدو هذا جواز سفر أو بطاقة هوية أو وثيقة إقامة. رخصة القيادة لا تكفي للعمل.")};
        // Asks again for the minimum with the dates now in the fields. fetchMinimum's counter
        // keeps only the latest answer.
        loadMinimum();
    } catch (const ApiError& error) {
        // A failure from the service or from the exception shows the same text in all three
        // languages.
        const QString text = error.text();
        stepError_ = l10n::Text{text, text, text};
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        stepError_ = l10n::Text{text, text, text};
    }
    scanning_ = false;
    render();
}

bool SimpleAddEmployeePage::canNext() const {
    if (busy() || scanning_) return false;
    // Step 0 needs a front photo, a trimmed name of at least two characters and a birth date that
    // parses.
    if (step_ == 0) return !front_.isEmpty() && name_->text().trimmed().size() >= 2 && payroll::dateOf(birth_->text());
    // Step 1 needs a BSN that passes validBsn and a chosen address.
    if (step_ == 1) return payroll::validBsn(bsn_->text()) && homeAddress_.has_value();
    // The last step needs positive hours unless on call, a positive wage when paying more, and a
    // start date that parses. Nothing passes while busy or scanning.
    if (!onCall_->isChecked() && payroll::decimalOf(hours_->text()) <= 0) return false;
    if (paysMore_->isChecked() && payroll::decimalOf(wage_->text()) <= 0) return false;
    return payroll::dateOf(start_->text()).has_value();
}

void SimpleAddEmployeePage::goTo(int step) {
    step_ = step;
    // Moving between steps clears the previous step's error.
    stepError_.reset();
    render();
}

// Continues from the first step not done yet, so that pressing again after a failure creates no
// second employee.
Job SimpleAddEmployeePage::save() {
    // The previous error is cleared first, so only this attempt's failure is shown.
    stepError_.reset();
    render();
    try {
        // A non-empty createdId_ means the employee already exists, so a retry goes straight on to
        // the tax data and photos.
        if (createdId_.isEmpty()) {
            const bool onCall = onCall_->isChecked();
            // jobTitle falls back to the localized "Employee". On call becomes ZERO_HOURS with 0
            // weekly minutes, and otherwise PART_TIME with minutes from the decimal hours.
            QJsonObject body{{QStringLiteral("fullName"), name_->text().trimmed()},
                             {QStringLiteral("homeAddress"), homeAddress_.value_or(QString())},
                             {QStringLiteral("jobTitle"), job_->text().trimmed().isEmpty()
                                                              ? l10n::tr("Medewerker", "Employee", "موظف")
                                                              : job_->text().trimmed()},
                             {QStringLiteral("employmentType"), onCall ? QStringLiteral("ZERO_HOURS") : QStringLiteral("PART_TIME")},
                             {QStringLiteral("termType"), QStringLiteral("INDEFINITE")},
                             {QStringLiteral("startOn"), start_->text().trimmed()},
                             {QStringLiteral("birthDate"), birth_->text().trimmed()},
                             {QStringLiteral("weeklyMinutes"), onCall ? 0 : payroll::weeklyMinutes(payroll::decimalOf(hours_->text()))}};
            // A higher wage is sent as typed, with a decimal comma turned into a point, so "14,50"
            // becomes "14.50". Otherwise a known minimum goes through wageText, and with no
            // minimum the service is asked to use the statutory minimum itself.
            if (paysMore_->isChecked()) body.insert(QStringLiteral("hourlyWage"), wage_->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
            else if (minimum_) body.insert(QStringLiteral("hourlyWage"), payroll::wageText(*minimum_));
            else body.insert(QStringLiteral("wageMode"), QStringLiteral("STATUTORY_MINIMUM"));
            const QJsonObject created = co_await payroll::createEmployee(business_, body);
            createdId_ = js::str(created, QStringLiteral("id"));
            // A reply without an id is treated as a failure, so the later calls never run with an
            // empty id.
            if (createdId_.isEmpty()) throw std::runtime_error("no id in the new employee's record");
        }
        if (!taxSaved_) {
            // The BSN is reduced to its digits, and the tax credit is applied from the first
            // working day.
            const QJsonObject tax{{QStringLiteral("bsn"), payroll::bsnDigits(bsn_->text())},
                                  {QStringLiteral("applyTaxCredit"), true},
                                  {QStringLiteral("taxCreditFormOn"), start_->text().trimmed()}};
            co_await payroll::saveTaxData(business_, createdId_, tax);
            taxSaved_ = true;
        }
        // The front photo is always uploaded, since step 0 required it. The back is uploaded only
        // when one was picked.
        if (!frontKept_) {
            co_await payroll::uploadIdentityCopy(business_, createdId_, QStringLiteral("FRONT"), front_);
            frontKept_ = true;
        }
        if (!backKept_ && !back_.isEmpty()) {
            co_await payroll::uploadIdentityCopy(business_, createdId_, QStringLiteral("BACK"), back_);
            backKept_ = true;
        }
    } catch (const std::exception& error) {
        // A known refusal gets its own message. Otherwise the ApiError's text or the exception's
        // what() is shown in every language, and the page stays open for another try.
        const std::optional<l10n::Text> own = saveFailure(error);
        if (own) {
            stepError_ = *own;
        } else {
            const auto* api = dynamic_cast<const ApiError*>(&error);
            const QString text = api ? api->text() : QString::fromUtf8(error.what());
            stepError_ = l10n::Text{text, text, text};
        }
        render();
        co_return;
    }
    // Only when every call has succeeded are the sensitive values wiped and the page finished with
    // true.
    wipe();
    finish(true);
}

// Redraws everything from the current state, so each edit, toggle and language change comes
// through here. Segments up to and including the current step get the brand colour.
void SimpleAddEmployeePage::render() {
    setTitle(l10n::tr("Medewerker toevoegen", "Add employee", "إضافة موظف"));
    for (int i = 0; i < 3; ++i) {
        const QColor colour = i <= step_ ? theme::brand : theme::primaryContainer;
        segments_[i]->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: 2px;").arg(colour.name()));
    }
    const l10n::Text headings[] = {
        {QStringLiteral("Identiteitsbewijs"), QStringLiteral("Identity document"), QStringLiteral("وثيقة الهوية")},
        {QStringLiteral("BSN en adres"), QStringLiteral("BSN and address"), QStringLiteral("رقم BSN والعنوان")},
        {QStringLiteral("Het werk"), QStringLiteral("The work"), QStringLiteral("العمل")}};
    // step_ stays within 0 to 2, because Next advances only below 2 and Back steps back only above
    // 0.
    heading_->setText(headings[step_]());
    steps_->setCurrentIndex(step_);

    identityIntro_->setText(l10n::tr("Maak een duidelijke foto van het paspoort, de identiteitskaart of het verblijfsdocument.",
                                     "Take a clear photo of the passport, ID card or residence document.",
                                     "التقط صورة واضحة لجواز السفر أو بطاقة الهوية أو وثيقة الإقامة."));
    const QPair<QPushButton*, const QByteArray*> tiles[] = {{frontTile_, &front_}, {backTile_, &back_}};
    // A tile shows the picked image when its bytes decode. Otherwise the icon is cleared and the
    // text label takes its place.
    for (const auto& [tile, bytes] : tiles) {
        QPixmap picture;
        if (!bytes->isEmpty()) picture.loadFromData(*bytes);
        tile->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
    }
    frontTile_->setText(front_.isEmpty() ? l10n::tr("Voorkant", "Front", "الوجه الأمامي") : QString());
    frontTile_->setAccessibleName(l10n::tr("Voorkant", "Front", "الوجه الأمامي"));
    backTile_->setText(back_.isEmpty() ? l10n::tr("Achterkant (optioneel)", "Back (optional)", "الوجه الخلفي (اختياري)") : QString());
    backTile_->setAccessibleName(l10n::tr("Achterkant (optioneel)", "Back (optional)", "الوجه الخلفي (اختياري)"));
    scanBar_->setVisible(scanning_);
    scanNote_->setVisible(scanEnabled_);
    scanNote_->setText(l10n::tr(
        "De AI leest alleen naam, geboortedatum en vervaldatum. De AI-dienst bewaart de foto niet; de kopie blijft in je "
        "loonadministratie, zoals de wet vraagt.",
        "The AI reads only name, birth date and expiry date. The photo is not kept by the AI service; the copy stays in your "
        "payroll records, as the law requires.",
        "يقرأ الذكاء الاصطناعي الاسم وتاريخ الميلاد وتاريخ الانتهاء فقط. لا تحتفظ خدمة الذكاء الاصطناعي بالصورة؛ تبقى النسخة في "
        "سجلات الرواتب لديك كما يقتضي القانون."));
    nameLabel_->setText(l10n::tr("Volledige naam", "Full name", "الاسم الكامل"));
    birthLabel_->setText(l10n::tr("Geboortedatum (JJJJ-MM-DD)", "Birth date (YYYY-MM-DD)", "تاريخ الميلاد (YYYY-MM-DD)"));
    expiryLine_->setVisible(expiry_.has_value());
    if (expiry_) {
        expiryLine_->setText(l10n::tr("Geldig tot", "Valid until", "صالح حتى") + QLatin1Char(' ') + l10n::ltr(expiry_->toString(Qt::ISODate)));
        // An expiry date before payroll's today gets the danger role.
        theme::setRole(expiryLine_, *expiry_ < payroll::payrollToday() ? "danger" : "muted");
    }

    bsnLabel_->setText(l10n::tr("BSN (burgerservicenummer)", "BSN (citizen service number)", "رقم BSN (رقم الخدمة المدنية)"));
    bsnHint_->setText(l10n::tr("Op de achterkant van de identiteitskaart of in het paspoort.", "On the back of the ID card or in the passport.",
                               "على ظهر بطاقة الهوية أو في جواز السفر."));
    // The BSN error appears only once nine digits are typed and they fail validation, so partial
    // input shows no error.
    const bool badBsn = payroll::bsnDigits(bsn_->text()).size() == 9 && !payroll::validBsn(bsn_->text());
    bsnError_->setVisible(badBsn);
    bsnError_->setText(l10n::tr("Dit BSN is niet geldig", "This BSN is not valid", "رقم BSN هذا غير صالح"));

    jobLabel_->setText(l10n::tr("Functie", "Job", "الوظيفة"));
    job_->setPlaceholderText(l10n::tr("Medewerker", "Employee", "موظف"));
    startLabel_->setText(l10n::tr("Eerste werkdag (JJJJ-MM-DD)", "First working day (YYYY-MM-DD)", "أول يوم عمل (YYYY-MM-DD)"));
    fixedHours_->setText(l10n::tr("Vaste uren", "Fixed hours", "ساعات ثابتة"));
    onCall_->setText(l10n::tr("Oproep", "On call", "عند الطلب"));
    hoursLabel_->setText(l10n::tr("Uren per week", "Hours per week", "ساعات في الأسبوع"));
    hoursLabel_->setVisible(!onCall_->isChecked());
    hours_->setVisible(!onCall_->isChecked());
    minimumCard_->setVisible(minimum_.has_value());
    if (minimum_)
        minimumTitle_->setText(QStringLiteral("✓ ") + l10n::tr("Uurloon", "Hourly wage", "الأجر بالساعة") + QStringLiteral(": ") +
                               euroCents(QJsonValue(static_cast<double>(*minimum_))));
    minimumText_->setText(l10n::tr("Het minimum voor deze functie en leeftijd; de app gebruikt het automatisch.",
                                   "The minimum for this job and age; the app uses it automatically.",
                                   "الحد الأدنى لهذه الوظيفة وهذا العمر؛ يستخدمه التطبيق تلقائيًا."));
    paysMore_->setText(l10n::tr("Ik betaal meer dan het minimum", "I pay more than the minimum", "أدفع أكثر من الحد الأدنى"));
    wageLabel_->setText(l10n::tr("Uurloon (€)", "Hourly wage (€)", "الأجر بالساعة (€)"));
    wageLabel_->setVisible(paysMore_->isChecked());
    wage_->setVisible(paysMore_->isChecked());

    stepErrorLine_->setVisible(stepError_.has_value());
    stepErrorLine_->setText(stepError_ ? (*stepError_)() : QString());
    next_->setText(step_ < 2 ? l10n::tr("Volgende", "Next", "التالي") : l10n::tr("Medewerker opslaan", "Save employee", "حفظ الموظف"));
    // Next's enabled state is recomputed from canNext on every render.
    next_->setEnabled(canNext());
    stepBack_->setText(l10n::words::back()());
    // Back is hidden on the first step.
    stepBack_->setVisible(step_ > 0);
    stepBack_->setEnabled(!busy());
}

}  // namespace quorvel
