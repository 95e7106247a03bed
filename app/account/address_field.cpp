/*
 * Shows two states: while nothing is chosen, the entry widgets (postcode and number, a search with
 * a suggestion list, and by-hand input that appears after a failed look-up); once something is
 * chosen, a card with that address and a button that clears it. Edits to postcode or number
 * restart a 350 ms single-shot timer that runs lookup(), and search text longer than two
 * characters restarts a 300 ms timer that runs search(). The Loaders lookups_ and searches_ drop
 * an answer that is still on its way when they are reset. Every change of state ends in render(),
 * which rebuilds texts, visibility and the list. Choosing goes through set(), which emits
 * addressChanged; by-hand input emits that signal directly.
 */
#include "account/address_field.h"

#include "account/calls.h"
#include "ui/load.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kLookupDelayMs = 350;
constexpr int kSearchDelayMs = 300;
// Text typed by hand is reported only from this many characters on, counted after trimming.
constexpr int kManualMinimum = 5;

// Every input starts at 120 characters; the postcode and number fields narrow this after creation.
QLineEdit* input(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(120);
    return edit;
}
}  // namespace

AddressField::AddressField(l10n::Text label, const QString& initial, QWidget* parent)
    : AddressField(std::move(label), initial, account::addressNetwork(), parent) {}

AddressField::AddressField(l10n::Text label, const QString& initial, QNetworkAccessManager& web, QWidget* parent)
    : Screen(parent), labelText_(std::move(label)), web_(web) {
    setObjectName(QStringLiteral("addressField"));
    // Only a non-blank initial value counts as a choice, so a blank one opens the field in its
    // entry state.
    if (!initial.trimmed().isEmpty()) chosen_ = initial;

    lookupTimer_ = new QTimer(this);
    lookupTimer_->setSingleShot(true);
    // A single-shot timer started again on each edit fires once the typing pauses, so only the
    // last pause triggers a look-up.
    connect(lookupTimer_, &QTimer::timeout, this, [this] { lookup(); });
    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    // The text is read when the timer fires, not when it was started, so the search is for what
    // stands after the pause.
    connect(searchTimer_, &QTimer::timeout, this, [this] { search(search_->text()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    label_ = fieldLabel();
    label_->setObjectName(QStringLiteral("addressLabel"));
    layout->addWidget(label_);

    // While nothing is chosen: postcode and number, the search with its suggestions, and by hand.
    entry_ = new QWidget;
    entry_->setObjectName(QStringLiteral("addressEntry"));
    auto* entry = new QVBoxLayout(entry_);
    entry->setContentsMargins(0, 0, 0, 0);
    entry->setSpacing(6);
    auto* row = new QGridLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setHorizontalSpacing(12);
    row->setVerticalSpacing(4);
    postcode_ = input("postcode");
    postcode_->setMaxLength(8);
    postcode_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    keepLeftToRight(postcode_);
    number_ = input("houseNumber");
    number_->setMaxLength(12);
    number_->setInputMethodHints(Qt::ImhNoPredictiveText);
    keepLeftToRight(number_);
    postcodeLabel_ = fieldLabel(postcode_);
    numberLabel_ = fieldLabel(number_);
    theme::setRole(postcodeLabel_, "muted");
    theme::setRole(numberLabel_, "muted");
    row->addWidget(postcodeLabel_, 0, 0);
    row->addWidget(numberLabel_, 0, 1);
    row->addWidget(postcode_, 1, 0);
    row->addWidget(number_, 1, 1);
    row->setColumnStretch(0, 1);
    row->setColumnStretch(1, 1);
    entry->addLayout(row);
    progress_ = progressBar(QStringLiteral("lookupProgress"));
    entry->addWidget(progress_);
    search_ = input("addressSearch");
    search_->setClearButtonEnabled(true);
    keepLeftToRight(search_);
    searchLabel_ = fieldLabel(search_);
    theme::setRole(searchLabel_, "muted");
    entry->addWidget(searchLabel_);
    entry->addWidget(search_);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("suggestions"));
    list_->setLayoutDirection(Qt::LeftToRight);
    list_->setFocusPolicy(Qt::NoFocus);  // the search field keeps the keyboard; arrows move through the list
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    theme::setRole(list_, "suggestions");
    entry->addWidget(list_);
    manualInput_ = input("manualAddress");
    keepLeftToRight(manualInput_);
    manualLabel_ = fieldLabel(manualInput_);
    theme::setRole(manualLabel_, "muted");
    entry->addWidget(manualLabel_);
    entry->addWidget(manualInput_);
    layout->addWidget(entry_);

    // The chosen address.
    chosenCard_ = card("card-success");
    chosenCard_->setObjectName(QStringLiteral("chosenAddress"));
    auto* chosenRow = new QHBoxLayout(chosenCard_);
    chosenRow->setContentsMargins(14, 10, 8, 10);
    chosenText_ = paragraph("success-strong");
    chosenText_->setObjectName(QStringLiteral("chosenText"));
    chosenText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    chosenRow->addWidget(chosenText_, 1);
    other_ = linkButton("otherAddress");
    chosenRow->addWidget(other_, 0, Qt::AlignVCenter);
    layout->addWidget(chosenCard_);
    label_->setBuddy(chosenCard_);

    const QList<QWidget*> chain = focusChain();
    // Links neighbours pairwise, so the order runs postcode, number, search, by hand, other.
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);

    connect(postcode_, &QLineEdit::textEdited, this, [this] { restartLookup(); });
    connect(number_, &QLineEdit::textEdited, this, [this] { restartLookup(); });
    connect(search_, &QLineEdit::textChanged, this, &AddressField::onSearch);
    // The search field keeps focus while the list cannot take it; this filter turns its arrow,
    // Enter and Escape keys into list moves.
    search_->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseSuggestion(list_->row(item)); });
    connect(manualInput_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString trimmed = text.trimmed();
        // Emitted on every edit without setting chosen_, so the entry stays visible; "Ab 1" (4
        // characters) reports none, while "Dorp 1" (6) reports the text.
        emit addressChanged(trimmed.size() >= kManualMinimum ? std::optional<QString>(trimmed) : std::nullopt);
    });
    connect(other_, &QPushButton::clicked, this, [this] {
        set(std::nullopt);
        postcode_->setFocus();
    });
    render();
}

