/*
 * Builds a card for one open question record, with a title, an explanation, a hint part and
 * controls chosen by the record's kind, and sends the chosen option back to the service. Most
 * captions and enabled states are not set once but registered: text closures go into texts_ and
 * enable rules into controls_. render() replays both, so each change of state (busy, a partner
 * picked, a hint arrived) is followed by render(). Inputs are created by name through input(),
 * which lets the constructor prefill them from a document reading before a builder places them.
 * The constructor keeps a fixed order: prefill, hint part, kind controls, show the placed inputs,
 * then the first render.
 */
#include "questions/question_card.h"

#include "core/api.h"
#include "core/counts.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/l10n.h"
#include "documents/sections.h"
#include "questions/calls.h"
#include "questions/question_rules.h"
#include "ui/dialogs.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/load.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

const QString kKind = QStringLiteral("kind");
// Key of the question's facts object, the per-kind data that the builders and the text closures
// read.
const QString kFacts = QStringLiteral("facts");

// Shorthand for js::text with a Latin-1 key, used for each text field read from the question, its
// facts, the hint and list entries.
QString str(const QJsonObject& o, const char* key) { return js::text(o, QString::fromLatin1(key)); }

// Only text entries count, so ["A", 3, "B"] gives "A, B", and an array with no text entries gives
// an empty string.
QString joined(const QJsonArray& list) {
    QStringList parts;
    for (const QJsonValue& v : list)
        if (v.isString()) parts << v.toString();
    return parts.join(QStringLiteral(", "));
}

// What an input is filled with from the facts: a text or a number as written; nothing for any other value.
QString plain(const QJsonObject& o, const char* key) {
    const QJsonValue value = o.value(QLatin1String(key));
    if (value.isString()) return value.toString();
    if (value.isDouble()) return jsonText(value);
    return {};
}

// Shared by buildShares and partnerChoice, so share labels and the partner combo show the same
// name for a partner.
QString partnersName(const QJsonObject& partner) { return js::text(partner, QStringLiteral("name")); }

// On the reading side, also for a text that starts with a Latin name or a date in an Arabic screen.
Qt::Alignment readingSide() { return (l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute; }

}  // namespace

QuestionCard::QuestionCard(Business business, QJsonObject question, QWidget* parent)
    : Screen(parent), business_(std::move(business)), question_(std::move(question)) {
    setObjectName(QStringLiteral("questionCard"));
    facts_ = js::object(question_, kFacts);
    hint_ = js::object(question_, QStringLiteral("hint"));
    // The cost type starts as the facts' expenseCode, or a fixed default code when that is empty.
    // costTypeChoice preselects it, and NO_INVOICE and bookFields send it.
    costType_ = str(facts_, "expenseCode");
    if (costType_.isEmpty()) costType_ = QStringLiteral("6100");

    // The card frame fills the widget with no margins. Everything sits in the frame's column in a
    // fixed order: title, explanation, hint part, kind controls, busy bar and the errorLine()
    // widget.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = card();
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(8);
    title_ = paragraph("strong");
    title_->setObjectName(QStringLiteral("questionTitle"));
    // Plain text, so a name or supplier coming from the service is shown as written and never
    // taken as rich-text markup.
    title_->setTextFormat(Qt::PlainText);
    column->addWidget(title_);
    explanation_ = paragraph("muted");
    explanation_->setObjectName(QStringLiteral("questionExplanation"));
    explanation_->setTextFormat(Qt::PlainText);
    column->addWidget(explanation_);
    // A layout of its own above controlsLayout_, so the hint button and hint box stay between the
    // explanation and the kind's controls, whatever buildKind adds.
    auto* hintPart = new QVBoxLayout;
    column->addLayout(hintPart);
    controlsLayout_ = new QVBoxLayout;
    controlsLayout_->setSpacing(8);
    column->addLayout(controlsLayout_);
    // render() shows it only while busy() is true.
    busyBar_ = progressBar(QStringLiteral("answering"));
    column->addWidget(busyBar_);
    column->addWidget(errorLine());

    // What a read document says fills its inputs; a partner's share in basis points its percent.
    const QJsonObject reading = js::object(facts_, QStringLiteral("reading"));
    // The reading is used only when facts.reading is an object. Each input made here stays hidden
    // and parented to the card until a builder places it.
    if (facts_.contains(QStringLiteral("reading")) && facts_.value(QStringLiteral("reading")).isObject()) {
        input(QStringLiteral("supplier"))->setText(plain(reading, "supplier"));
        input(QStringLiteral("number"))->setText(plain(reading, "invoiceNumber"));
        // Only the part before the first 'T' is kept, so "YYYY-MM-DDThh:mm" prefills as
        // "YYYY-MM-DD", and a plain date stays as it is.
        input(QStringLiteral("date"))->setText(plain(reading, "invoiceDate").section(QLatin1Char('T'), 0, 0));
        // Line inputs are numbered from 0 in reading order (rate0, net0, vat0, rate1, …).
        // bookFields and buildDocumentReview find them by counting up from net0, so the numbering
        // must have no gaps.
        int i = 0;
        for (const QJsonObject& line : js::objects(js::array(reading, QStringLiteral("lines")))) {
            const QString n = QString::number(i++);
            input(QStringLiteral("rate") + n)->setText(plain(line, "rate"));
            input(QStringLiteral("net") + n)->setText(plain(line, "net"));
            input(QStringLiteral("vat") + n)->setText(plain(line, "vat"));
        }
    }
    if (kind() == QLatin1String("PARTNER_SHARES"))
        for (const QJsonObject& partner : js::objects(js::array(facts_, QStringLiteral("partners")))) {
            const QJsonValue bp = partner.value(QStringLiteral("shareBp"));
            // A shareBp of 2500 becomes 2500 / 100 = 25 and shows "25"; 3333 rounds 33.33 to "33".
            // A missing, non-numeric or infinite value shows "0". buildShares places these same
            // inputs later.
            const double basis = bp.isDouble() && std::isfinite(bp.toDouble()) ? bp.toDouble() : 0.0;
            input(QStringLiteral("share:") + str(partner, "id"))->setText(QString::number(std::llround(basis / 100.0)));
        }

    // buildHintPart adds to whatever controlsLayout_ points at. The pointer is aimed at the hint
    // part for that call and then restored, so buildKind's controls land in the real controls
    // layout below it.
    QVBoxLayout* keep = controlsLayout_;
    controlsLayout_ = hintPart;
    buildHintPart();
    controlsLayout_ = keep;
    // Placing a widget in a layout inside the frame gives it a new parent, as Qt does when widgets
    // are added to an installed layout. The check below relies on this to tell placed inputs from
    // unused ones.
    buildKind();
    // An input the kind placed is shown; the others stay hidden children of the card.
    for (QLineEdit* field : std::as_const(inputs_))
        if (field->parentWidget() != this) field->show();
    // The first render fills every caption registered through text() and every enabled state;
    // before it, those labels and buttons have no text.
    render();
}

QuestionCard::~QuestionCard() = default;

// The key identifies the question in every answer and hint request.
QString QuestionCard::key() const { return str(question_, "key"); }
QString QuestionCard::kind() const { return str(question_, "kind"); }

// Linear scan of the question's options. A non-text entry converts to an empty string, so it never
// matches a real option name.
bool QuestionCard::has(const QString& option) const {
    for (const QJsonValue& v : js::array(question_, QStringLiteral("options")))
        if (v.toString() == option) return true;
    return false;
}

