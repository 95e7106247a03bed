/*
 * Builds the office screen and keeps it in step with one loaded overview: reload fetches it
 * through the Loader, then renderCards rebuilds the client list and render refreshes every text,
 * count and visibility. The list lives in one of two views, cards or table, chosen by applyWidth
 * from the window width; renderCards fills the chosen one and empties the other. tableClients_
 * holds the clients behind the table's rows, so a row position leads back to its client. The
 * statistics boxes set filter_ through choose, which rebuilds with the new filter. Opening a
 * client, the account page and sign-out are coroutine jobs that end in a signal or a pushed page.
 */
#include "office/office_page.h"

#include "account/sections.h"
#include "core/api.h"
#include "core/business.h"
#include "core/formats.h"
#include "core/json.h"
#include "core/l10n.h"
#include "office/calls.h"
#include "ui/cards.h"
#include "ui/form.h"
#include "ui/language_picker.h"
#include "ui/page_stack.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The table's columns, read from the rows renderTable makes of the clients.
QList<Col> clientColumns() {
    // Each title is a function, so it gives the words of the language in force when it is called.
    // Each getter reads the member of that name from a row made by clientRow; the tasks column
    // alone has its flag set.
    return {Col{[] { return l10n::tr("Klant", "Client", "العميل"); }, 4, false, books::textOf(QStringLiteral("name"))},
            Col{[] { return l10n::tr("Rol", "Role", "الدور"); }, 2, false, books::textOf(QStringLiteral("role"))},
            Col{[] { return l10n::tr("Volgende termijn", "Next deadline", "الموعد التالي"); }, 2, false,
                books::textOf(QStringLiteral("deadline"))},
            Col{[] { return l10n::tr("Btw", "VAT", "الضريبة"); }, 4, false, books::textOf(QStringLiteral("vat"))},
            Col{[] { return l10n::tr("Taken", "Tasks", "المهام"); }, 2, true, books::textOf(QStringLiteral("tasks"))}};
}

// A client as a row of the table: the texts of the current language, the deadline as an ISO date
// (so that it sorts by day), the tasks as one number.
QJsonObject clientRow(const QJsonObject& client, const QString& today) {
    // The VAT text follows the access: the two-step note, the VAT line and its deadline when
    // access is OK, else the role note. The deadline stays empty unless access is OK.
    const QString access = js::str(client, QStringLiteral("access"));
    QString vat;
    QString deadline;
    if (access == QLatin1String("TWO_STEP_REQUIRED")) {
        vat = l10n::tr("Inloggen in twee stappen nodig", "Two-step sign-in needed", "يلزم تسجيل الدخول بخطوتين");
    } else if (access == QLatin1String("OK")) {
        if (const auto line = office::vatLine(client, today)) vat = line->text;
        deadline = js::str(client.value(QStringLiteral("vat")).toObject(), QStringLiteral("deadline"));
    } else {
        vat = l10n::tr("Geen cijfers voor jouw rol", "No figures for your role", "لا أرقام لدورك");
    }
    const QJsonValue activation = client.value(QStringLiteral("activation"));
    // Only a client whose access is OK but who has no "vat" object reaches here with an empty
    // text, so the pending note never covers another message.
    if (vat.isEmpty() && activation.isString() && activation.toString() != QLatin1String("ACTIVE"))
        vat = l10n::tr("Verificatie loopt nog", "Verification still pending", "التحقق لا يزال قيد الانتظار");
    // Sums the counts of all the client's tasks: tasks with counts 3 and 4 give 7.
    qint64 tasks = 0;
    for (const QJsonObject& task : js::objects(js::array(client, QStringLiteral("tasks"))))
        tasks += js::count(task, QStringLiteral("count"));
    QJsonObject row{{QStringLiteral("name"), js::str(client, QStringLiteral("name"))},
                    {QStringLiteral("role"), office::roleLabel(js::str(client, QStringLiteral("role")))},
                    {QStringLiteral("vat"), vat},
                    {QStringLiteral("tasks"), tasks}};
    // Without a deadline the member is left out rather than set to an empty string.
    if (!deadline.isEmpty()) row.insert(QStringLiteral("deadline"), deadline);
    return row;
}

}  // namespace

