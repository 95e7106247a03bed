/*
 * Shows one received document for review and turns it into a booked purchase invoice.
 * `ProposalCard` shows a booking proposal and only emits confirm, edit and reject signals;
 * `Review` owns the state and the service calls. `firstShown` starts independent loads for the
 * photo, the proposal, the reading configuration and the accounts, and each load that arrives
 * calls `render`. Buttons run their work through `act`, and each action ends in `afterSuccess`,
 * which emits `actionDone`; a new record then arrives through `setRecord`. `render` is the one
 * place that decides what is visible: the proposal, the invoice made, or the form.
 */
#include "documents/review.h"

#include "core/api.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/money.h"
#include "core/platform.h"
#include "core/settings.h"
#include "documents/review_calls.h"
#include "ui/load.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QUuid>
#include <QVBoxLayout>

#include <limits>

namespace quorvel {

namespace {

// The photo is shown at this fixed height; a PDF's first page is drawn at twice this height so
// that scaling it down stays sharp.
constexpr int kPhotoHeight = 220;
// Fixed width of the label column in the proposal rows, so that all values start at the same
// place.
constexpr int kLabelColumn = 110;

const QString kDraft = QStringLiteral("DRAFT");
const QString kPosted = QStringLiteral("POSTED");

// A paragraph label with an object name and an optional theme role.
QLabel* plainLabel(const char* name, const char* role = nullptr) {
    auto* label = paragraph(role);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* textField(const char* name) {
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// A text field kept left to right, used for amounts, dates and the number fields, so digits and
// signs keep their order in right-to-left layouts.
QLineEdit* amountField(const char* name) {
    auto* field = textField(name);
    keepLeftToRight(field);
    return field;
}

// Two fields side by side, each under its label.
QWidget* pair(QLabel* leftLabel, QWidget* left, QLabel* rightLabel, QWidget* right) {
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->addWidget(leftLabel, 0, 0);
    grid->addWidget(left, 1, 0);
    grid->addWidget(rightLabel, 0, 1);
    grid->addWidget(right, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return holder;
}

// Text of the service (names, numbers, amounts) starts on the reading side, also when it is written
// left to right itself.
void alignOnReadingSide(QLabel* label) {
    // `Qt::AlignAbsolute` stops Qt from swapping left and right in a right-to-left layout, so the
    // alignment chosen here is the one shown.
    label->setAlignment((l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
}

bool startsWith(const QString& code, const char* prefix) { return code.startsWith(QLatin1String(prefix)); }

// The deductible part is asked for where VAT is deducted: deductible input VAT and reverse charge.
bool deductibleApplies(const QString& code) { return startsWith(code, "INPUT_") || startsWith(code, "RC_"); }

// A whole number typed in a field, or none.
std::optional<int> wholeNumber(const QString& text) {
    // Text of more than six characters or with a leading minus gives none; otherwise
    // `money::wholeNumber` decides. For example, " 75 " gives 75, while "-5" and "1234567" give
    // none.
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 6 || trimmed.startsWith(QLatin1Char('-'))) return std::nullopt;
    const auto n = money::wholeNumber(trimmed);
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

// An account shown as its code, kept left to right, followed by its name when it has one.
QString accountItem(const QJsonObject& account) {
    const QString code = js::text(account, QStringLiteral("code"));
    const QString name = js::text(account, QStringLiteral("name"));
    return name.isEmpty() ? l10n::ltr(code) : l10n::ltr(code) + QLatin1Char(' ') + name;
}

}  // namespace

namespace {
// Cents as the form shows them: "1234,50", "-0,05".
QString centsInForm(qint64 amount) { return money::format(amount, money::kPlain); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// The proposal card

QString ProposalCard::amount(const QJsonValue& value) {
    // A missing or null value shows as "€ " alone. Otherwise dots become commas, so a value whose
    // text is "12.50" shows as "€ 12,50".
    QString text = jsonText(value);
    if (value.isUndefined() || value.isNull()) text.clear();
    return QStringLiteral("€ ") + text.replace(QLatin1Char('.'), QLatin1Char(','));
}

ProposalCard::ProposalCard(QJsonObject proposal, bool busy, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("proposalCard"));
    theme::setRole(this, "card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto* headingRow = new QHBoxLayout;
    auto* spark = new QLabel;
    spark->setPixmap(icons::line(icons::Glyph::spark, palette().color(QPalette::Highlight)).pixmap(18, 18));
    auto* heading = sectionHeading(2);
    heading->setText(l10n::tr("Boekingsvoorstel", "Booking proposal", "اقتراح القيد"));
    headingRow->addWidget(spark);
    headingRow->addWidget(heading, 1);
    column->addLayout(headingRow);

    // Adds one label and value row to the card. `leftToRight` wraps the value so that numbers and
    // dates keep their order in right-to-left text; the value can be selected for copying.
    auto row = [&](const QString& label, const QString& value, bool leftToRight) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = new QLabel(label);
        name->setTextFormat(Qt::PlainText);
        name->setFixedWidth(kLabelColumn);
        name->setWordWrap(true);
        theme::setRole(name, "muted");
        auto* shown = new QLabel;
        shown->setObjectName(QStringLiteral("proposalValue"));
        shown->setTextFormat(Qt::PlainText);
        shown->setWordWrap(true);
        shown->setText(leftToRight ? l10n::ltr(value) : value);
        alignOnReadingSide(shown);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(name, 0, Qt::AlignTop);
        line->addWidget(shown, 1);
        column->addLayout(line);
    };

    const auto str = [&](const char* key) { return jsonText(proposal.value(QLatin1String(key))); };
    // Missing and null keys give empty text instead of the text of a null value.
    const auto textOf = [&](const char* key) {
        const QJsonValue value = proposal.value(QLatin1String(key));
        return value.isUndefined() || value.isNull() ? QString() : jsonText(value);
    };
    row(l10n::tr("Leverancier", "Supplier", "المورد"), textOf("supplier"), false);
    // The label reads "Receipt" or "Invoice" according to the proposal's "receipt" flag. The value
    // joins the invoice number and date with a middle dot.
    row(js::flag(proposal, QStringLiteral("receipt")) ? l10n::tr("Kassabon", "Receipt", "إيصال")
                                                       : l10n::tr("Factuur", "Invoice", "فاتورة"),
        textOf("invoiceNumber") + QStringLiteral(" · ") + textOf("invoiceDate"), true);
    const QList<QJsonObject> lines = js::objects(js::array(proposal, QStringLiteral("lines")));
    // With fewer than two lines, the proposal's top-level amounts are shown as a single sum. For
    // example, net 100, rate 21, VAT 21 and gross 121 read "€ 100 + VAT 21% € 21 = € 121", with
    // the amounts written as `amount` gives them.
    if (lines.size() < 2) {
        row(l10n::tr("Bedrag", "Amount", "المبلغ"),
            QStringLiteral("%1 + %2 %3% %4 = %5")
                .arg(amount(proposal.value(QLatin1String("net"))),
                     l10n::tr("btw", "VAT", "الضريبة"), textOf("vatRate"),
                     amount(proposal.value(QLatin1String("vat"))), amount(proposal.value(QLatin1String("gross")))),
            true);
    } else {
        // With two or more lines, each VAT rate gets its own row of net plus VAT, followed by the
        // gross total.
        for (const QJsonObject& line : lines) {
            row(l10n::tr("btw %1%", "VAT %1%", "الضريبة %1%").arg(jsonText(line.value(QLatin1String("rate")))),
                amount(line.value(QLatin1String("net"))) + QStringLiteral(" + ") + amount(line.value(QLatin1String("vat"))),
                true);
        }
        row(l10n::tr("Totaal", "Total", "الإجمالي"), amount(proposal.value(QLatin1String("gross"))), true);
    }
    const QString accountName = textOf("accountName");
    row(l10n::tr("Soort kosten", "Cost type", "نوع التكلفة"),
        accountName.isEmpty() ? textOf("accountCode") : textOf("accountCode") + QLatin1Char(' ') + accountName, false);
    // This note appears only when the proposal's basis is "SUPPLIER_HISTORY".
    if (str("basis") == QLatin1String("SUPPLIER_HISTORY")) {
        auto* basis = plainLabel("proposalBasis", "muted");
        basis->setText(l10n::tr("Zoals bij eerdere facturen van deze leverancier.",
                                "As with earlier invoices from this supplier.",
                                "كما في الفواتير السابقة من هذا المورد."));
        column->addWidget(basis);
    }
    auto* compare = plainLabel("proposalCompare", "muted");
    compare->setText(l10n::tr("Vergelijk met de foto. Bevestigen boekt de factuur.",
                              "Compare with the photo. Confirming books the invoice.",
                              "قارن بالصورة. التأكيد يقيّد الفاتورة."));
    column->addWidget(compare);

    auto* book = primaryButton("confirmProposal");
    book->setText(QStringLiteral("✓  ") + l10n::tr("Klopt, boek het", "Correct, book it", "صحيح، قيّدها"));
    // While the review is busy, all three buttons are disabled. The card is rebuilt on each
    // `render`, so they are enabled again once the work ends.
    book->setEnabled(!busy);
    connect(book, &QPushButton::clicked, this, &ProposalCard::confirmRequested);
    column->addWidget(book);
    auto* others = new QHBoxLayout;
    auto* editButton = secondaryButton("editProposal");
    editButton->setText(l10n::tr("Aanpassen", "Edit", "تعديل"));
    editButton->setEnabled(!busy);
    connect(editButton, &QPushButton::clicked, this, &ProposalCard::editRequested);
    auto* rejectButton = secondaryButton("rejectProposal");
    rejectButton->setText(l10n::tr("Geen inkoopfactuur", "Not a purchase invoice", "ليست فاتورة شراء"));
    rejectButton->setEnabled(!busy);
    connect(rejectButton, &QPushButton::clicked, this, &ProposalCard::rejectRequested);
    others->addWidget(editButton, 1);
    others->addWidget(rejectButton, 1);
    column->addLayout(others);
}

// ---------------------------------------------------------------------------------------------
// The review card

Review::Review(Business business, QString conversation, QJsonObject record, bool readingOnly, QWidget* parent)
    : Screen(parent),
      business_(std::move(business)),
      conversation_(std::move(conversation)),
      record_(std::move(record)),
      readingOnly_(readingOnly) {
    // Parts are built first and placed after, since `placeParts` needs every widget to exist.
    // `invoiceLine_` is made here because no builder makes it.
    setObjectName(QStringLiteral("review"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    buildHeader();
    buildAutoPosted();
    auto* proposalHolder = new QWidget;
    proposalSlot_ = new QVBoxLayout(proposalHolder);
    proposalSlot_->setContentsMargins(0, 0, 0, 0);
    invoiceLine_ = plainLabel("invoiceLine", "strong");
    buildForm();
    buildActions();
    placeParts(column, proposalHolder);

    // In reading-only mode the invoice fields can be read but not typed in; the booking fields are
    // hidden later by `renderForm`.
    if (readingOnly_)
        for (QLineEdit* field : {supplier_, number_, date_, net_, vat_, gross_}) field->setReadOnly(true);
    // Prefills the form from the record's own analysis. The accounts are not loaded yet, so the
    // account choice waits for `loadAccounts`.
    fillFromAnalysis(js::object(record_, QStringLiteral("analysis")));
    render();
}

// The title, the reading state with its retry, and the photo.
void Review::buildHeader() {
    title_ = sectionHeading(2);
    title_->setObjectName(QStringLiteral("reviewTitle"));
    readingOnlyNote_ = plainLabel("readingOnlyNote", "warning");
    status_ = plainLabel("readingStatus", "muted");
    retry_ = secondaryButton("retryReading");
    retry_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // `act` runs the retry; `render` shows this button only after a failed or unavailable reading.
    connect(retry_, &QPushButton::clicked, this, [this] { act(&Review::retryReading); });
    photo_ = new QLabel;
    photo_->setObjectName(QStringLiteral("photo"));
    photo_->setAlignment(Qt::AlignCenter);
    photo_->setMinimumHeight(0);
}

// What was booked by itself, with the way to undo it.
void Review::buildAutoPosted() {
    // The card with the undo button; `render` shows it only while `autoPosted_` is set and the
    // card is not reading only.
    autoCard_ = card("card-success");
    autoCard_->setObjectName(QStringLiteral("autoPosted"));
    auto* autoColumn = new QVBoxLayout(autoCard_);
    autoColumn->setContentsMargins(16, 12, 16, 12);
    autoTitle_ = plainLabel("autoPostedTitle", "success-strong");
    autoText_ = plainLabel("autoPostedText");
    undo_ = secondaryButton("undoAutoPosting");
    connect(undo_, &QPushButton::clicked, this, [this] { act(&Review::undoAutoPosting); });
    autoColumn->addWidget(autoTitle_);
    autoColumn->addWidget(autoText_);
    autoColumn->addWidget(undo_, 0, Qt::AlignLeading);
}

// The invoice's fields, the lines per VAT rate and the booking fields.
void Review::buildForm() {
    form_ = new QWidget;
    form_->setObjectName(QStringLiteral("reviewForm"));
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(8);
    supplier_ = textField("supplier");
    supplierLabel_ = fieldLabel(supplier_);
    number_ = textField("invoiceNumber");
    numberLabel_ = fieldLabel(number_);
    date_ = amountField("invoiceDate");
    dateLabel_ = fieldLabel(date_);
    net_ = amountField("net");
    netLabel_ = fieldLabel(net_);
    vat_ = amountField("vat");
    vatLabel_ = fieldLabel(vat_);
    gross_ = amountField("gross");
    grossLabel_ = fieldLabel(gross_);
    formColumn->addWidget(supplierLabel_);
    formColumn->addWidget(supplier_);
    formColumn->addWidget(pair(numberLabel_, number_, dateLabel_, date_));
    auto* amounts = new QWidget;
    auto* amountGrid = new QGridLayout(amounts);
    amountGrid->setContentsMargins(0, 0, 0, 0);
    amountGrid->setHorizontalSpacing(12);
    amountGrid->setVerticalSpacing(4);
    amountGrid->addWidget(netLabel_, 0, 0);
    amountGrid->addWidget(net_, 1, 0);
    amountGrid->addWidget(vatLabel_, 0, 1);
    amountGrid->addWidget(vat_, 1, 1);
    amountGrid->addWidget(grossLabel_, 0, 2);
    amountGrid->addWidget(gross_, 1, 2);
    for (int c = 0; c < 3; ++c) amountGrid->setColumnStretch(c, 1);
    formColumn->addWidget(amounts);
    // One net and VAT amount per VAT rate, when the proposal's lines are edited.
    linesBox_ = new QWidget;
    linesBox_->setObjectName(QStringLiteral("invoiceLines"));
    linesLayout_ = new QVBoxLayout(linesBox_);
    linesLayout_->setContentsMargins(0, 4, 0, 0);
    linesLayout_->setSpacing(6);
    formColumn->addWidget(linesBox_);

    formColumn->addWidget(buildBookingFields());
}

// The asset, account, VAT treatment and deductible part of the booking.
QWidget* Review::buildBookingFields() {
    bookingFields_ = new QWidget;
    auto* booking = new QVBoxLayout(bookingFields_);
    booking->setContentsMargins(0, 4, 0, 0);
    booking->setSpacing(6);
    asset_ = new QCheckBox;
    asset_->setObjectName(QStringLiteral("businessAsset"));
    assetHint_ = plainLabel("businessAssetHint", "muted");
    // The asset and expense lists hold different accounts, so switching clears the chosen account
    // and `render` offers the other list with nothing picked.
    connect(asset_, &QCheckBox::toggled, this, [this] {
        account_.clear();
        render();
    });
    months_ = amountField("assetMonths");
    // Starts at 60 months; only sent when the asset box is checked.
    months_->setText(QStringLiteral("60"));
    monthsLabel_ = fieldLabel(months_);
    accountBox_ = new QComboBox;
    accountBox_->setObjectName(QStringLiteral("account"));
    accountLabel_ = fieldLabel(accountBox_);
    // `activated` fires only on a user's pick, not when `renderForm` refills the box, so
    // `account_` changes only by choice or by code.
    connect(accountBox_, &QComboBox::activated, this, [this](int index) {
        account_ = accountBox_->itemData(index).toString();
        render();
    });
    treatmentBox_ = new QComboBox;
    treatmentBox_->setObjectName(QStringLiteral("vatTreatment"));
    treatmentLabel_ = fieldLabel(treatmentBox_);
    connect(treatmentBox_, &QComboBox::activated, this, [this](int index) {
        taxCode_ = treatmentBox_->itemData(index).toString();
        render();
    });
    reverseHint_ = plainLabel("reverseChargeHint", "muted");
    deductible_ = amountField("deductiblePart");
    // Starts at 100; `invoiceBody` leaves the part out of the request while it stays 100.
    deductible_->setText(QStringLiteral("100"));
    deductibleLabel_ = fieldLabel(deductible_);
    booking->addWidget(asset_);
    booking->addWidget(assetHint_);
    booking->addWidget(monthsLabel_);
    booking->addWidget(months_);
    booking->addWidget(accountLabel_);
    booking->addWidget(accountBox_);
    booking->addWidget(treatmentLabel_);
    booking->addWidget(treatmentBox_);
    booking->addWidget(reverseHint_);
    booking->addWidget(deductibleLabel_);
    booking->addWidget(deductible_);
    return bookingFields_;
}

// Saving the draft, approving the entry, and what shows after.
void Review::buildActions() {
    draft_ = primaryButton("saveDraft");
    connect(draft_, &QPushButton::clicked, this, [this] { act(&Review::saveDraft); });
    draftNote_ = plainLabel("draftNote", "warning");
    approve_ = primaryButton("approveEntry");
    connect(approve_, &QPushButton::clicked, this, [this] { act(&Review::approveEntry); });
    posted_ = plainLabel("postedLine", "success-strong");
    // Visible only while an action is running.
    progress_ = progressBar(QStringLiteral("busy"));
}

// The parts in their order down the card.
void Review::placeParts(QVBoxLayout* column, QWidget* proposalHolder) {
    // The order here is the order down the screen; `render` hides parts that do not apply rather
    // than moving them.
    column->addWidget(title_);
    column->addWidget(readingOnlyNote_);
    column->addWidget(status_);
    column->addWidget(retry_, 0, Qt::AlignLeading);
    column->addWidget(photo_);
    column->addWidget(autoCard_);
    column->addWidget(proposalHolder);
    column->addWidget(invoiceLine_);
    column->addWidget(form_);
    column->addWidget(draft_);
    column->addWidget(draftNote_);
    column->addWidget(approve_);
    column->addWidget(posted_);
    column->addWidget(progress_);
    column->addWidget(errorLine());
}

Review::~Review() = default;

QString Review::documentId() const { return js::text(record_, QStringLiteral("documentId")); }

// Replaces the record and renders it again. The copies of what this card created are dropped once
// the record holds the service's own invoice or entry, so `invoiceShown` and `draftSteps` use the
// record from then on.
void Review::setRecord(QJsonObject record) {
    record_ = std::move(record);
    // Once the record names the invoice and its entry, they are the service's word on them.
    if (!js::object(record_, QStringLiteral("invoice")).isEmpty()) createdInvoice_ = {};
    if (!js::object(record_, QStringLiteral("journal")).isEmpty()) createdJournal_ = {};
    render();
}

QJsonObject Review::analysis() const {
    // A newer reading from `retryReading` takes precedence over the one in the record.
    return newerAnalysis_ ? *newerAnalysis_ : js::object(record_, QStringLiteral("analysis"));
}

QJsonObject Review::invoiceShown() const {
    const QJsonObject fromRecord = js::object(record_, QStringLiteral("invoice"));
    // The record's invoice takes precedence; until it has one, the invoice this card created is
    // shown, so the form does not reappear after a failure in a later step.
    return fromRecord.isEmpty() ? createdInvoice_ : fromRecord;
}

QJsonObject Review::journal() const { return js::object(record_, QStringLiteral("journal")); }

// ---------------------------------------------------------------------------------------------
// Loads

void Review::firstShown() {
    // These loads are separate jobs that are not awaited, so they can finish in any order; each
    // calls `render` when it is done.
    loadPhoto();
    if (!readingOnly_) {
        const QJsonObject state = js::object(analysis(), QStringLiteral("proposal"));
        // A proposal state already present in the analysis is used as it is; otherwise it is
        // fetched. Reading-only cards never get a proposal.
        if (analysis().contains(QLatin1String("proposal"))) useProposal(state);
        else loadProposal();
    }
    loadConfig();
    if (!readingOnly_) loadAccounts();
    render();
}

Job Review::loadPhoto() {
    try {
        // The original file's bytes are read as a PDF when they begin with the "%PDF" header, and
        // as an image otherwise.
        const QByteArray bytes = co_await business_.api().original(business_.id(), documentId());
        QImage image;
        if (bytes.startsWith("%PDF")) {
            // A PDF shows its first page, drawn off the UI thread (the pages after it are never
            // drawn); one that cannot be drawn shows no picture.
            try {
                const std::shared_ptr<PdfPages> pages = co_await platform().pdf().open(bytes);
                if (pages && pages->pageCount() > 0) {
                    const QSizeF first = pages->sizes.first();
                    // The page is drawn at twice the photo height, and its width follows the
                    // page's proportions, kept between 1 and four times the height. For example, a
                    // 595 by 842 page gives a height of 440 and a width of 311. A page with no
                    // height is drawn square.
                    const int height = kPhotoHeight * 2;
                    const int width = first.height() > 0 ? qBound(1, qRound(first.width() * height / first.height()), 4 * height)
                                                         : height;
                    const QSize size(width, height);
                    image = co_await pages->renderPage(0, size);
                }
            } catch (const std::exception&) {
                // A PDF that cannot be drawn leaves an empty image, and `renderPhoto` then hides
                // the photo. Only a failure to fetch the file shows an error.
                image = {};
            }
        } else {
            image.loadFromData(bytes);
        }
        // Bytes that do not load as an image also leave `image_` null.
        image_ = image;
        renderPhoto();
    } catch (const std::exception& e) {
        showError(e);
    }
}

Job Review::loadProposal() {
    try {
        const QJsonObject state = co_await review::proposal(business_, documentId());
        useProposal(state);
        render();
    } catch (const std::exception&) {
        // Without a proposal the form is shown.
    }
}

Job Review::loadConfig() {
    try {
        const QJsonObject config = co_await review::config(business_.api());
        // `aiReading_` is true only for that one provider name and false for any other. Before
        // this call returns it stays unset, which `render` treats as not true.
        aiReading_ = js::text(config, QStringLiteral("aiProvider")) == QLatin1String("openai");
        render();
    } catch (const std::exception&) {
        // The reading flag stays unknown: the status follows the reading alone.
    }
}

Job Review::loadAccounts() {
    try {
        const QList<QJsonObject> accounts = co_await review::accounts(business_);
        // Asset accounts must have a four-character code of "02", then a digit from 0 to 8, then
        // any digit: "0210" passes, while "0290" and "021" do not.
        static const QRegularExpression assetCode(QStringLiteral("^02[0-8]\\d$"));
        expenseAccounts_.clear();
        assetAccounts_.clear();
        for (const QJsonObject& account : accounts) {
            const QString kind = js::text(account, QStringLiteral("kind"));
            // Accounts without an id cannot be chosen, so they are skipped. Kinds other than
            // EXPENSE and ASSET are ignored.
            if (js::text(account, QStringLiteral("id")).isEmpty()) continue;
            if (kind == QLatin1String("EXPENSE")) expenseAccounts_ << account;
            else if (kind == QLatin1String("ASSET") && assetCode.match(js::text(account, QStringLiteral("code"))).hasMatch())
                assetAccounts_ << account;
        }
        // A category account is preselected only when nothing is chosen yet, so a choice made
        // before the accounts arrived is kept.
        if (account_.isEmpty()) preselectCategoryAccount();
        render();
    } catch (const std::exception& e) {
        showError(e);
    }
}

void Review::fillFromAnalysis(const QJsonObject& analysis) {
    // Without a "result" object the form stays as it is.
    if (!analysis.value(QLatin1String("result")).isObject()) return;
    const QJsonObject result = js::object(analysis, QStringLiteral("result"));
    const auto textOf = [&](const char* key) {
        const QJsonValue value = result.value(QLatin1String(key));
        return value.isUndefined() || value.isNull() ? QString() : jsonText(value);
    };
    supplier_->setText(textOf("supplier"));
    number_->setText(textOf("invoiceNumber"));
    net_->setText(formAmount(textOf("net")));
    vat_->setText(formAmount(textOf("vat")));
    gross_->setText(formAmount(textOf("gross")));
    // Amounts go through `formAmount` and the date through `normalizeInvoiceDateText` before they
    // reach the fields.
    date_->setText(normalizeInvoiceDateText(textOf("invoiceDate")));
    categoryCode_ = categoryAccountCode(js::text(result, QStringLiteral("category")));
    // When the accounts are already loaded, the choice is replaced by the reading's category. When
    // they are not, `loadAccounts` makes the same preselection later, so either arrival order ends
    // with the category's account.
    if (!expenseAccounts_.isEmpty()) {
        account_.clear();
        preselectCategoryAccount();
    }
}

void Review::preselectCategoryAccount() {
    // Picks the first expense account whose code equals the category's code. With no category or
    // no match, `account_` keeps its value.
    if (categoryCode_.isEmpty()) return;
    for (const QJsonObject& account : expenseAccounts_) {
        if (js::text(account, QStringLiteral("code")) == categoryCode_) {
            account_ = js::text(account, QStringLiteral("id"));
            return;
        }
    }
}

void Review::useProposal(const QJsonObject& state) {
    // A "PROPOSED" state with a proposal object sets `proposal_`, and "AUTO_POSTED" sets
    // `autoPosted_`. Any other state changes neither, so an earlier proposal stays.
    const QString kind = js::text(state, QStringLiteral("state"));
    if (kind == QLatin1String("PROPOSED") && state.value(QLatin1String("proposal")).isObject())
        proposal_ = js::object(state, QStringLiteral("proposal"));
    else if (kind == QLatin1String("AUTO_POSTED"))
        autoPosted_ = true;
}

// ---------------------------------------------------------------------------------------------
// Actions

void Review::afterSuccess() {
    emit actionDone();
}

// Builds the invoice request. Without kept lines, one line is made from the form fields. With line
// fields, one line is made per edited row, each with its own tax code. With kept lines but no line
// fields, as after `confirmProposal`, the proposal's lines are sent as they are, with no
// deductible or asset fields. Every line uses the same `account_`.
QJsonObject Review::invoiceBody() const {
    const QString purchases = l10n::tr("Inkopen", "Purchases", "مشتريات");
    QJsonArray lines;
    if (lines_.isEmpty()) {
        QJsonObject line{{QStringLiteral("description"), purchases},
                         {QStringLiteral("expenseAccountId"), account_},
                         {QStringLiteral("net"), net_->text()},
                         {QStringLiteral("vat"), vat_->text()},
                         {QStringLiteral("taxCode"), taxCode_}};
        if (deductibleApplies(taxCode_)) {
            // The part is sent only when it reads as a whole number other than 100. For example,
            // "50" sends 50, while "100", "" or "abc" sends nothing.
            if (const auto part = wholeNumber(deductible_->text()); part && *part != 100)
                line.insert(QStringLiteral("deductiblePercent"), *part);
        }
        if (asset_->isChecked()) {
            // Months that do not read as a whole number are left out.
            if (const auto months = wholeNumber(months_->text()))
                line.insert(QStringLiteral("assetMonths"), *months);
        }
        lines.append(line);
    } else if (!lineFields_.isEmpty()) {
        for (const InvoiceLineInput& edited : editedLines()) {
            QJsonObject line{{QStringLiteral("description"), purchases},
                             {QStringLiteral("expenseAccountId"), account_},
                             {QStringLiteral("net"), edited.net},
                             {QStringLiteral("vat"), edited.vat},
                             {QStringLiteral("taxCode"), edited.taxCode}};
            if (deductibleApplies(edited.taxCode)) {
                if (const auto part = wholeNumber(deductible_->text()); part && *part != 100)
                    line.insert(QStringLiteral("deductiblePercent"), *part);
            }
            if (asset_->isChecked()) {
                if (const auto months = wholeNumber(months_->text())) line.insert(QStringLiteral("assetMonths"), *months);
            }
            lines.append(line);
        }
    } else {
        for (const QJsonObject& proposed : js::objects(lines_)) {
            lines.append(QJsonObject{{QStringLiteral("description"), purchases},
                                     {QStringLiteral("expenseAccountId"), account_},
                                     {QStringLiteral("net"), jsonText(proposed.value(QLatin1String("net")))},
                                     {QStringLiteral("vat"), jsonText(proposed.value(QLatin1String("vat")))},
                                     {QStringLiteral("taxCode"), js::text(proposed, QStringLiteral("taxCode"))}});
        }
    }
    // The invoice date is also sent as the VAT date; the currency is always EUR.
    return QJsonObject{{QStringLiteral("documentId"), documentId()},
                       {QStringLiteral("supplier"), supplier_->text().trimmed()},
                       {QStringLiteral("invoiceNumber"), number_->text().trimmed()},
                       {QStringLiteral("invoiceDate"), date_->text()},
                       {QStringLiteral("vatDate"), date_->text()},
                       {QStringLiteral("currency"), QStringLiteral("EUR")},
                       {QStringLiteral("net"), net_->text()},
                       {QStringLiteral("vat"), vat_->text()},
                       {QStringLiteral("gross"), gross_->text()},
                       {QStringLiteral("lines"), lines}};
}

// Invoice, draft entry, link: each step is done once. What an earlier try of this card created is
// kept, so a try after a failure goes on where that one stopped.
Job Review::draftSteps() {
    // The invoice is checked and created only when neither the record nor an earlier try of this
    // card has one; a problem with the input is thrown before any call is made.
    QString invoice = js::text(invoiceShown(), QStringLiteral("id"));
    if (invoice.isEmpty()) {
        const InvoiceInput input{supplier_->text(), number_->text(), date_->text(), net_->text(), vat_->text(),
                                 gross_->text(),    account_,        taxCode_,      !lines_.isEmpty(), editedLines()};
        if (const auto problem = invoiceInputProblem(input)) throw Problem(*problem);
        const QJsonObject created = co_await review::createInvoice(business_, invoiceBody());
        invoice = js::text(created, QStringLiteral("id"));
        createdInvoice_ = created;
    }
    QString entry = js::text(journal(), QStringLiteral("id"));
    // A drafted entry is reused only when it was drafted for this same invoice. The invoice id is
    // stored on it just below, so an entry for an invoice that has since changed is drafted anew.
    if (entry.isEmpty() && js::text(createdJournal_, QStringLiteral("invoiceId")) == invoice)
        entry = js::text(createdJournal_, QStringLiteral("id"));
    if (entry.isEmpty()) {
        QJsonObject drafted = co_await review::draftEntry(business_, invoice);
        entry = js::text(drafted, QStringLiteral("id"));
        drafted.insert(QStringLiteral("invoiceId"), invoice);
        createdJournal_ = drafted;
    }
    // Linking is skipped when this entry was already linked, so a retry does not link it twice.
    if (linkedJournal_ != entry) {
        co_await review::linkEntry(business_, conversation_, entry);
        linkedJournal_ = entry;
    }
}

// The approval names the version of the review it was given; without one nothing is sent, since
// an older version would only be refused.
Job Review::approveSteps(QString journal, std::optional<qint64> revision) {
    // Thrown as a `Problem`, so the message is shown and no approval is sent.
    if (!revision)
        throw Problem({QStringLiteral("Het concept staat klaar, maar de dienst gaf geen versie om goed te keuren. Er is niets "
                                      "geboekt; probeer het opnieuw."),
                       QStringLiteral("The draft is ready, but the service named no version to approve. Nothing was "
                                      "posted; try again."),
                       QStringLiteral("المسودة جاهزة، لكن الخدمة لم تحدد نسخة للموافقة عليها. لم يُرحَّل شيء؛ حاول مرة أخرى.")});
    // The key is made once per card and reused by every later approval, so a retried approval
    // carries the same key as the first.
    if (idempotencyKey_.isEmpty()) idempotencyKey_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_await review::approve(business_, conversation_, journal, *revision, idempotencyKey_);
}

namespace {
// The "revision" of a review record, when it names one.
std::optional<qint64> revisionOf(const QJsonObject& record) {
    // Only a numeric "revision" counts; a missing or text value gives none, which `approveSteps`
    // refuses.
    if (!record.value(QLatin1String("revision")).isDouble()) return std::nullopt;
    return js::integer(record, QStringLiteral("revision"));
}
}  // namespace

Job Review::saveDraft() {
    co_await draftSteps();
    afterSuccess();
}

Job Review::approveEntry() {
    // Approves the entry and version in the current record. `render` enables this button only
    // while the record has a numeric revision.
    const QString entry = js::text(journal(), QStringLiteral("id"));
    const std::optional<qint64> revision = revisionOf(record_);
    co_await approveSteps(entry, revision);
    afterSuccess();
}

Job Review::confirmProposal() {
    // Copies the proposal into the form so that `draftSteps` validates and sends exactly what was
    // shown. It then drafts, fetches a fresh record and approves the draft, all in one action.
    if (!proposal_) co_return;
    const QJsonObject proposal = *proposal_;
    const auto textOf = [&](const char* key) {
        const QJsonValue value = proposal.value(QLatin1String(key));
        return value.isUndefined() || value.isNull() ? QString() : jsonText(value);
    };
    supplier_->setText(textOf("supplier"));
    number_->setText(textOf("invoiceNumber"));
    date_->setText(textOf("invoiceDate"));
    net_->setText(formAmount(textOf("net")));
    vat_->setText(formAmount(textOf("vat")));
    gross_->setText(formAmount(textOf("gross")));
    account_ = js::text(proposal, QStringLiteral("accountId"));
    taxCode_ = js::text(proposal, QStringLiteral("taxCode"));
    const QJsonArray lines = js::array(proposal, QStringLiteral("lines"));
    // Only two or more lines are kept per rate. A single line is sent from the form's totals with
    // the proposal's tax code.
    lines_ = lines.size() >= 2 ? lines : QJsonArray();
    deductible_->setText(QStringLiteral("100"));
    {
        // Unchecking the asset box with its signals blocked keeps its handler from clearing the
        // account just taken from the proposal.
        const QSignalBlocker quiet(asset_);
        asset_->setChecked(false);
    }
    co_await draftSteps();
    const QJsonObject fresh = co_await review::record(business_, conversation_, documentId());
    const QJsonObject entry = js::object(fresh, QStringLiteral("journal"));
    // The approval names the fetched record's version, never the older one this card was given.
    if (js::text(entry, QStringLiteral("status")) == kDraft) {
        const QString entryId = js::text(entry, QStringLiteral("id"));
        const std::optional<qint64> revision = revisionOf(fresh);
        co_await approveSteps(entryId, revision);
    }
    afterSuccess();
}

// Editing keeps a proposal's lines per VAT rate (each with its own rate), so that an invoice at
// 9 % and 21 % is never made one line at one rate.
void Review::startEditing() {
    // Does nothing without a proposal. Otherwise `editing_` hides the proposal card and shows the
    // form with the proposal's account, tax code and, for two or more lines, one editable row per
    // line.
    if (!proposal_) return;
    editing_ = true;
    const QJsonArray lines = js::array(*proposal_, QStringLiteral("lines"));
    lines_ = lines.size() >= 2 ? lines : QJsonArray();
    account_ = js::text(*proposal_, QStringLiteral("accountId"));
    taxCode_ = js::text(*proposal_, QStringLiteral("taxCode"));
    buildLineFields();
    render();
}

void Review::buildLineFields() {
    // Removes the old rows first. Their widgets are deleted later, since a signal from one of them
    // may still be running.
    while (QLayoutItem* item = linesLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    lineFields_.clear();
    for (const QJsonObject& line : js::objects(lines_)) {
        auto* label = plainLabel("lineTreatment", "muted");
        auto* net = amountField("lineNet");
        auto* vat = amountField("lineVat");
        net->setText(formAmount(jsonText(line.value(QLatin1String("net")))));
        vat->setText(formAmount(jsonText(line.value(QLatin1String("vat")))));
        // `textEdited` fires only on typing, not on `setText`, so filling these fields does not
        // add them up; the call at the end does that once.
        connect(net, &QLineEdit::textEdited, this, [this] { addUpLines(); });
        connect(vat, &QLineEdit::textEdited, this, [this] { addUpLines(); });
        auto* row = new QWidget;
        auto* grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(4);
        // Under the net and VAT amounts of the invoice, with the line's treatment beside them.
        grid->addWidget(net, 0, 0);
        grid->addWidget(vat, 0, 1);
        grid->addWidget(label, 0, 2);
        for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
        linesLayout_->addWidget(row);
        lineFields_.append(LineFields{line, label, net, vat});
    }
    // The invoice's net and VAT fields are set from the fresh rows right away.
    addUpLines();
}

// The invoice's net and VAT amounts follow the lines (while every line reads as an amount).
void Review::addUpLines() {
    if (lineFields_.isEmpty()) return;
    qint64 nets = 0, vats = 0;
    for (const LineFields& fields : std::as_const(lineFields_)) {
        // If any line does not read as cents, or a sum would overflow, the totals are left as they
        // were. For example, lines of 100,00 + 21,00 and 50,00 + 4,50 set net to "150,00" and VAT
        // to "25,50".
        const auto net = cents(fields.net->text()), vat = cents(fields.vat->text());
        if (!net || !vat || qAddOverflow(nets, *net, &nets) || qAddOverflow(vats, *vat, &vats)) return;
    }
    net_->setText(centsInForm(nets));
    vat_->setText(centsInForm(vats));
}

// The typed texts are passed as they are; each line keeps the tax code of the proposal line it
// came from.
QList<InvoiceLineInput> Review::editedLines() const {
    QList<InvoiceLineInput> lines;
    for (const LineFields& fields : lineFields_)
        lines.append({fields.net->text(), fields.vat->text(), js::text(fields.line, QStringLiteral("taxCode"))});
    return lines;
}

Job Review::rejectProposal() {
    co_await review::rejectProposal(business_, documentId());
    // Once the service has refused the proposal, it is dropped along with its lines.
    // `buildLineFields` with no lines removes the edit rows, so `render` falls back to the plain
    // form.
    proposal_.reset();
    lines_ = QJsonArray();
    buildLineFields();
    afterSuccess();
}

Job Review::undoAutoPosting() {
    co_await review::undoAutoPosting(business_, documentId());
    autoPosted_ = false;
    afterSuccess();
}

Job Review::retryReading() {
    const QJsonObject fresh = co_await review::analyze(business_, documentId());
    // An empty answer keeps the earlier reading. A new one becomes the analysis shown, refills the
    // form and may bring a new proposal.
    if (!fresh.isEmpty()) {
        newerAnalysis_ = fresh;
        fillFromAnalysis(fresh);
        useProposal(js::object(fresh, QStringLiteral("proposal")));
    }
    clearLines();
    afterSuccess();
}

// ---------------------------------------------------------------------------------------------
// What the card shows

void Review::resizeEvent(QResizeEvent* event) {
    // The photo is scaled to the card's width, so a new width needs a new scaling.
    Screen::resizeEvent(event);
    renderPhoto();
}

void Review::renderPhoto() {
    if (image_.isNull()) {
        photo_->clear();
        photo_->hide();
        return;
    }
    // The image is fitted inside the card's width and the fixed height while keeping its shape.
    // For example, a 311 by 440 image in a 600-pixel-wide card is shown at about 156 by 220.
    const int width = qMax(1, contentsRect().width());
    photo_->setPixmap(QPixmap::fromImage(
        image_.scaled(QSize(width, kPhotoHeight), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    photo_->setFixedHeight(kPhotoHeight);
    photo_->show();
}

void Review::render() {
    const bool working = busy();
    const QJsonObject reading = analysis();
    const QString state = js::text(reading, QStringLiteral("state"));
    const QJsonObject invoice = invoiceShown();
    const QJsonObject entry = journal();
    const QString entryStatus = js::text(entry, QStringLiteral("status"));
    const bool hasInvoice = !js::text(invoice, QStringLiteral("id")).isEmpty();
    const bool hasEntry = !js::text(entry, QStringLiteral("id")).isEmpty();

    title_->setText(l10n::tr("Factuur controleren", "Review invoice", "مراجعة الفاتورة"));
    readingOnlyNote_->setText(l10n::tr("Alleen lezen. Deze persoonlijke factuur wordt niet geboekt en niet voor de btw gebruikt.",
                                       "Reading only. This personal invoice is not booked or used for VAT.",
                                       "للقراءة فقط. لا تُقيَّد هذه الفاتورة الشخصية ولا تُستخدم لضريبة القيمة المضافة."));
    readingOnlyNote_->setVisible(readingOnly_);
    status_->setText(reviewStatusText(reading, aiReading_, readingOnly_));

    retry_->setText(l10n::tr("Opnieuw uitlezen", "Retry reading", "إعادة القراءة"));
    // Retrying is offered only before any invoice exists, after a failed or unavailable reading,
    // and when the reading configuration is known to use the provider checked in `loadConfig`.
    retry_->setVisible(!hasInvoice && (state == QLatin1String("FAILED") || state == QLatin1String("UNAVAILABLE")) &&
                       aiReading_ == true);
    retry_->setEnabled(!working);

    autoTitle_->setText(l10n::tr("Automatisch geboekt", "Posted automatically", "رُحِّل تلقائيًا"));
    autoText_->setText(l10n::tr("Volgens je instelling voor dit soort facturen.",
                                "Following your setting for this invoice type.",
                                "وفق إعدادك لهذا النوع من الفواتير."));
    undo_->setText(l10n::tr("Ongedaan maken", "Undo", "تراجع"));
    undo_->setEnabled(!working);
    autoCard_->setVisible(autoPosted_ && !readingOnly_);

    // One of three: the proposal, the invoice made, or the form.
    const bool showProposal = !hasInvoice && proposal_ && !editing_ && !readingOnly_;
    // The old proposal card is detached and deleted on every render, and a new one is built with
    // the current busy state, so its buttons follow `busy()`.
    if (proposalCard_) {
        proposalCard_->hide();
        proposalSlot_->removeWidget(proposalCard_);
        proposalCard_->setParent(nullptr);
        proposalCard_->deleteLater();
        proposalCard_ = nullptr;
    }
    if (showProposal) {
        proposalCard_ = new ProposalCard(*proposal_, working);
        connect(proposalCard_, &ProposalCard::confirmRequested, this, [this] { act(&Review::confirmProposal); });
        connect(proposalCard_, &ProposalCard::editRequested, this, [this] { startEditing(); });
        connect(proposalCard_, &ProposalCard::rejectRequested, this, [this] { act(&Review::rejectProposal); });
        proposalSlot_->addWidget(proposalCard_);
    }
    invoiceLine_->setVisible(hasInvoice);
    alignOnReadingSide(invoiceLine_);
    if (hasInvoice) {
        // These keys are written with underscores, unlike the camel-case keys of the proposal and
        // analysis.
        invoiceLine_->setText(js::text(invoice, QStringLiteral("supplier")) + QStringLiteral(" · ") +
                              js::text(invoice, QStringLiteral("invoice_number")) + QStringLiteral(" · ") +
                              l10n::ltr(euro(invoice.value(QLatin1String("gross_cents")))));
    }
    // The form appears only when there is neither a proposal card nor an invoice.
    form_->setVisible(!showProposal && !hasInvoice);
    renderForm();

    draft_->setText(l10n::tr("Opslaan en concept maken", "Save and create draft", "حفظ وإنشاء مسودة"));
    // The draft button appears while there is no entry, outside reading-only mode, and when there
    // is no proposal, it is being edited, or an invoice already exists; an unedited proposal is
    // saved through its own confirm button instead.
    draft_->setVisible(!hasEntry && !readingOnly_ && (!proposal_ || editing_ || hasInvoice));
    draft_->setEnabled(!working);

    const bool draftEntry = entryStatus == kDraft && !readingOnly_;
    draftNote_->setText(l10n::t(QStringLiteral("مسودة فقط. راجع الأرقام قبل الموافقة الصريحة.")));
    draftNote_->setVisible(draftEntry);
    approve_->setText(l10n::t(QStringLiteral("أوافق على ترحيل هذا القيد")));
    approve_->setVisible(draftEntry);
    // Approval also needs a numeric revision in the record, matching what `approveSteps` requires.
    approve_->setEnabled(!working && record_.value(QLatin1String("revision")).isDouble());
    posted_->setText(l10n::t(QStringLiteral("✓ تم الترحيل. اسأل عن الربح لترى التحديث.")));
    posted_->setVisible(entryStatus == kPosted);
    progress_->setVisible(working);
}

void Review::renderForm() {
    supplierLabel_->setText(l10n::tr("Leverancier", "Supplier", "المورد"));
    numberLabel_->setText(l10n::tr("Factuurnummer", "Invoice number", "رقم الفاتورة"));
    dateLabel_->setText(l10n::tr("Datum JJJJ-MM-DD", "Date YYYY-MM-DD", "التاريخ YYYY-MM-DD"));
    netLabel_->setText(l10n::t(QStringLiteral("الصافي €")));
    vatLabel_->setText(l10n::tr("Btw €", "VAT €", "الضريبة €"));
    grossLabel_->setText(l10n::tr("Totaal €", "Total €", "الإجمالي €"));
    const bool working = busy();
    // The invoice fields are disabled while an action runs, so the values being sent cannot change
    // under it.
    for (QLineEdit* field : {supplier_, number_, date_, net_, vat_, gross_}) field->setEnabled(!working);

    linesBox_->setVisible(!lineFields_.isEmpty());
    bookingFields_->setVisible(!readingOnly_);
    // Reading-only cards hide the booking fields, so the rest is not needed.
    if (readingOnly_) return;
    const bool asAsset = asset_->isChecked();
    asset_->setText(l10n::tr("Bedrijfsmiddel (afschrijven)", "Business asset (depreciate)", "أصل تجاري (إهلاك)"));
    asset_->setEnabled(!working);
    assetHint_->setText(l10n::tr("Voor aankopen die meerdere jaren meegaan, meestal vanaf €450.",
                                 "For purchases that last several years, usually from €450.",
                                 "للمشتريات التي تدوم عدة سنوات، عادةً من 450 €."));
    monthsLabel_->setText(l10n::tr("Afschrijven over maanden", "Depreciate over months", "الإهلاك على عدد الأشهر"));
    monthsLabel_->setVisible(asAsset);
    months_->setVisible(asAsset);
    months_->setEnabled(!working);

    accountLabel_->setText(asAsset ? l10n::tr("Soort bedrijfsmiddel", "Asset type", "نوع الأصل")
                                   : l10n::t(QStringLiteral("فئة المصروف")));
    {
        const QSignalBlocker quiet(accountBox_);
        // Rebuilt from the asset or expense list on each render with signals blocked. When
        // `account_` is not in the list, the index is -1 and the placeholder shows.
        accountBox_->clear();
        int chosen = -1;
        for (const QJsonObject& account : asAsset ? assetAccounts_ : expenseAccounts_) {
            const QString id = js::text(account, QStringLiteral("id"));
            if (id == account_) chosen = accountBox_->count();
            accountBox_->addItem(accountItem(account), id);
        }
        accountBox_->setPlaceholderText(accountLabel_->text());
        accountBox_->setCurrentIndex(chosen);
        accountBox_->setEnabled(!working);
    }
    // Edited lines carry their own treatment each: the one choice gives way to them.
    const bool perLine = !lineFields_.isEmpty();
    // The tax codes that decide the hints: the single chosen code, or each edited line's code when
    // there are line fields.
    QStringList codes{taxCode_};
    if (perLine) {
        codes.clear();
        for (const LineFields& fields : std::as_const(lineFields_)) {
            const QString code = js::text(fields.line, QStringLiteral("taxCode"));
            codes << code;
            QString text = l10n::tr("btw %1%", "VAT %1%", "الضريبة %1%").arg(jsonText(fields.line.value(QLatin1String("rate"))));
            // A line's label is its treatment's text when the code is known, and otherwise "VAT"
            // followed by the line's rate.
            for (const VatTreatment& treatment : vatTreatments())
                if (treatment.code == code) text = treatment.text();
            fields.label->setText(text);
            fields.net->setPlaceholderText(netLabel_->text());
            fields.net->setAccessibleName(text + QStringLiteral(" · ") + netLabel_->text());
            fields.vat->setPlaceholderText(vatLabel_->text());
            fields.vat->setAccessibleName(text + QStringLiteral(" · ") + vatLabel_->text());
            fields.net->setEnabled(!working);
            fields.vat->setEnabled(!working);
        }
    }
    // With per-line rows, the invoice's net and VAT are sums kept by `addUpLines`, so they cannot
    // be typed in.
    net_->setReadOnly(perLine || readingOnly_);
    vat_->setReadOnly(perLine || readingOnly_);
    const auto anyCode = [&](auto rule) {
        for (const QString& code : std::as_const(codes))
            if (rule(code)) return true;
        return false;
    };
    treatmentLabel_->setVisible(!perLine);
    treatmentBox_->setVisible(!perLine);
    treatmentLabel_->setText(l10n::tr("Btw-behandeling", "VAT treatment", "المعاملة الضريبية"));
    {
        const QSignalBlocker quiet(treatmentBox_);
        treatmentBox_->clear();
        int chosen = -1;
        for (const VatTreatment& treatment : vatTreatments()) {
            if (treatment.code == taxCode_) chosen = treatmentBox_->count();
            treatmentBox_->addItem(treatment.text(), treatment.code);
        }
        treatmentBox_->setPlaceholderText(treatmentLabel_->text());
        treatmentBox_->setCurrentIndex(chosen);
        treatmentBox_->setEnabled(!working);
    }
    reverseHint_->setText(l10n::tr("De leverancier rekent geen btw; Quorvel geeft die aan en trekt die weer af. Vul btw 0 in.",
                                   "The supplier charges no VAT; Quorvel declares it and deducts it again. Enter VAT 0.",
                                   "لا يحتسب المورد الضريبة؛ يصرّح بها Quorvel ثم يخصمها مجددًا. أدخل 0 للضريبة."));
    // The reverse-charge hint appears when any code starts with "RC_", and the deductible field
    // when any code is "INPUT_" or "RC_". For example, lines at "INPUT_..." and "EXEMPT..." show
    // only the deductible field.
    const bool reverse = anyCode([](const QString& code) { return startsWith(code, "RC_"); });
    const bool deductible = anyCode([](const QString& code) { return deductibleApplies(code); });
    reverseHint_->setVisible(reverse);
    deductibleLabel_->setText(l10n::tr("Aftrekbaar deel %", "Deductible part %", "الجزء القابل للخصم %"));
    deductibleLabel_->setVisible(deductible);
    deductible_->setVisible(deductible);
    deductible_->setEnabled(!working);
}

}  // namespace quorvel