// Registers a closure instead of setting text now. Each render() calls it again, so the current
// language and any captured state show. The closure keeps the raw pointer, so the label must live
// as long as the card.
QLabel* QuestionCard::text(QLabel* label, Texts text) {
    texts_ << [label, text] { label->setText(text()); };
    return label;
}

// Same as the label overload, for button captions.
QPushButton* QuestionCard::text(QPushButton* button, Texts text) {
    texts_ << [button, text] { button->setText(text()); };
    return button;
}

// The caption goes through text(), and the enable rule goes into controls_. render() enables the
// button only when busy() is false and the Condition is empty or returns true. The default empty
// Condition means "enabled whenever not busy".
QPushButton* QuestionCard::answerButton(QPushButton* button, Texts label, Condition enabled) {
    text(button, std::move(label));
    controls_ << qMakePair(static_cast<QWidget*>(button), std::move(enabled));
    return button;
}

// Every plain answer goes through here. act receives send with the option and extra fields,
// together with questions::errorText, the same mapper askHint uses to turn a failure into the
// card's own message.
void QuestionCard::choose(const QString& option, QJsonObject extra) { act(&questions::errorText, &QuestionCard::send, option, extra); }

// Returns the same QLineEdit for the same name and creates it hidden, as a child of the card, on
// first use. This lets the constructor prefill "supplier" or "net0" before a builder places it,
// and lets save handlers read fields by name later.
QLineEdit* QuestionCard::input(const QString& name) {
    if (auto* field = inputs_.value(name)) return field;
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("input:") + name);
    field->hide();
    inputs_.insert(name, field);
    return field;
}

// An input that was never created reads as empty. A handler can therefore ask for "bsn" or
// "address" even when that field was not missing and was never built.
QString QuestionCard::trimmedInput(const QString& name) const {
    const QLineEdit* field = inputs_.value(name);
    return field ? field->text().trimmed() : QString();
}

// Collects the BOOK payload from the inputs. Line rows are read from net0 upward until the first
// index with no net input: a reading with two lines yields two line objects, and one with none
// yields an empty lines array. Every value is the trimmed text as the user left it, not parsed
// into a number.
QJsonObject QuestionCard::bookFields() const {
    QJsonArray lines;
    for (int i = 0; inputs_.contains(QStringLiteral("net") + QString::number(i)); ++i) {
        const QString n = QString::number(i);
        lines.append(QJsonObject{{QStringLiteral("rate"), trimmedInput(QStringLiteral("rate") + n)},
                                 {QStringLiteral("net"), trimmedInput(QStringLiteral("net") + n)},
                                 {QStringLiteral("vat"), trimmedInput(QStringLiteral("vat") + n)}});
    }
    return {{QStringLiteral("supplier"), trimmedInput(QStringLiteral("supplier"))},
            {QStringLiteral("invoiceNumber"), trimmedInput(QStringLiteral("number"))},
            {QStringLiteral("invoiceDate"), trimmedInput(QStringLiteral("date"))},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("expenseCode"), costType_}};
}

// ---------------------------------------------------------------------------------------------
// The flows

Job QuestionCard::send(QString option, QJsonObject extra) {
    // key and option are inserted after extra is copied, so they override any fields of the same
    // name in extra.
    QJsonObject body = extra;
    body.insert(QStringLiteral("key"), key());
    body.insert(QStringLiteral("option"), option);
    co_await questions::answer(business_, body);
    // If the answer request throws, the coroutine stops at the await, answered is not emitted, and
    // the exception leaves send for act to handle.
    emit answered();
}

Job QuestionCard::askHint() {
    // The flag drops a second click while a hint request is out. render() also disables the button
    // while it is set.
    if (hintLoading_) co_return;
    hintLoading_ = true;
    clearLines();
    // Rendering before the await shows the Thinking caption and disables the button at once, not
    // only after the reply.
    render();
    try {
        const QJsonObject answer = co_await questions::hint(business_, key());
        // A hint object replaces hint_, so the next render hides the ask button and fills the hint
        // box. A limited reply, or any other shape, leaves hint_ as it was and shows an error
        // instead.
        if (answer.value(QStringLiteral("hint")).isObject()) {
            hint_ = answer.value(QStringLiteral("hint")).toObject();
        } else if (js::flag(answer, QStringLiteral("limited"))) {
            showError(l10n::Text{QStringLiteral("De maandelijkse AI-limiet is bereikt."), QStringLiteral("The monthly AI limit is reached."),
                                 QStringLiteral("تم بلوغ الحد الشهري للذكاء الاصطناعي.")});
        } else {
            showError(l10n::Text{QStringLiteral("Een uitleg is nu niet beschikbaar."),
                                 QStringLiteral("An explanation is not available now."), QStringLiteral("الشرح غير متاح الآن.")});
        }
    } catch (const std::exception& error) {
        // questions::errorText gives the card's own text for failures it knows. Any other
        // std::exception is passed to showError as it is.
        if (const auto own = questions::errorText(error)) showError(*own);
        else showError(error);
    }
    // Reached after a success and after a caught std::exception alike, so the button comes back in
    // both cases.
    hintLoading_ = false;
    render();
}

Job QuestionCard::uploadThen(QString option) {
    // Nothing opens while busy() is true, so a second upload cannot start over a running answer.
    if (busy()) co_return;
    auto* sheet = new BottomSheet(window());
    sheet->setObjectName(QStringLiteral("uploadSheet"));
    auto* content = sheet->content();
    content->setContentsMargins(16, 4, 16, 8);
    content->setSpacing(2);
    // Each entry closes the sheet with its own value, and that value is what the awaited open()
    // below resolves to.
    const auto entry = [sheet, content](const char* name, const QString& label, const QString& value) {
        auto* button = new QPushButton(label);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        theme::setRole(button, "sheet-entry");
        QObject::connect(button, &QPushButton::clicked, sheet, [sheet, value] { sheet->close(value); });
        content->addWidget(button);
    };
    entry("takePhoto", l10n::tr("Maak een foto", "Take a photo", "التقط صورة"), QStringLiteral("photo"));
    entry("chooseFile", l10n::tr("Bestand kiezen", "Choose a file", "اختيار ملف"), QStringLiteral("file"));
    // Any result other than "photo" or "file" leaves picked empty, and the flow ends below without
    // an error.
    const QVariant chosen = co_await sheet->open();
    std::optional<PickedFile> picked;
    try {
        if (chosen.toString() == QLatin1String("photo")) {
            picked = co_await platform().files().pickImage();
            // A picked image gets a fixed .jpg name before it is uploaded.
            if (picked) picked->name = QStringLiteral("document.jpg");
        } else if (chosen.toString() == QLatin1String("file")) {
            // The file picker is limited to PDF and the three image extensions listed.
            const QStringList extensions{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")};
            picked = co_await platform().files().pickFile(extensions);
        }
    } catch (const std::exception& error) {
        showError(error);
        co_return;
    }
    // A picker that yields no file ends the flow quietly.
    if (!picked) co_return;
    // The upload and the answer run as one act job, with the same error mapper as choose.
    act(&questions::errorText, &QuestionCard::uploadAndSend, *picked, option);
}

Job QuestionCard::uploadAndSend(PickedFile file, QString option) {
    // On a refusal, smartUpload throws a runtime_error with the server code or the status. That
    // stops the coroutine before any answer is sent.
    co_await questions::smartUpload(business_, file);
    // This answer carries only key and option, with no extra fields.
    QJsonObject body;
    body.insert(QStringLiteral("key"), key());
    body.insert(QStringLiteral("option"), option);
    co_await questions::answer(business_, body);
    emit answered();
}

Job QuestionCard::pickBirthDate() {
    auto* dialog = new AwaitedDialog(this);
    dialog->setObjectName(QStringLiteral("birthDateDialog"));
    dialog->setWindowTitle(l10n::tr("Geboortedatum", "Birth date", "تاريخ الميلاد"));
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("birthDateCalendar"));
    // The calendar only allows dates inside these fixed bounds.
    calendar->setMinimumDate(QDate(1930, 1, 1));
    calendar->setMaximumDate(QDate(2011, 12, 31));
    const QDate chosen = QDate::fromString(birthDate_, Qt::ISODate);
    // An earlier pick is reopened. With no earlier pick, or one that does not parse as ISO, the
    // calendar starts on a fixed default date.
    calendar->setSelectedDate(chosen.isValid() ? chosen : QDate(1995, 1, 1));
    dialog->content()->addWidget(calendar);
    // Cancel answers a null QVariant, which is not "ok", so birthDate_ stays as it was.
    dialog->addButton(l10n::words::cancel()(), QVariant());
    dialog->addButton(l10n::tr("Kiezen", "Choose", "اختيار"), QStringLiteral("ok"), true);
    const QVariant answer = co_await dialog->ask();
    // Stored as ISO text: the format read back above and sent as birthDate by the SAVE handler.
    if (answer.toString() == QLatin1String("ok")) birthDate_ = calendar->selectedDate().toString(Qt::ISODate);
    // Deleted only after the selected date has been read from its calendar child.
    dialog->deleteLater();
    render();
}

