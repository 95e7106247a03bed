/*
 * Lets a user set an agency worker's hirer: a name, the hirer's agreement from a fixed option
 * list, a branch and a job loaded from the server for that agreement, and years of experience.
 * HirerPicker keeps the choices as strings next to the loaded jobs and branches, rebuilds its
 * combo boxes from them and emits the whole record after each user change. loadJobs is the only
 * place that fills jobs_, variants_ and loadedFor_. HirerPage first fetches the agreement options
 * and the worker's current hirer, then builds one picker and saves the newest record it reported.
 */
#include "payroll/hirer_picker.h"

#include "core/json.h"
#include "core/l10n.h"
#include "payroll/agreement_calls.h"
#include "payroll/agreement_card.h"
#include "ui/form.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

namespace {

// Joins agreement and branch with a newline so loadedFor_ can be checked with one string
// comparison; as long as neither part contains a newline, agreement "ab" with branch "c" and
// agreement "a" with branch "bc" give different keys.
QString key(const QString& cao, const QString& variant) { return cao + QLatin1Char('\n') + variant; }

// Outside Dutch the label is the job's field named after the language code, if that is non-empty,
// otherwise its "name"; the combo data is always "name", so the stored choice does not depend on
// the language.
QString jobName(const QJsonObject& job) {
    const QString code = l10n::code();
    if (code != QLatin1String("nl")) {
        const QString translated = js::str(job, code);
        if (!translated.isEmpty()) return translated;
    }
    return js::str(job, QStringLiteral("name"));
}

// The hirers' agreements and the worker's hirer, for the hirer page.
QCoro::Task<std::pair<QJsonArray, QJsonObject>> hirerPageData(Business business, QString employee) {
    // The two reads run one after the other; if either throws, the exception leaves this task and
    // no pair is returned.
    const QJsonObject agreement = co_await payroll::agreement(business);
    const QJsonObject hirer = co_await payroll::hirer(business, employee);
    co_return std::make_pair(agreement.value(QStringLiteral("hirerOptions")).toArray(), hirer);
}

}  // namespace

HirerPicker::HirerPicker(Business business, QJsonArray options, QJsonObject initial, QWidget* parent)
    : QWidget(parent), business_(std::move(business)), options_(std::move(options)) {
    setObjectName(QStringLiteral("hirerPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    intro_ = paragraph("muted");
    intro_->setWordWrap(true);
    layout->addWidget(intro_);
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("hirerName"));
    nameLabel_ = fieldLabel(name_);
    layout->addWidget(nameLabel_);
    layout->addWidget(name_);
    cao_box_ = new QComboBox;
    cao_box_->setObjectName(QStringLiteral("hirerCao"));
    caoLabel_ = fieldLabel(cao_box_);
    layout->addWidget(caoLabel_);
    layout->addWidget(cao_box_);
    variant_box_ = new QComboBox;
    variant_box_->setObjectName(QStringLiteral("hirerVariant"));
    variantLabel_ = fieldLabel(variant_box_);
    layout->addWidget(variantLabel_);
    layout->addWidget(variant_box_);
    job_box_ = new QComboBox;
    job_box_->setObjectName(QStringLiteral("caoJob"));
    jobLabel_ = fieldLabel(job_box_);
    layout->addWidget(jobLabel_);
    layout->addWidget(job_box_);
    failedLine_ = paragraph("error");
    failedLine_->setObjectName(QStringLiteral("jobsFailed"));
    failedLine_->setWordWrap(true);
    retry_ = linkButton("retryJobs");
    connect(retry_, &QPushButton::clicked, this, [this] { loadJobs(); });
    layout->addWidget(failedLine_);
    layout->addWidget(retry_, 0, Qt::AlignLeft);
    prior_ = new QLineEdit;
    prior_->setObjectName(QStringLiteral("priorYears"));
    // Only whole numbers from 0 to 60 can be typed; record() still turns an empty field into 0.
    prior_->setValidator(new QIntValidator(0, 60, prior_));
    keepLeftToRight(prior_);
    priorLabel_ = fieldLabel(prior_);
    layout->addWidget(priorLabel_);
    layout->addWidget(prior_);

    // The initial strings are taken as they are: the job is kept although no job list is loaded
    // yet, and loadJobs clears it later if the agreement does not list it.
    name_->setText(js::str(initial, QStringLiteral("hirer_name")));
    cao_ = js::str(initial, QStringLiteral("hirer_cao"));
    variant_ = js::str(initial, QStringLiteral("hirer_cao_variant"));
    job_ = js::str(initial, QStringLiteral("cao_job"));
    const QJsonValue prior = initial.value(QStringLiteral("prior_experience_years"));
    // Only a JSON number is shown; a missing or null value leaves the field empty.
    if (prior.isDouble()) prior_->setText(QString::number(prior.toInt()));

    // textEdited and activated fire for user actions only, so filling the fields and boxes in code
    // reports nothing.
    connect(name_, &QLineEdit::textEdited, this, [this] { report(); });
    connect(prior_, &QLineEdit::textEdited, this, [this] { report(); });
    connect(cao_box_, &QComboBox::activated, this, [this](int index) { chooseAgreement(index); });
    connect(variant_box_, &QComboBox::activated, this, [this](int index) { chooseBranch(index); });
    connect(job_box_, &QComboBox::activated, this, [this](int index) {
        job_ = job_box_->itemData(index).toString();
        render();
        report();
    });
    // At this point only the agreement box has entries, and the record stays incomplete because
    // loadedFor_ is still empty.
    rebuildChoices();
    // The jobs of an initial agreement are asked for when the picker is first shown, not during
    // construction.
    onFirstShow(this, [this] {
        if (!cao_.isEmpty()) loadJobs();
    });
    render();
}

QJsonObject HirerPicker::record() const {
    const QString name = name_->text().trimmed();
    bool whole = false;
    // whole is false for an empty or non-numeric field, and prior then goes out as 0.
    const int prior = prior_->text().trimmed().toInt(&whole);
    const bool jobsKnown = !cao_.isEmpty() && loadedFor_ == key(cao_, variant_);
    // Example: name "Jo", an agreement whose loaded job list is empty and no job chosen gives
    // complete true; if the list has a job, job_ must be set as well. The name is trimmed first,
    // so spaces alone do not count.
    const bool complete = name.size() >= 2 && jobsKnown && (jobs_.isEmpty() || !job_.isEmpty());
    // Empty choices go out as JSON null rather than as empty strings.
    auto orNull = [](const QString& text) { return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text); };
    return {{QStringLiteral("hirerName"), name},
            {QStringLiteral("hirerCao"), orNull(cao_)},
            {QStringLiteral("hirerVariant"), orNull(variant_)},
            {QStringLiteral("caoJob"), orNull(job_)},
            {QStringLiteral("prior"), whole && prior >= 0 ? prior : 0},
            {QStringLiteral("complete"), complete}};
}