OfficePage::OfficePage(Api& api, QWidget* parent) : RootScreen(parent), api_(api) {
    setObjectName(QStringLiteral("office"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTopBar());

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("page"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content_ = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 24);
    column->setSpacing(14);
    // The content sits in a column centred at 820 pixels wide; applyWidth widens it to 1200 for
    // the table.
    scroll->setWidget(centredColumn(content, 820));
    outer->addWidget(scroll, 1);

    // Top to bottom: the loading and reloading bars and the error line, the header with refresh,
    // the statistics, then the cards, the table, the empty note and the office note.
    column->addWidget(loader_.waitingBar());
    column->addWidget(loader_.reloadingBar());
    column->addWidget(errorLine());
    loader_.setFailureText({QStringLiteral("Kon het overzicht niet laden"), QStringLiteral("Could not load the overview"),
                            QStringLiteral("تعذر تحميل النظرة العامة")});

    auto* headerRow = new QHBoxLayout;
    header_ = paragraph("muted");
    header_->setObjectName(QStringLiteral("officeHeader"));
    headerRow->addWidget(header_, 1);
    refresh_ = linkButton("refresh");
    connect(refresh_, &QPushButton::clicked, this, &OfficePage::reload);
    headerRow->addWidget(refresh_);
    column->addLayout(headerRow);
    column->addWidget(buildStatistics());

    cards_ = new QWidget;
    cardsLayout_ = new QVBoxLayout(cards_);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(10);
    column->addWidget(cards_);
    // The table reports a click by row position; the bounds check keeps a position outside
    // tableClients_ from opening anything.
    table_ = books::recordTable(clientColumns(), {}, [this](int row) {
        if (row >= 0 && row < tableClients_.size()) open(tableClients_[row]);
    }, QStringLiteral("clients"));
    table_.widget->setObjectName(QStringLiteral("clientTable"));
    table_.widget->setMinimumHeight(420);
    // Hidden from the start, since wide_ starts false and render decides which view shows.
    table_.widget->hide();
    column->addWidget(table_.widget, 1);
    empty_ = paragraph("muted");
    empty_->setObjectName(QStringLiteral("nothingToDo"));
    column->addWidget(empty_);
    note_ = paragraph("muted");
    note_->setObjectName(QStringLiteral("officeNote"));
    column->addWidget(note_);
    // The stretch must stay the column's last item: applyWidth sets its factor by the index
    // count() - 1.
    column->addStretch(1);
    column_ = column;
    // Fills the texts now; the counts and lists stay hidden until the loader reports the overview
    // as loaded.
    render();
}

// Wide windows get the table, narrow ones the cards; the one not shown is not kept up to date.
void OfficePage::applyWidth() {
    // Measured on the whole window, not on this page: 1000 pixels or more is wide.
    const bool wide = window()->width() >= wideFrom;
    // Only a change of side rebuilds anything, so resizing within one side costs nothing.
    if (wide == wide_) return;
    wide_ = wide;
    content_->setMaximumWidth(wide ? 1200 : 820);
    // Wide: the trailing spacer gives up its share so the table, added with stretch 1, takes the
    // free height; narrow: the spacer takes it below the cards.
    column_->setStretch(column_->count() - 1, wide ? 0 : 1);
    // renderCards fills the view of the new side and empties the other before render shows it.
    renderCards();
    render();
}

void OfficePage::resizeEvent(QResizeEvent* event) {
    RootScreen::resizeEvent(event);
    applyWidth();
}

// The top bar: the title, the language, the account page and sign-out.
QWidget* OfficePage::buildTopBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("officeBar"));
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(16, 10, 12, 6);
    layout->setSpacing(6);
    auto* first = new QHBoxLayout;
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("officeTitle"));
    theme::setRole(title_, "title");
    first->addWidget(title_, 1);
    first->addWidget(languagePicker());
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    second->addStretch(1);
    account_ = secondaryButton("myAccount");
    connect(account_, &QPushButton::clicked, this, [this] { openAccount(); });
    second->addWidget(account_);
    signOut_ = secondaryButton("signOut");
    connect(signOut_, &QPushButton::clicked, this, [this] { signOut(); });
    second->addWidget(signOut_);
    layout->addLayout(second);
    return bar;
}