// ---------------------------------------------------------------------------------------------
// What the card shows

void QuestionCard::render() {
    // Every registered text closure runs first, so captions match the current language and state
    // before the visibility checks below, which look at the explanation's text.
    for (const auto& set : texts_) set();
    title_->setAlignment(readingSide());
    explanation_->setAlignment(readingSide());
    // A control with no Condition is enabled whenever the card is not busy. One with a Condition
    // also needs it to hold: a partner answer, for example, stays disabled until partnerId_ is
    // set.
    for (const auto& [control, condition] : controls_) control->setEnabled(!busy() && (!condition || condition()));
    explanation_->setVisible(!explanation_->text().isEmpty());
    busyBar_->setVisible(busy());
    if (askHint_) {
        // The ask button shows only while no hint is held and the question is marked hintable.
        // While a request runs, it stays visible but disabled, with the Thinking caption.
        askHint_->setVisible(hint_.isEmpty() && js::flag(question_, QStringLiteral("hintable")));
        askHint_->setEnabled(!hintLoading_);
        askHint_->setText(hintLoading_ ? l10n::tr("Even denken…", "Thinking…", "جارٍ التفكير…")
                                       : l10n::tr("Wat denkt de app?", "What does the app think?", "ما رأي التطبيق؟"));
    }
    if (hintBox_) {
        hintBox_->setVisible(!hint_.isEmpty());
        const QString confidence = str(hint_, "confidence");
        // Only "high" and "medium" have their own words; any other value, a missing one included,
        // reads as unsure.
        hintConfidence_->setText(confidence == QLatin1String("high") ? l10n::tr("vrij zeker", "fairly sure", "متأكد إلى حد ما")
                                 : confidence == QLatin1String("medium") ? l10n::tr("waarschijnlijk", "likely", "مرجّح")
                                                                         : l10n::tr("onzeker", "unsure", "غير متأكد"));
        // The hint carries its text in three languages. l10n::Text picks the one for the current
        // language, and an empty pick hides the line.
        hintText_->setText(l10n::Text{str(hint_, "nl"), str(hint_, "en"), str(hint_, "ar")}());
        hintText_->setVisible(!hintText_->text().isEmpty());
        const QString option = str(hint_, "option");
        // An option the app can apply gets the Apply button; one it cannot apply gets only the
        // advice line; with no option, neither shows.
        const bool apply = !option.isEmpty() && questions::applicable(option);
        applyHint_->setVisible(apply);
        applyHint_->setEnabled(!busy());
        applyHint_->setText(l10n::tr("Toepassen: ", "Apply: ", "تطبيق: ") + questions::optionLabel(option));
        advice_->setVisible(!option.isEmpty() && !apply);
        advice_->setText(l10n::tr("Advies: ", "Advice: ", "النصيحة: ") + questions::optionLabel(option));
    }
    // The button exists only for EMPLOYEE_DETAILS when the birth date is listed as missing.
    if (birthDateButton_)
        birthDateButton_->setText(birthDate_.isEmpty() ? l10n::tr("Geboortedatum kiezen", "Choose birth date", "اختر تاريخ الميلاد")
                                                       : birthDate_);
}

// Runs while controlsLayout_ points at the hint part, so the button and box land above the kind's
// controls.
void QuestionCard::buildHintPart() {
    askHint_ = secondaryButton("askHint");
    askHint_->setIcon(icons::line(icons::Glyph::spark, theme::brand));
    connect(askHint_, &QPushButton::clicked, this, [this] { askHint(); });
    controlsLayout_->addWidget(askHint_, 0, Qt::AlignLeading);
    hintBox_ = card("card-list");
    hintBox_->setObjectName(QStringLiteral("hintBox"));
    auto* box = new QVBoxLayout(hintBox_);
    box->setContentsMargins(12, 10, 12, 10);
    box->setSpacing(4);
    auto* heading = new QHBoxLayout;
    auto* headingText = text(paragraph("strong"), [] { return l10n::tr("Wat de app denkt", "What the app thinks", "رأي التطبيق"); });
    heading->addWidget(headingText, 1);
    hintConfidence_ = paragraph("muted");
    hintConfidence_->setObjectName(QStringLiteral("hintConfidence"));
    heading->addWidget(hintConfidence_);
    box->addLayout(heading);
    hintText_ = paragraph();
    hintText_->setObjectName(QStringLiteral("hintText"));
    hintText_->setTextFormat(Qt::PlainText);
    box->addWidget(hintText_);
    applyHint_ = primaryButton("applyHint");
    // Sends the hint's option, with its expenseCode only when the hint names one; otherwise the
    // option goes without extra fields.
    connect(applyHint_, &QPushButton::clicked, this, [this] {
        QJsonObject extra;
        if (!str(hint_, "expenseCode").isEmpty()) extra.insert(QStringLiteral("expenseCode"), str(hint_, "expenseCode"));
        choose(str(hint_, "option"), extra);
    });
    box->addWidget(applyHint_, 0, Qt::AlignLeading);
    advice_ = paragraph("muted");
    advice_->setObjectName(QStringLiteral("hintAdvice"));
    box->addWidget(advice_);
    controlsLayout_->addWidget(hintBox_);
}

// Each button is named "option:" plus its code, and the first is the primary one. With
// uploadFirst, the first button asks for a file and uploads it before answering; the second always
// answers at once.
void QuestionCard::twoChoices(const QString& first, Texts firstLabel, const QString& second, Texts secondLabel,
                              bool uploadFirst) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* one = answerButton(primaryButton(("option:" + first.toLatin1()).constData()), std::move(firstLabel));
    auto* two = answerButton(secondaryButton(("option:" + second.toLatin1()).constData()), std::move(secondLabel));
    if (uploadFirst) connect(one, &QPushButton::clicked, this, [this, first] { uploadThen(first); });
    else connect(one, &QPushButton::clicked, this, [this, first] { choose(first); });
    connect(two, &QPushButton::clicked, this, [this, second] { choose(second); });
    row->addWidget(one);
    row->addWidget(two);
    row->addStretch(1);
    controlsLayout_->addLayout(row);
}