void HirerPicker::report() { emit recordChanged(record()); }

// Picking the entry already selected does nothing; otherwise everything that belonged to the old
// agreement is dropped before the new jobs are asked for.
void HirerPicker::chooseAgreement(int index) {
    const QString chosen = cao_box_->itemData(index).toString();
    if (chosen == cao_) return;
    cao_ = chosen;
    variant_.clear();
    job_.clear();
    jobs_ = {};
    variants_ = {};
    experience_ = false;
    loadedFor_.clear();
    rebuildChoices();
    render();
    report();  // incomplete until the new agreement's jobs are in
    // The blank first entry carries empty data, so choosing it clears the agreement without a
    // load.
    if (!cao_.isEmpty()) loadJobs();
}

// Unlike chooseAgreement, the job is kept here; loadJobs clears it if the new branch does not list
// it.
void HirerPicker::chooseBranch(int index) {
    const QString chosen = variant_box_->itemData(index).toString();
    if (chosen == variant_) return;
    variant_ = chosen;
    loadedFor_.clear();
    render();
    report();
    loadJobs();
}

Job HirerPicker::loadJobs() {
    // Each call takes a new generation number; when loads overlap, only the one started last
    // applies its answer or its failure.
    const int generation = ++generation_;
    // A retry hides the failure line while the request is out.
    failed_ = false;
    render();
    QJsonObject reply;
    try {
        reply = co_await payroll::agreementJobs(business_, cao_, variant_);
    } catch (const std::exception&) {
        if (generation != generation_) co_return;
        // A failure leaves loadedFor_ as it was, so after a new choice the record stays
        // incomplete, and the retry link asks again for the same agreement and branch.
        failed_ = true;
        render();
        co_return;
    }
    if (generation != generation_) co_return;  // an older choice's answer
    jobs_ = reply.value(QStringLiteral("jobs")).toArray();
    variants_ = reply.value(QStringLiteral("variants")).toObject();
    // The reply's branch replaces the requested one and the key below is built from it, so
    // record() finds loadedFor_ equal to key(cao_, variant_) even when the reply names a different
    // branch from the one asked for.
    variant_ = js::str(reply, QStringLiteral("variant"));
    experience_ = reply.value(QStringLiteral("priorExperience")).toBool();
    bool known = false;
    // The chosen job survives only if the new list has a job with exactly that name.
    for (const QJsonValue& job : jobs_) known = known || js::str(job.toObject(), QStringLiteral("name")) == job_;
    if (!known) job_.clear();
    loadedFor_ = key(cao_, variant_);
    rebuildChoices();
    render();
    report();
}