AddressField::~AddressField() = default;

QList<QWidget*> AddressField::focusChain() const { return {postcode_, number_, search_, manualInput_, other_}; }

// The owner is told even when the address equals the one already chosen; the suggestions are
// emptied in every case.
void AddressField::set(const std::optional<QString>& address) {
    chosen_ = address;
    suggestions_.clear();
    render();
    emit addressChanged(address);
}

void AddressField::restartLookup() {
    // An answer still on its way was asked for what is no longer typed.
    lookups_.reset();
    // Starting a running single-shot timer again resets its delay; the render() after the reset
    // hides the progress bar of the dropped look-up.
    lookupTimer_->start(kLookupDelayMs);
    render();
}

// textChanged also fires on text set by code. Three trimmed characters start a search: "Ker" is
// searched after 300 ms, while "Ke" empties the list, including hits left by a look-up.
void AddressField::onSearch(const QString& text) {
    searches_.reset();
    searchTimer_->stop();
    if (text.trimmed().size() > 2) {
        searchTimer_->start(kSearchDelayMs);
    } else {
        suggestions_.clear();
        render();
    }
}

namespace {

// The hits of a look-up, or none when it failed.
QCoro::Task<std::optional<QList<account::AddressHit>>> lookupOrNone(QNetworkAccessManager& web, account::AddressQuery query) {
    // Turns a thrown failure into an empty optional, so the Loader's callback tells failure apart
    // from an empty list of hits.
    try {
        QList<account::AddressHit> hits = co_await account::lookupAddress(web, query);
        co_return hits;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// The suggested lines, or none when the search failed.
QCoro::Task<std::optional<QStringList>> suggestionsOrNone(QNetworkAccessManager& web, QString text) {
    try {
        QStringList lines = co_await account::suggestAddresses(web, text);
        co_return lines;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace

Job AddressField::lookup() {
    const auto query = account::parseAddressQuery(postcode_->text(), number_->text());
    // An incomplete or malformed postcode or number asks nothing and shows no progress.
    if (!query) co_return;
    // A copy is taken so the callback matches against exactly what was asked, even if the fields
    // change later.
    const account::AddressQuery asked = *query;
    // Taken only while the typed postcode and number stand and no choice was made since.
    const auto take = [this, asked](std::optional<QList<account::AddressHit>> hits) {
        if (!hits) {
            // A failed look-up reveals the by-hand input; nothing in this file hides it again.
            manual_ = true;
            render();
            return;
        }
        const std::optional<QString> match = account::matchAddress(*hits, asked);
        set(match);
        if (!match) {
            // With no match every hit becomes a suggestion; typing 12 against hits 12A and 12B
            // matches neither, so both are offered.
            for (const auto& hit : *hits) suggestions_ << hit.line;
            render();
        }
    };
    const Job looking = lookups_.run(lookupOrNone(web_, asked), take);
    // Rendering after run() has started shows the progress bar, because lookups_.running() is now
    // true.
    render();
    co_await looking;
}

// Not itself a coroutine: the text is handed by value to suggestionsOrNone, and the Job that run()
// returns is passed back.
Job AddressField::search(QString text) {
    const auto take = [this](std::optional<QStringList> lines) {
        if (!lines) return;  // the suggestions stay as they were
        suggestions_ = *lines;
        render();
        // Clearing the current row makes the first Down select row 0, because the filter moves
        // from -1 to 0.
        if (!suggestions_.isEmpty() && search_->hasFocus()) list_->setCurrentRow(-1);
    };
    return searches_.run(suggestionsOrNone(web_, text), take);
}

void AddressField::chooseSuggestion(int row) {
    // The row can be -1 (no current row) or out of date with the list, and such rows are ignored.
    if (row < 0 || row >= suggestions_.size()) return;
    // What the user picked stands: a look-up or search still on its way is not shown over it.
    lookups_.reset();
    searches_.reset();
    lookupTimer_->stop();
    searchTimer_->stop();
    set(suggestions_.at(row));
}

// Keys are taken over only while suggestions are shown; any other key, or Enter with no current
// row, passes on to the line edit.
bool AddressField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress && !suggestions_.isEmpty()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int count = list_->count();
        switch (key->key()) {
        case Qt::Key_Down:
            // Wraps around: with 3 rows, Down from row 2 or from no row (-1) goes to row 0.
            list_->setCurrentRow(list_->currentRow() + 1 < count ? list_->currentRow() + 1 : 0);
            return true;
        case Qt::Key_Up:
            // With 3 rows, Up from row 0 or from no row goes to row 2.
            list_->setCurrentRow(list_->currentRow() > 0 ? list_->currentRow() - 1 : count - 1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (list_->currentRow() >= 0) {
                chooseSuggestion(list_->currentRow());
                return true;
            }
            break;
        case Qt::Key_Escape:
            searches_.reset();  // and a search still on its way does not bring the list back
            searchTimer_->stop();
            suggestions_.clear();
            render();
            return true;
        default:
            break;
        }
    }
    return Screen::eventFilter(watched, event);
}

void AddressField::render() {
    // Every text is set again on each render, so a change of language shows at the next render.
    label_->setText(labelText_());
    const bool hasChoice = chosen_.has_value();
    entry_->setVisible(!hasChoice);
    chosenCard_->setVisible(hasChoice);
    chosenText_->setText(hasChoice ? l10n::ltr(*chosen_) : QString());
    chosenCard_->setAccessibleName(labelText_());
    chosenCard_->setAccessibleDescription(chosen_.value_or(QString()));
    other_->setText(l10n::tr("Ander adres", "Other address", "عنوان آخر"));
    other_->setToolTip(other_->text());

    postcodeLabel_->setText(l10n::tr("Postcode", "Postcode", "الرمز البريدي"));
    postcode_->setPlaceholderText(QStringLiteral("1234 AB"));
    postcode_->setAccessibleName(labelText_() + QStringLiteral(": ") + postcodeLabel_->text());
    numberLabel_->setText(l10n::tr("Huisnummer", "House number", "رقم المنزل"));
    number_->setPlaceholderText(QStringLiteral("12A"));
    number_->setAccessibleName(labelText_() + QStringLiteral(": ") + numberLabel_->text());
    progress_->setVisible(lookups_.running());
    searchLabel_->setText(l10n::tr("Of zoek op straat en huisnummer", "Or search street and number",
                                   "أو ابحث بالشارع ورقم المنزل"));
    search_->setAccessibleName(labelText_() + QStringLiteral(": ") + searchLabel_->text());

    // The list is rebuilt from suggestions_, and the highlighted row is kept only if it still
    // exists: row 4 is dropped when 3 rows remain.
    const int current = list_->currentRow();
    list_->clear();
    for (const QString& line : suggestions_) list_->addItem(line);
    if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
    list_->setVisible(!suggestions_.isEmpty());
    // As tall as its rows, no taller.
    if (list_->count() > 0)
        list_->setFixedHeight(list_->sizeHintForRow(0) * list_->count() + 2 * list_->frameWidth() + 12);
    list_->setAccessibleName(l10n::tr("Adressuggesties", "Address suggestions", "اقتراحات العناوين"));

    manualLabel_->setText(l10n::tr("Adres (handmatig)", "Address (by hand)", "العنوان (يدويًا)"));
    manualInput_->setAccessibleName(labelText_() + QStringLiteral(": ") + manualLabel_->text());
    // The by-hand pair stays hidden until a look-up has failed.
    manualLabel_->setVisible(manual_);
    manualInput_->setVisible(manual_);
}

}  // namespace quorvel