void QuestionCard::lines() {
    const QJsonArray all = js::array(facts_, QStringLiteral("lines"));
    const QList<QJsonObject> list = js::objects(all);
    auto* section = new ListSection("questionLines");
    // At most 8 facts lines get rows. With 11 lines, the first 8 are shown and a muted "+ 3" row
    // follows.
    for (int i = 0; i < list.size() && i < 8; ++i) {
        const QJsonObject& line = list[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("line"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 6, 10, 6);
        QString name = str(line, "name");
        // A line with no name shows its counterparty instead.
        if (name.isEmpty()) name = str(line, "counterparty");
        auto* what = paragraph();
        what->setTextFormat(Qt::PlainText);
        what->setText(str(line, "date") + QStringLiteral(" · ") + name);
        layout->addWidget(what, 1);
        auto* amount = amountLabel();
        amount->setText(euro(line.value(QStringLiteral("amountCents"))));
        layout->addWidget(amount);
        section->addRow(row);
    }
    if (list.size() > 8) {
        auto* more = paragraph("muted");
        more->setObjectName(QStringLiteral("moreLines"));
        more->setContentsMargins(10, 6, 10, 6);
        more->setText(QStringLiteral("+ ") + QString::number(list.size() - 8));
        section->addRow(more);
    }
    // With no lines, the unused section is deleted rather than added, so no empty list shows.
    if (!list.isEmpty()) controlsLayout_->addWidget(section);
    else delete section;
}

// No partner starts selected: index -1 shows the placeholder. Any answer that needs partnerId_
// therefore stays disabled until the user picks one. activated fires only on a user choice, and
// the render after it re-checks those Conditions. The combo itself has an empty Condition, so it
// is disabled only while busy.
QComboBox* QuestionCard::partnerChoice(QVBoxLayout* into) {
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("partner"));
    auto* label = text(fieldLabel(combo), [] { return l10n::tr("Vennoot", "Partner", "الشريك"); });
    for (const QJsonObject& partner : js::objects(js::array(facts_, QStringLiteral("partners"))))
        combo->addItem(partnersName(partner), str(partner, "id"));
    combo->setCurrentIndex(-1);
    texts_ << [combo] { combo->setPlaceholderText(l10n::tr("Kies een vennoot", "Choose a partner", "اختر شريكًا")); };
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        if (index < 0) return;
        partnerId_ = combo->itemData(index).toString();
        render();
    });
    controls_ << qMakePair(static_cast<QWidget*>(combo), Condition());
    into->addWidget(label);
    into->addWidget(combo);
    return combo;
}

QComboBox* QuestionCard::costTypeChoice(QVBoxLayout* into, bool withPlatformFees) {
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("costType"));
    auto* label = text(fieldLabel(combo), [] { return l10n::tr("Soort uitgave", "Type of cost", "نوع التكلفة"); });
    const QList<questions::CostType> types = questions::costTypes(withPlatformFees);
    for (const auto& type : types) combo->addItem(type.label(), type.code);
    // Preselects costType_ by code. When that code is not among the listed types, findData gives
    // -1, no item shows selected, and costType_ is still sent as it was.
    combo->setCurrentIndex(combo->findData(costType_));
    // Items are relabelled by index on each render, so the list follows the current language
    // without a rebuild and keeps its selection.
    texts_ << [combo, types] {
        for (int i = 0; i < types.size(); ++i) combo->setItemText(i, types[i].label());
    };
    // A pick only updates costType_. No render follows, since no Condition depends on it.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        if (index >= 0) costType_ = combo->itemData(index).toString();
    });
    controls_ << qMakePair(static_cast<QWidget*>(combo), Condition());
    into->addWidget(label);
    into->addWidget(combo);
    return combo;
}

// ---------------------------------------------------------------------------------------------
// The kinds