// The statistics row: four boxes, each a count above its label; a box selects its filter, or all
// clients again when its filter is already selected. Both VAT boxes select the same filter.
QWidget* OfficePage::buildStatistics() {
    statistics_ = new QWidget;
    statistics_->setObjectName(QStringLiteral("statistics"));
    auto* grid = new QGridLayout(statistics_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // Each box carries the totals member it shows (its key), the role of its figure and the filter
    // it selects.
    struct StatBox {
        const char* key;
        const char* figureRole;
        office::Filter filter;
    };
    const StatBox statBoxes[] = {{"vatOverdue", "count-error", office::Filter::Vat},
                          {"vatDueSoon", "count-warning", office::Filter::Vat},
                          {"openTasks", "count-brand", office::Filter::Tasks},
                          {"noAccess", "count", office::Filter::Setup}};
    int index = 0;
    for (const StatBox& stat : statBoxes) {
        auto* box = new QPushButton;
        box->setObjectName(QStringLiteral("box:") + QLatin1String(stat.key));
        box->setCheckable(true);
        box->setAutoDefault(false);
        theme::setRole(box, "tile");
        auto* inner = new QVBoxLayout(box);
        inner->setContentsMargins(14, 10, 14, 10);
        inner->setSpacing(2);
        auto* figure = new QLabel;
        figure->setObjectName(QStringLiteral("figure"));
        theme::setRole(figure, stat.figureRole);
        // Clicks on the figure pass through to the button under it.
        figure->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* label = cardLine("label", "muted");
        inner->addWidget(figure);
        inner->addWidget(label);
        const office::Filter filter = stat.filter;
        connect(box, &QPushButton::clicked, this, [this, filter] { choose(filter); });
        // Two boxes per row: positions 0, 1, 2 and 3 go to cells (0,0), (0,1), (1,0) and (1,1).
        grid->addWidget(box, index / 2, index % 2);
        // The key serves render twice: as the totals member to count and as the choice of the
        // box's label.
        boxes_.append({box, QString::fromLatin1(stat.key), stat.filter});
        ++index;
    }
    return statistics_;
}

// The first load waits until the page is first shown.
void OfficePage::firstShown() { reload(); }

void OfficePage::reload() {
    // The continuation runs only with an answer; a failure is left to the loader and its failure
    // text, and the old overview stays meanwhile.
    loader_.run(office::overview(api_), [this](QJsonObject overview) {
        overview_ = std::move(overview);
        clearLines();
        renderCards();
        render();
    });
}

void OfficePage::choose(office::Filter filter) {
    // Choosing the selected filter again returns to All; as both VAT boxes share Filter::Vat,
    // clicking either while VAT is selected clears it.
    filter_ = filter_ == filter ? office::Filter::All : filter;
    renderCards();
    // A checkable button toggles itself on click; render then sets every box's checked state from
    // filter_.
    render();
}

QStringList OfficePage::shownClients() const {
    QStringList names;
    // Wide: the names in the order the table's model gives them, which may differ from
    // tableClients_ once sorted; column 0's Qt::UserRole is read as the row's position in
    // tableClients_.
    if (wide_) {
        const QAbstractItemModel* model = table_.view->model();
        // Before the overview loads the table is hidden and no names are given.
        if (!table_.widget->isVisibleTo(this)) return names;
        for (int row = 0; row < model->rowCount(); ++row) {
            const int given = model->index(row, 0).data(Qt::UserRole).toInt();
            // QList::value gives an empty object for a position out of range, which yields an
            // empty name.
            names << js::str(tableClients_.value(given), QStringLiteral("name"));
        }
        return names;
    }
    // Narrow: the cards in layout order; the name comes from the label's "name" property because
    // its text also holds the role.
    for (int i = 0; i < cardsLayout_->count(); ++i)
        if (auto* card = cardsLayout_->itemAt(i)->widget())
            if (auto* name = card->findChild<QLabel*>(QStringLiteral("clientName"))) names << name->property("name").toString();
    return names;
}

// The cards (or the table's rows) of the clients the filter keeps, in the service's order.
void OfficePage::renderCards() {
    // Records the language of the cards so render can tell when they must be made again.
    cardsLanguage_ = static_cast<int>(appLanguage().value());
    // Cards leave the layout at once and are deleted later, so count() is right straight after
    // while the widgets may live until the event loop runs.
    while (QLayoutItem* item = cardsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const QString today = amsterdamToday();
    // The cards are emptied on both sides; wide then fills the table and stops here.
    if (wide_) return renderTable();
    // Narrow empties the table and its clients, so render's empty check and a click on a stale row
    // find nothing.
    tableClients_.clear();
    table_.setRows({});
    // Keeps the service's order; only clients that filter_ keeps get a card.
    for (const QJsonObject& client : js::objects(js::array(overview_, QStringLiteral("clients"))))
        if (office::matches(client, filter_, today)) cardsLayout_->addWidget(clientCard(client));
}

void OfficePage::renderTable() {
    const QString today = amsterdamToday();
    tableClients_.clear();
    QList<QJsonObject> rows;
    for (const QJsonObject& client : js::objects(js::array(overview_, QStringLiteral("clients"))))
        if (office::matches(client, filter_, today)) {
            // tableClients_ and rows grow together, so row i of the table is client i, which the
            // click callback and shownClients rely on.
            tableClients_ << client;
            rows << clientRow(client, today);
        }
    table_.setRows(std::move(rows));
}

// One client: its name with the role and a chevron; then the figures (the VAT line), or why they
// are not shown; then a pending verification; then one chip per task.
QWidget* OfficePage::clientCard(const QJsonObject& client) {
    // The client is captured by value, so the card opens the data it was built from even after a
    // reload.
    auto* card = new ClickableCard([this, client] { open(client); });
    const QString id = js::text(client, QStringLiteral("id"));
    card->setObjectName(QStringLiteral("client:") + id);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 12, 12);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* name = cardLine("clientName", "strong");
    // The bare name is kept apart for shownClients, since the text adds the role.
    name->setProperty("name", js::str(client, QStringLiteral("name")));
    name->setText(js::str(client, QStringLiteral("name")) + QStringLiteral(" · ") +
                  office::roleLabel(js::str(client, QStringLiteral("role"))));
    // AlignAbsolute makes left and right literal, so the side is chosen here by the language
    // rather than by the layout direction.
    name->setAlignment((l10n::rightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    top->addWidget(name, 1);
    auto* chevron = linkButton("openClient");
    // The chevron points the reading way: › for left to right, ‹ for Arabic.
    chevron->setText(l10n::rightToLeft() ? QStringLiteral("‹") : QStringLiteral("›"));
    chevron->setAccessibleName(l10n::tr("Klant openen: ", "Open client: ", "فتح العميل: ") + js::str(client, QStringLiteral("name")));
    connect(chevron, &QPushButton::clicked, this, [this, client] { open(client); });
    top->addWidget(chevron, 0, Qt::AlignTop);
    layout->addLayout(top);

    const QString access = js::str(client, QStringLiteral("access"));
    auto* figures = cardLine("figures");
    // The same three-way split by access as clientRow, here with longer texts and a colour role.
    if (access == QLatin1String("TWO_STEP_REQUIRED")) {
        theme::setRole(figures, "warning");
        figures->setText(l10n::tr("Zet inloggen in twee stappen aan om cijfers te zien.",
                                  "Turn on two-step sign-in to see figures.",
                                  "فعّل تسجيل الدخول بخطوتين لرؤية الأرقام."));
    } else if (access == QLatin1String("OK")) {
        if (const auto vat = office::vatLine(client, amsterdamToday())) {
            theme::setRole(figures, vat->role);
            figures->setText(vat->text);
        }
    } else {
        theme::setRole(figures, "muted");
        figures->setText(l10n::tr("Jouw rol toont de cijfers van deze klant niet.",
                                  "Your role does not show this client’s figures.",
                                  "دورك لا يُظهر أرقام هذا العميل."));
    }
    // Empty only when access is OK and the client has no "vat"; then the line is hidden.
    figures->setVisible(!figures->text().isEmpty());
    layout->addWidget(figures);

    const QJsonValue activation = client.value(QStringLiteral("activation"));
    // An absent or non-string activation shows no pending line; any string other than ACTIVE does.
    if (activation.isString() && activation.toString() != QLatin1String("ACTIVE")) {
        auto* pending = cardLine("pending", "warning");
        pending->setText(l10n::tr("Verificatie loopt nog", "Verification still pending", "التحقق لا يزال قيد الانتظار"));
        layout->addWidget(pending);
    }
    for (const QJsonObject& task : js::objects(js::array(client, QStringLiteral("tasks")))) {
        // A task of severity high gets its own object name and chip role; every chip reads its
        // label and count, e.g. "Invoices to confirm · 3".
        const bool high = js::str(task, QStringLiteral("severity")) == QLatin1String("high");
        auto* chip = cardLine(high ? "taskHigh" : "task", high ? "task-chip-high" : "task-chip");
        chip->setWordWrap(false);
        chip->setText(office::taskLabel(js::str(task, QStringLiteral("type"))) + QStringLiteral(" · ") +
                      QString::number(js::count(task, QStringLiteral("count"))));
        layout->addWidget(chip, 0, Qt::AlignLeading);
    }
    return card;
}

void OfficePage::render() {
    // The cards hold texts of the language they were made in.
    if (cardsLanguage_ != static_cast<int>(appLanguage().value())) renderCards();
    title_->setText(l10n::tr("Mijn kantoor", "My office", "مكتبي"));
    account_->setText(l10n::tr("Mijn account", "My account", "حسابي"));
    signOut_->setText(l10n::words::signOut()());
    refresh_->setText(l10n::tr("Vernieuwen", "Refresh", "تحديث"));
    // Sign-out stays disabled while the page is busy.
    signOut_->setEnabled(!busy());

    // Everything below waits for the loader to have delivered an overview; until then only the
    // bars, the error line and the top bar show.
    const bool loaded = loader_.loaded();
    const QJsonValue totalsValue = overview_.value(QStringLiteral("totals"));
    const QJsonObject totals = totalsValue.toObject();
    header_->setVisible(loaded);
    refresh_->setVisible(loaded);
    // With 12 clients this reads "12 clients · as of" and the asOf text; in Arabic that text is
    // wrapped to read left to right.
    header_->setText(l10n::tr("%1 klanten · per %2", "%1 clients · as of %2", "%1 عملاء · حتى %2")
                         .arg(QString::number(js::count(totals, QStringLiteral("clients"))),
                              l10n::rightToLeft() ? l10n::ltr(js::text(overview_, QStringLiteral("asOf")))
                                                    : js::text(overview_, QStringLiteral("asOf"))));
    // The boxes show only when the overview has a "totals" object.
    statistics_->setVisible(loaded && totalsValue.isObject());
    for (const Box& box : boxes_) {
        box.button->setChecked(filter_ == box.filter);
        // Each box reads the totals member named by its key; the label is chosen by the same key,
        // any key past the first three reading as Setup.
        const QString count = QString::number(js::count(totals, box.count));
        box.button->findChild<QLabel*>(QStringLiteral("figure"))->setText(count);
        QString label;
        if (box.count == QLatin1String("vatOverdue")) label = l10n::tr("Btw te laat", "VAT overdue", "ضريبة متأخرة");
        else if (box.count == QLatin1String("vatDueSoon"))
            label = l10n::tr("Btw binnen 14 dagen", "VAT within 14 days", "ضريبة خلال 14 يومًا");
        else if (box.count == QLatin1String("openTasks")) label = l10n::tr("Open taken", "Open tasks", "مهام مفتوحة");
        else label = l10n::tr("Inrichting", "Setup", "الإعداد");
        box.button->findChild<QLabel*>(QStringLiteral("label"))->setText(label);
        // Screen readers get the count and label together, e.g. "3 VAT overdue".
        box.button->setAccessibleName(count + QLatin1Char(' ') + label);
        // A button does not grow with the layout inside it: room for the figure above its label.
        box.button->setMinimumHeight(box.button->layout()->sizeHint().height());
    }
    // Only the view of the current side shows; the other was emptied by renderCards.
    cards_->setVisible(loaded && !wide_);
    table_.widget->setVisible(loaded && wide_);
    // The empty note counts what the current side holds: tableClients_ when wide, layout items
    // when narrow.
    empty_->setVisible(loaded && (wide_ ? tableClients_.isEmpty() : cardsLayout_->count() == 0));
    empty_->setText(l10n::tr("Niets te doen in deze selectie.", "Nothing to do in this selection.",
                             "لا شيء للقيام به في هذا الاختيار."));
    note_->setVisible(loaded);
    note_->setText(l10n::tr("Een klant voegt je kantoor toe onder Instellingen › Leden. Btw-termijnen verschijnen zodra het "
                            "tijdvak bij de activering is bevestigd.",
                            "A client adds your office under Settings › Members. VAT deadlines show once the period is "
                            "confirmed at activation.",
                            "يضيف العميل مكتبك من الإعدادات › الأعضاء. تظهر مواعيد ضريبة القيمة المضافة بعد تأكيد الفترة "
                            "عند التفعيل."));
}

// Opens a client's business: its organization record, handed to the root (home, with the way back
// here). A business the account no longer has opens nothing.
Job OfficePage::open(QJsonObject client) {
    clearLines();
    // The client's id from the office list picks the matching record from the account's
    // organizations.
    const QJsonObject record = co_await office::organization(api_, js::text(client, QStringLiteral("id")));
    // No matching record: nothing is emitted and the office stays.
    if (record.isEmpty()) co_return;
    // The root takes the record from signedIn and shows that business's home.
    emit signedIn(record);
}

Job OfficePage::openAccount() {
    // Without a page stack above this page there is nowhere to push, so nothing opens.
    PageStack* stack = PageStack::of(this);
    if (!stack) co_return;
    // The account menu gets a Business built on api_ with an empty record, since no single
    // business is chosen here.
    co_await stack->push(account::menuPage(QStringLiteral("account"), Business(api_, QJsonObject())));
}

// Ends the session on the service first (a failure there changes nothing), then here.
Job OfficePage::signOut() {
    // Disabled before the await so the button cannot be pressed again while the request runs.
    signOut_->setEnabled(false);
    // Only std::exception is caught; the local session ends whatever the service answered.
    try {
        co_await office::logout(api_);
    } catch (const std::exception&) {
    }
    // Both credentials are cleared before signedOut, so whatever reacts to the signal finds no
    // session.
    api_.cookie.reset();
    api_.token.reset();
    emit signedOut();
}

}  // namespace quorvel