void HirerPicker::rebuildChoices() {
    // The blockers keep the boxes from emitting anything while they are cleared and refilled.
    const QSignalBlocker a(cao_box_), b(variant_box_), c(job_box_);
    cao_box_->clear();
    cao_box_->addItem(QString(), QString());
    for (const QJsonValue& value : options_) {
        const QJsonObject o = value.toObject();
        cao_box_->addItem(payroll::shortText(o.value(QStringLiteral("short"))), js::str(o, QStringLiteral("id")));
    }
    // findData gives -1 for an id that is not in the list, and max turns that into the blank first
    // entry.
    cao_box_->setCurrentIndex(std::max(0, cao_box_->findData(cao_)));
    variant_box_->clear();
    for (auto it = variants_.begin(); it != variants_.end(); ++it) variant_box_->addItem(payroll::shortText(it.value()), it.key());
    // The branch box has no blank entry; when variant_ is not among the branches, index -1 leaves
    // it with no selection.
    variant_box_->setCurrentIndex(variant_box_->findData(variant_));
    job_box_->clear();
    job_box_->addItem(QString(), QString());
    for (const QJsonValue& value : jobs_) {
        const QJsonObject job = value.toObject();
        job_box_->addItem(jobName(job), js::str(job, QStringLiteral("name")));
    }
    job_box_->setCurrentIndex(std::max(0, job_box_->findData(job_)));
}

void HirerPicker::render() {
    // Every text is set again on each render, so a change of language shows after the next render.
    intro_->setText(l10n::tr("Uitzendkracht: het loon volgt de cao van de inlener.", "Agency worker: pay follows the hirer's agreement.",
                             "عامل مؤقت: يتبع الأجر اتفاقية الجهة المستعينة."));
    nameLabel_->setText(l10n::tr("Inlener (waar werkt deze persoon?)", "Hirer (where does this person work?)",
                                 "الجهة المستعينة (أين يعمل هذا الشخص؟)"));
    caoLabel_->setText(l10n::tr("Cao van de inlener", "Hirer's collective agreement", "الاتفاقية الجماعية للجهة المستعينة"));
    variantLabel_->setText(l10n::tr("Branche", "Branch", "الفرع"));
    jobLabel_->setText(l10n::tr("Functie bij de inlener", "Job at the hirer", "الوظيفة لدى الجهة المستعينة"));
    priorLabel_->setText(l10n::tr("Jaren ervaring in dit werk", "Years of experience in this work", "سنوات الخبرة في هذا العمل"));
    failedLine_->setText(l10n::tr("De functies konden niet worden geladen.", "The jobs could not be loaded.", "تعذر تحميل الوظائف."));
    retry_->setText(l10n::words::retry()());
    // The branch and job boxes appear only once a load has returned branches or jobs; the years
    // field appears only when the agreement counts prior experience and a job is chosen.
    const bool branches = !variants_.isEmpty();
    variantLabel_->setVisible(branches);
    variant_box_->setVisible(branches);
    const bool jobs = !jobs_.isEmpty();
    jobLabel_->setVisible(jobs);
    job_box_->setVisible(jobs);
    failedLine_->setVisible(failed_);
    retry_->setVisible(failed_);
    const bool years = experience_ && !job_.isEmpty();
    priorLabel_->setVisible(years);
    prior_->setVisible(years);
}

HirerPage::HirerPage(Business business, QJsonObject employee, QWidget* parent)
    : Page(parent), business_(std::move(business)), employee_(std::move(employee)) {
    setObjectName(QStringLiteral("hirerPage"));
    setMaxContentWidth(640);
    body()->setSpacing(10);
    body()->addWidget(loader_.waitingBar());
    body()->addWidget(loader_.failedLine());
    who_ = paragraph("strong");
    body()->addWidget(who_);
    body()->addWidget(errorLine());
    save_ = primaryButton("saveHirer");
    connect(save_, &QPushButton::clicked, this, [this] { act(&HirerPage::save); });
    body()->addWidget(save_);
    body()->addStretch(1);
    render();
}

void HirerPage::firstShown() {
    // The agreement options and the worker's current hirer arrive together, and the picker is
    // built from them.
    loader_.run(hirerPageData(business_, js::str(employee_, QStringLiteral("id"))), [this](std::pair<QJsonArray, QJsonObject> data) {
        // A later answer from the loader leaves the existing picker and its edits as they are.
        if (picker_) return;
        picker_ = new HirerPicker(business_, data.first, data.second);
        // latest_ starts from the new picker's record, so the save button's state is right before
        // the first edit.
        latest_ = picker_->record();
        connect(picker_, &HirerPicker::recordChanged, this, [this](const QJsonObject& record) {
            latest_ = record;
            render();
        });
        // Inserted just above the error line: below the worker's name and above the save button.
        body()->insertWidget(body()->indexOf(errorLine()), picker_);
        render();
    });
}

Job HirerPage::save() {
    // The record is copied before the await, so edits made while saving do not change what is
    // passed to finish.
    const QJsonObject record = latest_;
    co_await payroll::saveHirer(business_, js::str(employee_, QStringLiteral("id")), record);
    finish(record);
}

void HirerPage::render() {
    setTitle(l10n::tr("Inlener", "Hirer", "الجهة المستعينة"));
    who_->setText(js::str(employee_, QStringLiteral("full_name")));
    who_->setVisible(loader_.loaded());
    if (picker_) picker_->render();
    save_->setText(l10n::words::save()());
    save_->setVisible(loader_.loaded());
    // Save is enabled only when the last reported record is complete and no action is running.
    save_->setEnabled(!busy() && latest_.value(QStringLiteral("complete")).toBool());
}

}  // namespace quorvel