void QuestionCard::buildKind() {
    const QString k = kind();
    // The facts are copied into f, so the text closures capture them by value and do not reach
    // through this.
    const QJsonObject f = facts_;
    using l10n::tr;
    auto title = [this](Texts t) { text(title_, std::move(t)); };
    auto explain = [this](Texts t) { text(explanation_, std::move(t)); };
    // Each branch sets a title, usually an explanation, and builds that kind's controls. The
    // option codes sent are fixed per kind, except in buildIncoming, which takes them from the
    // question.
    if (k == QLatin1String("PARTNER_SHARES")) {
        title([] { return tr("Hoe wordt de winst verdeeld?", "How is the profit split?", "كيف يُقسَّم الربح؟"); });
        explain([] {
            return tr("Vul het winstaandeel van elke vennoot in (samen 100%).", "Enter each partner's profit share (100% together).",
                      "أدخل حصة كل شريك من الربح (100% معًا).");
        });
        buildShares();
    } else if (k == QLatin1String("EMPLOYEE_DETAILS")) {
        title([f] { return tr("Gegevens van ", "Details of ", "بيانات ") + str(f, "name"); });
        explain([] {
            return tr("Nodig voor de loonaangifte en het contract.", "Needed for the payroll return and the contract.",
                      "مطلوبة لإقرار الرواتب والعقد.");
        });
        buildEmployeeDetails();
    } else if (k == QLatin1String("PAYOUT_ACCOUNT")) {
        title([] { return tr("Loon naar een andere rekening?", "Wages to another account?", "أجور إلى حساب آخر؟"); });
        explain([f] {
            return tr("Het loon van %1 gaat naar de rekening van %2. Klopt dat?", "The wages of %1 go to the account of %2. Is that right?",
                      "تذهب أجور %1 إلى حساب %2. هل هذا صحيح؟")
                .arg(str(f, "name"), str(f, "accountHolder"));
        });
        twoChoices("YES", [] { return tr("Ja, klopt", "Yes, right", "نعم، صحيح"); }, "NO", [] { return tr("Nee", "No", "لا"); });
    } else if (k == QLatin1String("WAGES_NO_PAYROLL")) {
        title([f] {
            return tr("Loon betaald zonder loonstrook (%1)", "Wages paid without payslip (%1)", "أجور دُفعت دون قسيمة راتب (%1)")
                .arg(questions::month(str(f, "month")));
        });
        explain([] {
            return tr("Voor deze maand is geen salaris berekend. De app kan de loonstroken maken uit de betaalde nettobedragen en de "
                      "betalingen boeken.",
                      "No payroll was calculated for this month. The app can make the payslips from the net amounts paid and book "
                      "the payments.",
                      "لم تُحتسب رواتب لهذا الشهر. يمكن للتطبيق إعداد قسائم الرواتب من المبالغ الصافية المدفوعة وتسجيل الدفعات.");
        });
        // This kind and WAGES_BEFORE_START list the paid lines above their two choices.
        lines();
        twoChoices("PAYROLL_FROM_PAYMENTS", [] { return tr("Loonstroken maken", "Make payslips", "إعداد قسائم الرواتب"); }, "LATER",
                   [] { return tr("Later", "Later", "لاحقًا"); });
    } else if (k == QLatin1String("WAGES_BEFORE_START")) {
        title([f] {
            return tr("Loon over %1, betaald na de start", "Wages for %1, paid after the start", "أجور %1، دُفعت بعد البدء")
                .arg(questions::month(str(f, "month")));
        });
        explain([] {
            return tr("Dit loon hoort bij de maand voordat je administratie begint. Het stond bij de start nog open; er zijn geen uren "
                      "of loonstroken voor nodig.",
                      "These wages belong to the month before your books start. They were still owed at the start; no hours or "
                      "payslips are needed for them.",
                      "تعود هذه الأجور إلى الشهر السابق لبدء دفاترك. كانت مستحقة عند البدء؛ ولا حاجة لساعات أو قسائم رواتب لها.");
        });
        lines();
        twoChoices("OWED_AT_START", [] { return tr("Zo boeken", "Book like this", "سجّل هكذا"); }, "LATER",
                   [] { return tr("Later", "Later", "لاحقًا"); });
    } else if (k == QLatin1String("WAGE_LIST")) {
        title([f] { return tr("Loonlijst: ", "Wage list: ", "كشف الأجور: ") + str(f, "source"); });
        explain([] {
            return tr("Hiermee maakt de app de werknemers, de uren en de loonstroken per maand. Maanden waarin al salaris is geboekt, "
                      "worden overgeslagen.",
                      "With this the app makes the employees, the hours and the payslips per month. Months with payroll already "
                      "booked are skipped.",
                      "بهذا يُنشئ التطبيق الموظفين والساعات وقسائم الرواتب لكل شهر. تُتخطّى الأشهر التي سُجّلت رواتبها بالفعل.");
        });
        buildWageList();
    } else if (k == QLatin1String("KVK_PARTNERS")) {
        title([] { return tr("Vennoten volgens de KVK", "Partners according to the KVK", "الشركاء حسب غرفة التجارة"); });
        explain([f] {
            return tr("Het KVK-uittreksel noemt: %1. Nog niet in de administratie: %2.", "The KVK extract names: %1. Not in the books yet: %2.",
                      "يذكر مستخرج غرفة التجارة: %1. غير موجود في الدفاتر بعد: %2.")
                .arg(joined(js::array(f, QStringLiteral("names"))), joined(js::array(f, QStringLiteral("newNames"))));
        });
        twoChoices("ADD", [] { return tr("Toevoegen als vennoot", "Add as partner", "إضافة كشريك"); }, "IGNORE",
                   [] { return tr("Niet toevoegen", "Do not add", "لا تُضِف"); });
    } else if (k == QLatin1String("UNKNOWN_PAYEE")) {
        title([f] { return tr("Wie is %1?", "Who is %1?", "من هو %1؟").arg(str(f, "name")); });
        explain([] {
            return tr("Er is loon betaald aan iemand die geen werknemer of vennoot is.",
                      "Wages were paid to someone who is neither employee nor partner.", "دُفعت أجور لشخص ليس موظفًا ولا شريكًا.");
        });
        buildUnknownPayee();
    } else if (k == QLatin1String("PARTNER_COSTS")) {
        title([f] { return tr("Kosten voorgeschoten door %1?", "Costs advanced by %1?", "تكاليف دفعها %1 مقدمًا؟").arg(str(f, "partner")); });
        explain([f] {
            return str(f, "date") + QStringLiteral(" · ") + euro(f.value(QStringLiteral("amountCents"))) + QStringLiteral(" · ") +
                   str(f, "description");
        });
        // RECEIPT asks for a file first (uploadFirst is true) and answers after the upload;
        // PRIVATE answers at once.
        twoChoices("RECEIPT", [] { return questions::optionLabel(QStringLiteral("RECEIPT")); }, "PRIVATE",
                   [] { return questions::optionLabel(QStringLiteral("PRIVATE")); }, true);
    } else if (k == QLatin1String("MISSING_INVOICES")) {
        title([f] { return tr("Factuur ontbreekt: ", "Invoice missing: ", "فاتورة مفقودة: ") + str(f, "supplier"); });
        explain([f] {
            // The number of facts lines picks the plural form: l10n::count gets two Dutch, two
            // English and six Arabic forms, and the total in euros is appended after it.
            const auto n = js::array(f, QStringLiteral("lines")).size();
            return l10n::count(n, {QStringLiteral("%1 betaling"), QStringLiteral("%1 betalingen"), QStringLiteral("%1 payment"),
                                   QStringLiteral("%1 payments"), QStringLiteral("لا دفعات"), QStringLiteral("دفعة واحدة"),
                                   QStringLiteral("دفعتان"), QStringLiteral("%1 دفعات"), QStringLiteral("%1 دفعة"),
                                   QStringLiteral("%1 دفعة")}) +
                   tr(", %1 in totaal. Zonder factuur geen btw-aftrek.", ", %1 in total. No VAT deduction without an invoice.",
                      "، %1 إجمالًا. لا خصم لضريبة القيمة المضافة دون فاتورة.")
                       .arg(euro(f.value(QStringLiteral("totalCents"))));
        });
        buildMissingInvoices();
    } else if (k == QLatin1String("DOCUMENT_REVIEW")) {
        title([f] {
            // The supplier from the document reading names the document; without one, the file
            // name is used.
            QString name = str(js::object(f, QStringLiteral("reading")), "supplier");
            if (name.isEmpty()) name = str(f, "fileName");
            return tr("Document controleren: ", "Check document: ", "تحقق من المستند: ") + name;
        });
        explain([f] {
            QStringList checks;
            // Each text check is turned into its label, and non-text entries are skipped.
            for (const QJsonValue& c : js::array(f, QStringLiteral("checks")))
                if (c.isString()) checks << questions::checkLabel(c.toString());
            return checks.join(QStringLiteral(" · "));
        });
        buildDocumentReview();
    } else if (k == QLatin1String("SALES_REVIEW")) {
        title([] { return tr("Verkoopoverzicht klopt niet", "Sales statement does not add up", "كشف المبيعات غير متطابق"); });
        explain([] {
            return tr("Corrigeer de bedragen zoals op het overzicht en boek het, of leg het opzij.",
                      "Correct the figures as on the statement and book it, or set it aside.",
                      "صحّح الأرقام كما في الكشف وسجّله، أو ضعه جانبًا.");
        });
        buildSalesReview();
    } else if (k == QLatin1String("INCOMING")) {
        title([f] {
            return tr("Ontvangen: %1 van %2", "Received: %1 from %2", "مستلم: %1 من %2")
                .arg(euro(f.value(QStringLiteral("amountCents"))), str(f, "counterparty"));
        });
        explain([f] { return str(f, "date") + QStringLiteral(" · ") + str(f, "description"); });
        buildIncoming();
    } else if (k == QLatin1String("VEHICLE")) {
        title([] { return tr("Heeft het bedrijf een auto?", "Does the business have a car?", "هل تملك المنشأة سيارة؟"); });
        explain([] {
            return tr("Dan zijn brandstof, garage en APK bedrijfskosten (met bon). Zo niet, dan zijn ze privé.",
                      "Then fuel, garage and MOT are business costs (with receipt). If not, they are private.",
                      "عندها يكون الوقود والمرآب والفحص الدوري تكاليف تجارية (مع إيصال). وإلا فهي خاصة.");
        });
        twoChoices("YES", [] { return tr("Ja", "Yes", "نعم"); }, "NO", [] { return tr("Nee", "No", "لا"); });
    } else if (k == QLatin1String("HOLIDAY_PAYOUT")) {
        title([] { return tr("Vakantiegeld: per maand of in mei?", "Holiday allowance: monthly or in May?", "بدل العطلة: شهريًا أم في مايو؟"); });
        explain([] {
            return tr("Betaal je het vakantiegeld elke maand mee, of één keer per jaar?",
                      "Do you pay the holiday allowance with every month, or once a year?",
                      "هل تدفع بدل العطلة مع كل شهر، أم مرة واحدة في السنة؟");
        });
        twoChoices("MONTHLY", [] { return tr("Per maand", "Monthly", "شهريًا"); }, "YEARLY",
                   [] { return tr("Eén keer per jaar", "Once a year", "مرة في السنة"); });
    } else if (k == QLatin1String("PAYROLL_TAX_FILED")) {
        title([f] {
            return tr("Zijn de loonaangiften over %1 gedaan?", "Were the payroll returns for %1 filed?", "هل قُدّمت إقرارات الرواتب لعام %1؟")
                .arg(jsonText(f.value(QStringLiteral("year"))));
        });
        explain([f] {
            return tr("%1 loonheffing staat open en er is geen betaling aan de Belastingdienst gezien.",
                      "%1 payroll tax is open and no payment to the Belastingdienst was seen.",
                      "%1 ضريبة رواتب مفتوحة ولم تُلاحظ أي دفعة لمصلحة الضرائب.")
                .arg(euro(f.value(QStringLiteral("owedCents"))));
        });
        twoChoices("YES", [] { return tr("Ja, gedaan", "Yes, filed", "نعم، قُدّمت"); }, "NO", [] { return tr("Nee", "No", "لا"); });
        // A third, lighter answer for this kind, also sent straight through choose.
        auto* dontKnow = answerButton(linkButton("option:DONT_KNOW"), [] { return tr("Weet ik niet", "I don't know", "لا أعرف"); });
        connect(dontKnow, &QPushButton::clicked, this, [this] { choose(QStringLiteral("DONT_KNOW")); });
        controlsLayout_->addWidget(dontKnow, 0, Qt::AlignLeading);
    } else if (k == QLatin1String("OPENING_BANK")) {
        title([] { return tr("Beginsaldo bank", "Opening bank balance", "الرصيد الافتتاحي للبنك"); });
        explain([f] {
            return tr("Wat stond er op de rekening vóór %1? Het staat bovenaan het eerste afschrift.",
                      "What was on the account before %1? It is at the top of the first statement.",
                      "كم كان في الحساب قبل %1؟ تجده في أعلى الكشف الأول.")
                .arg(str(f, "firstDate"));
        });
        buildOpeningBank();
    } else {
        // An unknown kind shows its raw code as the title, has no explanation (render hides the
        // empty line) and gets no controls; the hint part still works.
        title([k] { return k; });
    }
}

void QuestionCard::buildShares() {
    for (const QJsonObject& partner : js::objects(js::array(facts_, QStringLiteral("partners")))) {
        // The same input the constructor prefilled from shareBp, so the percent is already filled
        // in.
        QLineEdit* field = input(QStringLiteral("share:") + str(partner, "id"));
        auto* label = fieldLabel(field);
        label->setTextFormat(Qt::PlainText);
        label->setText(partnersName(partner));
        // The label's alignment is re-applied on each render, through texts_.
        texts_ << [label] { label->setAlignment(readingSide()); };
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(new QLabel(QStringLiteral("%")));
        field->show();
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        controlsLayout_->addWidget(label);
        controlsLayout_->addLayout(row);
    }
    auto* save = answerButton(primaryButton("option:SET"), [] { return l10n::words::save()(); });
    // Sends {"shares": {partner id: percent text}}, e.g. {"p1": "60", "p2": "40"}. The values are
    // the trimmed texts as typed, neither summed nor parsed here.
    connect(save, &QPushButton::clicked, this, [this] {
        QJsonObject shares;
        for (const QJsonObject& partner : js::objects(js::array(facts_, QStringLiteral("partners"))))
            shares.insert(str(partner, "id"), trimmedInput(QStringLiteral("share:") + str(partner, "id")));
        choose(QStringLiteral("SET"), QJsonObject{{QStringLiteral("shares"), shares}});
    });
    controlsLayout_->addWidget(save, 0, Qt::AlignLeading);
}

void QuestionCard::buildEmployeeDetails() {
    // Only the details listed as missing get a control, and values other than the three handled
    // are ignored.
    for (const QJsonValue& missing : js::array(facts_, QStringLiteral("missing"))) {
        const QString what = missing.toString();
        if (what == QLatin1String("BIRTH_DATE")) {
            birthDateButton_ = secondaryButton("birthDate");
            connect(birthDateButton_, &QPushButton::clicked, this, [this] { pickBirthDate(); });
            controls_ << qMakePair(static_cast<QWidget*>(birthDateButton_), Condition());
            controlsLayout_->addWidget(birthDateButton_, 0, Qt::AlignLeading);
        } else if (what == QLatin1String("BSN")) {
            QLineEdit* field = input(QStringLiteral("bsn"));
            field->setInputMethodHints(Qt::ImhDigitsOnly);
            field->show();
            controlsLayout_->addWidget(text(fieldLabel(field), [] { return QStringLiteral("BSN"); }));
            controlsLayout_->addWidget(field);
        } else if (what == QLatin1String("ADDRESS")) {
            QLineEdit* field = input(QStringLiteral("address"));
            field->show();
            controlsLayout_->addWidget(text(fieldLabel(field), [] { return l10n::tr("Woonadres", "Home address", "عنوان السكن"); }));
            controlsLayout_->addWidget(field);
        }
    }
    auto* save = answerButton(primaryButton("option:SAVE"), [] { return l10n::words::save()(); });
    connect(save, &QPushButton::clicked, this, [this] {
        // Only filled details are sent. An unpicked birth date, or an empty or unbuilt input,
        // leaves its field out, so SAVE with nothing entered sends only key and option.
        QJsonObject extra;
        if (!birthDate_.isEmpty()) extra.insert(QStringLiteral("birthDate"), birthDate_);
        if (!trimmedInput(QStringLiteral("bsn")).isEmpty()) extra.insert(QStringLiteral("bsn"), trimmedInput(QStringLiteral("bsn")));
        if (!trimmedInput(QStringLiteral("address")).isEmpty())
            extra.insert(QStringLiteral("homeAddress"), trimmedInput(QStringLiteral("address")));
        choose(QStringLiteral("SAVE"), extra);
    });
    controlsLayout_->addWidget(save, 0, Qt::AlignLeading);
}

void QuestionCard::buildWageList() {
    for (const QJsonObject& entry : js::objects(js::array(facts_, QStringLiteral("months")))) {
        auto* heading = paragraph("strong");
        const QString m = str(entry, "month");
        // A month already booked gets a note in its heading but stays listed.
        const bool posted = js::flag(entry, QStringLiteral("posted"));
        text(heading, [m, posted] {
            return questions::month(m) + (posted ? l10n::tr(" · al geboekt", " · already booked", " · مسجّل بالفعل") : QString());
        });
        controlsLayout_->addWidget(heading);
        for (const QJsonObject& row : js::objects(js::array(entry, QStringLiteral("rows")))) {
            auto* line = new QHBoxLayout;
            auto* name = paragraph();
            name->setTextFormat(Qt::PlainText);
            const QString who = str(row, "name");
            // A row with no employeeId is marked as new.
            const bool fresh = !row.contains(QStringLiteral("employeeId"));
            text(name, [who, fresh] { return who + (fresh ? l10n::tr(" (nieuw)", " (new)", " (جديد)") : QString()); });
            line->addWidget(name, 1);
            auto* amount = amountLabel();
            const QJsonValue hours = row.value(QStringLiteral("hours"));
            const QString net = str(row, "net");
            text(amount, [hours, net] {
                // A row with hours shows them; a row with null or no hours shows its net amount
                // text instead.
                if (!hours.isUndefined() && !hours.isNull())
                    return l10n::tr("%1 uur", "%1 hours", "%1 ساعات").arg(jsonText(hours));
                return l10n::tr("€ %1 netto", "€ %1 net", "€ %1 صافٍ").arg(net);
            });
            line->addWidget(amount);
            controlsLayout_->addLayout(line);
        }
    }
    const QJsonArray people = js::array(facts_, QStringLiteral("newPeople"));
    // fresh holds when joining the text entries of newPeople gives a non-empty string; entries of
    // other types do not count.
    const bool fresh = !joined(people).isEmpty();
    if (fresh) {
        auto* note = paragraph();
        note->setObjectName(QStringLiteral("newPeople"));
        const QString names = joined(people);
        text(note, [names] {
            return l10n::tr("Nieuw: %1. Zij worden oproepkrachten tegen het wettelijk minimumloon.",
                            "New: %1. They become on-call employees at the statutory minimum wage.",
                            "جدد: %1. يصبحون موظفين تحت الطلب بالحد الأدنى القانوني للأجور.")
                .arg(names);
        });
        controlsLayout_->addWidget(note);
        auto* adult = new QCheckBox;
        adult->setObjectName(QStringLiteral("allAdult"));
        texts_ << [adult] { adult->setText(l10n::tr("Iedereen is 21 of ouder", "Everyone is 21 or older", "الجميع بعمر 21 أو أكثر")); };
        // Ticking re-renders, so the APPLY Condition is checked again at once.
        connect(adult, &QCheckBox::toggled, this, [this](bool on) {
            allAdult_ = on;
            render();
        });
        controls_ << qMakePair(static_cast<QWidget*>(adult), Condition());
        controlsLayout_->addWidget(adult);
    }
    // APPLY needs the all-adult box ticked when new people are listed. Without new people, it is
    // enabled whenever not busy. allAdult is sent either way.
    auto* apply = answerButton(primaryButton("option:APPLY"),
                               [] { return l10n::tr("Werknemers en loonstroken maken", "Make employees and payslips", "إنشاء الموظفين وقسائم الرواتب"); },
                               [this, fresh] { return !fresh || allAdult_; });
    connect(apply, &QPushButton::clicked, this,
            [this] { choose(QStringLiteral("APPLY"), QJsonObject{{QStringLiteral("allAdult"), allAdult_}}); });
    auto* ignore = answerButton(secondaryButton("option:IGNORE"), [] { return questions::optionLabel(QStringLiteral("IGNORE")); });
    connect(ignore, &QPushButton::clicked, this, [this] { choose(QStringLiteral("IGNORE")); });
    auto* row = new QHBoxLayout;
    row->addWidget(apply);
    row->addWidget(ignore);
    row->addStretch(1);
    controlsLayout_->addLayout(row);
}

void QuestionCard::buildUnknownPayee() {
    lines();
    auto* employee = answerButton(primaryButton("option:EMPLOYEE"),
                                  [] { return l10n::tr("Werknemer (oproep)", "Employee (on call)", "موظف (تحت الطلب)"); });
    connect(employee, &QPushButton::clicked, this, [this] { choose(QStringLiteral("EMPLOYEE")); });
    controlsLayout_->addWidget(employee, 0, Qt::AlignLeading);
    // The partner answer is offered only when the facts list partners, and it stays disabled until
    // one is picked.
    if (!js::array(facts_, QStringLiteral("partners")).isEmpty()) {
        partnerChoice(controlsLayout_);
        auto* partner = answerButton(secondaryButton("option:PARTNER"),
                                     [] { return l10n::tr("Vennoot: privéopname", "Partner: private withdrawal", "شريك: سحب خاص"); },
                                     [this] { return !partnerId_.isEmpty(); });
        connect(partner, &QPushButton::clicked, this,
                [this] { choose(QStringLiteral("PARTNER"), QJsonObject{{QStringLiteral("partnerId"), partnerId_}}); });
        controlsLayout_->addWidget(partner, 0, Qt::AlignLeading);
    }
    auto* other = answerButton(linkButton("option:OTHER"), [] {
        return l10n::tr("Iets anders: ik boek het zelf", "Something else: I book it myself", "شيء آخر: سأسجله بنفسي");
    });
    connect(other, &QPushButton::clicked, this, [this] { choose(QStringLiteral("OTHER")); });
    controlsLayout_->addWidget(other, 0, Qt::AlignLeading);
}

void QuestionCard::buildMissingInvoices() {
    lines();
    auto* upload = answerButton(primaryButton("option:UPLOAD"), [] { return l10n::tr("Factuur uploaden", "Upload invoice", "رفع الفاتورة"); });
    // UPLOAD picks and uploads a file, then answers with this option.
    connect(upload, &QPushButton::clicked, this, [this] { uploadThen(QStringLiteral("UPLOAD")); });
    controlsLayout_->addWidget(upload, 0, Qt::AlignLeading);
    costTypeChoice(controlsLayout_, false);
    auto* noInvoice = answerButton(secondaryButton("option:NO_INVOICE"), [] { return questions::optionLabel(QStringLiteral("NO_INVOICE")); });
    // NO_INVOICE sends the cost type picked in the combo above, or the starting one if none was
    // picked.
    connect(noInvoice, &QPushButton::clicked, this,
            [this] { choose(QStringLiteral("NO_INVOICE"), QJsonObject{{QStringLiteral("expenseCode"), costType_}}); });
    controlsLayout_->addWidget(noInvoice, 0, Qt::AlignLeading);
    if (!js::array(facts_, QStringLiteral("partners")).isEmpty()) {
        partnerChoice(controlsLayout_);
        auto* wasPrivate = answerButton(linkButton("option:PRIVATE"), [] { return l10n::tr("Was privé", "Was private", "كان خاصًا"); },
                                        [this] { return !partnerId_.isEmpty(); });
        connect(wasPrivate, &QPushButton::clicked, this,
                [this] { choose(QStringLiteral("PRIVATE"), QJsonObject{{QStringLiteral("partnerId"), partnerId_}}); });
        controlsLayout_->addWidget(wasPrivate, 0, Qt::AlignLeading);
    }
}

void QuestionCard::buildDocumentReview() {
    // Captioned through text() but not registered in controls_, so this button stays enabled while
    // the card is busy.
    auto* view = text(secondaryButton("viewDocument"), [] { return l10n::tr("Document bekijken", "View document", "عرض المستند"); });
    view->setIcon(icons::line(icons::Glyph::eye, theme::brand));
    connect(view, &QPushButton::clicked, this, [this] {
        PageStack* stack = PageStack::of(this);
        // With no page stack above the card, the click does nothing.
        if (!stack) return;
        const QJsonObject item = questions::documentItem(facts_);
        stack->push(documents::documentPage(business_, item));
    });
    controlsLayout_->addWidget(view, 0, Qt::AlignLeading);
    // The BOOK fields reuse the inputs the constructor prefilled from the reading.
    if (has(QStringLiteral("BOOK"))) {
        const auto field = [this](const QString& name, Texts label) {
            QLineEdit* edit = input(name);
            edit->show();
            controlsLayout_->addWidget(text(fieldLabel(edit), std::move(label)));
            controlsLayout_->addWidget(edit);
        };
        field(QStringLiteral("supplier"), [] { return l10n::tr("Leverancier", "Supplier", "المورد"); });
        field(QStringLiteral("number"), [] { return l10n::tr("Nummer", "Number", "الرقم"); });
        field(QStringLiteral("date"), [] { return l10n::tr("Datum (JJJJ-MM-DD)", "Date (YYYY-MM-DD)", "التاريخ (YYYY-MM-DD)"); });
        // Line rows exist only for lines the reading had. With none, BOOK sends an empty lines
        // array.
        for (int i = 0; inputs_.contains(QStringLiteral("net") + QString::number(i)); ++i) {
            const QString n = QString::number(i);
            auto* row = new QHBoxLayout;
            QLineEdit* rate = input(QStringLiteral("rate") + n);
            rate->setFixedWidth(64);
            QLineEdit* net = input(QStringLiteral("net") + n);
            QLineEdit* vat = input(QStringLiteral("vat") + n);
            for (QLineEdit* edit : {rate, net, vat}) edit->show();
            texts_ << [rate, net, vat] {
                rate->setPlaceholderText(QStringLiteral("%"));
                net->setPlaceholderText(l10n::tr("Excl. btw", "Excl. VAT", "بدون الضريبة"));
                vat->setPlaceholderText(l10n::tr("Btw", "VAT", "الضريبة"));
            };
            row->addWidget(rate);
            row->addWidget(net, 1);
            row->addWidget(vat, 1);
            controlsLayout_->addLayout(row);
        }
        // Here the cost types are asked for with platform fees, unlike for MISSING_INVOICES.
        costTypeChoice(controlsLayout_, true);
        auto* row = new QHBoxLayout;
        auto* book = answerButton(primaryButton("option:BOOK"), [] { return questions::optionLabel(QStringLiteral("BOOK")); });
        // BOOK and BOOK_NO_VAT send the same bookFields payload; only the option differs.
        connect(book, &QPushButton::clicked, this, [this] { choose(QStringLiteral("BOOK"), bookFields()); });
        row->addWidget(book);
        if (has(QStringLiteral("BOOK_NO_VAT"))) {
            auto* noVat = answerButton(secondaryButton("option:BOOK_NO_VAT"),
                                       [] { return questions::optionLabel(QStringLiteral("BOOK_NO_VAT")); });
            connect(noVat, &QPushButton::clicked, this, [this] { choose(QStringLiteral("BOOK_NO_VAT"), bookFields()); });
            row->addWidget(noVat);
        }
        row->addStretch(1);
        controlsLayout_->addLayout(row);
    }
    if (has(QStringLiteral("CREDIT_NOTE"))) {
        auto* invoices = new QComboBox;
        invoices->setObjectName(QStringLiteral("invoice"));
        controlsLayout_->addWidget(text(fieldLabel(invoices), [] { return l10n::tr("Op welke factuur?", "On which invoice?", "على أي فاتورة؟"); }));
        for (const QJsonObject& c : js::objects(js::array(facts_, QStringLiteral("candidates"))))
            invoices->addItem(str(c, "invoiceNumber") + QStringLiteral(" · ") + str(c, "date") + QStringLiteral(" · ") +
                                  euro(c.value(QStringLiteral("grossCents"))),
                              str(c, "id"));
        // No invoice starts selected, so CREDIT_NOTE stays disabled until one is picked; the
        // invoice id is the item data.
        invoices->setCurrentIndex(-1);
        connect(invoices, &QComboBox::activated, this, [this, invoices](int index) {
            if (index < 0) return;
            invoiceId_ = invoices->itemData(index).toString();
            render();
        });
        controls_ << qMakePair(static_cast<QWidget*>(invoices), Condition());
        controlsLayout_->addWidget(invoices);
        auto* credit = answerButton(primaryButton("option:CREDIT_NOTE"), [] { return questions::optionLabel(QStringLiteral("CREDIT_NOTE")); },
                                    [this] { return !invoiceId_.isEmpty(); });
        connect(credit, &QPushButton::clicked, this,
                [this] { choose(QStringLiteral("CREDIT_NOTE"), QJsonObject{{QStringLiteral("invoiceId"), invoiceId_}}); });
        controlsLayout_->addWidget(credit, 0, Qt::AlignLeading);
    }
    if (has(QStringLiteral("SALE"))) {
        auto* sale = answerButton(primaryButton("option:SALE"), [] { return questions::optionLabel(QStringLiteral("SALE")); });
        connect(sale, &QPushButton::clicked, this, [this] { choose(QStringLiteral("SALE")); });
        controlsLayout_->addWidget(sale, 0, Qt::AlignLeading);
    }
    auto* row = new QHBoxLayout;
    // NOT_PURCHASE and DUPLICATE are offered for every document review, whatever the options list
    // holds.
    for (const char* option : {"NOT_PURCHASE", "DUPLICATE"}) {
        const QString code = QString::fromLatin1(option);
        auto* button = answerButton(secondaryButton((QByteArray("option:") + option).constData()),
                                    [code] { return questions::optionLabel(code); });
        connect(button, &QPushButton::clicked, this, [this, code] { choose(code); });
        row->addWidget(button);
    }
    row->addStretch(1);
    controlsLayout_->addLayout(row);
}

void QuestionCard::buildSalesReview() {
    const QJsonObject statement = js::object(facts_, QStringLiteral("statement"));
    // The statement card gets a callback that emits answered for this card. With no statement in
    // the facts, only the set-aside link can show.
    if (!statement.isEmpty()) controlsLayout_->addWidget(documents::statementCard(business_, statement, this, [this] { emit answered(); }));
    // Only an owner is offered NOT_SALES.
    if (business_.owner()) {
        auto* aside = answerButton(linkButton("option:NOT_SALES"),
                                   [] { return l10n::tr("Geen omzet: apart zetten", "Not sales: set aside", "ليست مبيعات: ضعها جانبًا"); });
        connect(aside, &QPushButton::clicked, this, [this] { choose(QStringLiteral("NOT_SALES")); });
        controlsLayout_->addWidget(aside, 0, Qt::AlignLeading);
    }
}

// Buttons follow the service's option order, and the first placed becomes primary. Empty options
// are skipped. PARTNER_CAPITAL is held back and placed last, with the partner combo. With ["A",
// "PARTNER_CAPITAL", "B"], A is primary, B is secondary, then come the combo and PARTNER_CAPITAL,
// which is enabled once a partner is chosen.
void QuestionCard::buildIncoming() {
    bool first = true;
    bool capital = false;
    for (const QJsonValue& v : js::array(question_, QStringLiteral("options"))) {
        const QString option = v.toString();
        if (option.isEmpty()) continue;
        if (option == QLatin1String("PARTNER_CAPITAL")) {
            capital = true;
            continue;
        }
        const QByteArray name = "option:" + option.toLatin1();
        auto* button = answerButton(first ? primaryButton(name.constData()) : secondaryButton(name.constData()),
                                    [option] { return questions::optionLabel(option); });
        connect(button, &QPushButton::clicked, this, [this, option] { choose(option); });
        controlsLayout_->addWidget(button, 0, Qt::AlignLeading);
        first = false;
    }
    if (capital) {
        partnerChoice(controlsLayout_);
        auto* button = answerButton(secondaryButton("option:PARTNER_CAPITAL"),
                                    [] { return questions::optionLabel(QStringLiteral("PARTNER_CAPITAL")); },
                                    [this] { return !partnerId_.isEmpty(); });
        connect(button, &QPushButton::clicked, this,
                [this] { choose(QStringLiteral("PARTNER_CAPITAL"), QJsonObject{{QStringLiteral("partnerId"), partnerId_}}); });
        controlsLayout_->addWidget(button, 0, Qt::AlignLeading);
    }
}

void QuestionCard::buildOpeningBank() {
    QLineEdit* amount = input(QStringLiteral("amount"));
    amount->show();
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("€ ")));
    layout->addWidget(amount, 1);
    keepLeftToRight(row);
    controlsLayout_->addWidget(row);
    auto* save = answerButton(primaryButton("option:AMOUNT"), [] { return l10n::words::save()(); });
    // The amount is sent as the trimmed text typed, e.g. "1250,50" as it is; nothing is parsed
    // here.
    connect(save, &QPushButton::clicked, this,
            [this] { choose(QStringLiteral("AMOUNT"), QJsonObject{{QStringLiteral("amount"), trimmedInput(QStringLiteral("amount"))}}); });
    controlsLayout_->addWidget(save, 0, Qt::AlignLeading);
}

}  // namespace quorvel
