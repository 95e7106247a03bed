// The program from the keyboard, and its tables as the eye reads them: the first field focused at
// the first start, every Tab stop visibly marked, buttons pressed by Enter, tables that Tab leaves,
// Ctrl+1…9 into a section's content, a book's keys from anywhere on it, Escape off a pushed page,
// Ctrl+Q, and no amount, date or header cut in the default window in any of the three languages.
#include "account/account_page.h"
#include "books/book_table.h"
#include "books/journal_book.h"
#include "books/period_picker.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "file_dialogs.h"
#include "home/desktop_shell.h"
#include "home/home.h"
#include "screen_session.h"
#include "signin/desktop_sign_in.h"
#include "signin/login.h"
#include "start/quorvel.h"
#include "ui/form.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

CapturingSave& captureSaves() {
    auto dialog = std::make_unique<CapturingSave>();
    auto& ref = *dialog;
    platform().saveDialog_ = std::move(dialog);
    return ref;
}

void activate(QWidget* window) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The texts of the rows in view (and of their open child rows) that their cells show cut, as the
// view's own drawing would: the text is wider than the cell's text rectangle.
QStringList cutCells(QAbstractItemView* view, const QModelIndex& parent = {}) {
    QStringList cut;
    QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(parent); ++r) {
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            const QRect rect = view->visualRect(index);
            if (rect.isEmpty() || !view->viewport()->rect().intersects(rect)) continue;
            const QString text = index.data().toString();
            if (text.isEmpty()) continue;
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.rect = rect;
            option.index = index;
            option.text = text;
            option.features |= QStyleOptionViewItem::HasDisplay;
            const QVariant font = index.data(Qt::FontRole);
            option.font = font.isValid() ? font.value<QFont>().resolve(view->font()) : view->font();
            option.fontMetrics = QFontMetrics(option.font);
            const QRect textRect = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
            if (option.fontMetrics.horizontalAdvance(text) > textRect.width())
                cut << QStringLiteral("%1 (%2 > %3)").arg(text).arg(option.fontMetrics.horizontalAdvance(text)).arg(textRect.width());
        }
        if (auto* tree = qobject_cast<QTreeView*>(view); tree && tree->isExpanded(model->index(r, 0, parent)))
            cut << cutCells(view, model->index(r, 0, parent));
    }
    return cut;
}

QStringList cutHeaders(QHeaderView* header) {
    QStringList cut;
    if (!header || header->isHidden()) return cut;
    QAbstractItemModel* model = header->model();
    for (int c = 0; c < header->count(); ++c) {
        const QString text = model->headerData(c, Qt::Horizontal).toString();
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
        option.section = c;
        option.text = text;
        const QVariant font = model->headerData(c, Qt::Horizontal, Qt::FontRole);
        const QFont used = font.isValid() ? font.value<QFont>().resolve(header->font()) : header->font();
        const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        const int wanted = QFontMetrics(used).horizontalAdvance(text);
        if (wanted > label.width()) cut << QStringLiteral("%1 (%2 > %3)").arg(text).arg(wanted).arg(label.width());
    }
    return cut;
}

// A sales day with amounts of six figures, the widest the demo businesses show.
QJsonObject bigDay(const QString& date, qint64 cents) {
    return {{"sales_date", date}, {"source", "Kassa"},         {"gross_9_cents", cents},
            {"gross_21_cents", cents * 3}, {"vat_9_cents", cents / 11}, {"vat_21_cents", -cents},
            {"cash_cents", -cents * 2}, {"card_cents", cents}, {"online_cents", cents * 4},
            {"status", "POSTED"}};
}

QJsonObject bigEntry(const QString& date, qint64 cents) {
    return {{"date", date},
            {"source", "SALES_DAY"},
            {"memo", "Dagomzet"},
            {"status", "REVERSED"},
            {"totalCents", cents},
            {"lines", QJsonArray{QJsonObject{{"code", "1100"}, {"name", "Bank"}, {"debitCents", cents}, {"creditCents", 0}},
                                 QJsonObject{{"code", "8000"}, {"name", "Omzet"}, {"debitCents", 0}, {"creditCents", cents}}}}};
}

}  // namespace

class TestKeyboard : public QObject, ScreenSession {
    Q_OBJECT

    QString orgId;

    QPointer<Home> showHome(const QString& email = "demo@quorvel.test") {
        api->token = QString::fromUtf8(service->signIn(email));
        const auto list = service->call("GET", "/organizations", {}, api->token->toUtf8()).json.toArray();
        const QJsonObject org = list.first().toObject();
        orgId = js::text(org, "id");
        auto* home = new Home(*api, org, false);
        stack = showOnStack(window, home, 1320, 860);
        activate(window.get());
        return home;
    }
    QWidget* focused() const { return QApplication::focusWidget(); }
    template <class T>
    T* inSection(DesktopShell* shell, const QString& key, const char* name) const {
        PageStack* section = shell->keyFor(key);
        return section ? section->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

private slots:
    void initTestCase() { theme::apply(*qApp); }
    void init() { startSession(false); }
    void cleanup() {
        endSession();
        appLanguage().set(AppLanguage::nl);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Enter and Return press a focused button of the kit as Space does; a disabled one stays put.
    void kitButtonsActOnEnter_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        for (const char* kind : {"primary", "secondary", "link", "busy", "plain", "tool"}) {
            QTest::addRow("%s Return", kind) << kind << int(Qt::Key_Return) << true << 1;
            QTest::addRow("%s Enter", kind) << kind << int(Qt::Key_Enter) << true << 1;
            QTest::addRow("%s Space", kind) << kind << int(Qt::Key_Space) << true << 1;
            QTest::addRow("%s disabled Return", kind) << kind << int(Qt::Key_Return) << false << 0;
        }
    }
    void kitButtonsActOnEnter() {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(new QLineEdit);
        // The kit's buttons, and a push and a tool button a screen makes itself.
        QAbstractButton* button = kind == "primary"   ? primaryButton("b")
                                  : kind == "secondary" ? secondaryButton("b")
                                  : kind == "link"      ? linkButton("b")
                                  : kind == "busy"      ? new BusyButton
                                  : kind == "plain"     ? static_cast<QAbstractButton*>(new QPushButton)
                                                        : new QToolButton;
        button->setText("Go");
        button->setEnabled(enabled);
        layout->addWidget(button);
        window->show();
        activate(window.get());
        int clicked = 0;
        connect(button, &QAbstractButton::clicked, this, [&] { ++clicked; });
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, static_cast<Qt::Key>(key));
        QCOMPARE(clicked, clicks);
    }

    // At the first start the window is not yet active when the sign-in screen is built: once it is,
    // typing goes into the first field; every stop Tab reaches is shown and looks focused.
    void signInFocusesTheFirstFieldAndMarksEveryTabStop_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 800;
        QTest::newRow("wide") << 1320;
    }
    void signInFocusesTheFirstFieldAndMarksEveryTabStop() {
        QFETCH(int, width);
        auto* screen = new DesktopSignIn(*api, std::nullopt);
        stack = showOnStack(window, screen, width, 860);
        activate(window.get());
        auto* identifier = child<QLineEdit>("identifier");
        QTRY_COMPARE(focused(), identifier);
        QTest::keyClicks(focused(), "a@b.nl");
        QCOMPARE(identifier->text(), QString("a@b.nl"));

        QStringList stops;
        for (int i = 0; i < 40; ++i) {
            QWidget* stop = focused();
            QVERIFY(stop);
            stops << stop->objectName() + ":" + stop->metaObject()->className();
            QVERIFY2(stop->isVisible() && !stop->visibleRegion().isEmpty(), qPrintable(stops.last()));
            const QImage marked = stop->grab().toImage();
            stop->clearFocus();
            const QImage plain = stop->grab().toImage();
            stop->setFocus(Qt::TabFocusReason);
            QVERIFY2(marked != plain, qPrintable("no focus mark on " + stops.last()));
            QTest::keyClick(stop, Qt::Key_Tab);
            if (focused() == identifier) break;
        }
        QCOMPARE(focused(), identifier);
        QVERIFY2(stops.size() >= 4, qPrintable(stops.join(", ")));
    }

    // The link that switches to a password reset answers Enter as a click.
    void signInLinkActsOnEnter() {
        stack = showOnStack(window, new DesktopSignIn(*api, std::nullopt), 1320, 860);
        activate(window.get());
        auto* link = child<QPushButton>("toggleReset");
        const QString before = child<QLabel>("title")->text();
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Return);
        QVERIFY(child<QLabel>("title")->text() != before);
    }

    // Ctrl+2 opens the purchases with the focus in their search field, not in the navigation; the
    // book's keys then work from its period picker as from its search field.
    void sectionKeysPutTheFocusInTheContent() {
        auto& saves = captureSaves();
        auto home = showHome();
        QTRY_VERIFY(home->shell());
        DesktopShell* shell = home->shell();
        QTRY_COMPARE(focused(), child<QPushButton>("section:overview"));
        QTest::keyClick(focused(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(shell->current(), QString("purchases"));
        QLineEdit* search = nullptr;
        QTRY_VERIFY((search = inSection<QLineEdit>(shell, "purchases", "bookSearch")));
        QTRY_COMPARE(focused(), static_cast<QWidget*>(search));

        // Ctrl+E from the search field, then from the period picker.
        QTest::keyClick(search, Qt::Key_E, Qt::ControlModifier);
        QTRY_COMPARE(saves.calls, 1);
        QVERIFY2(saves.name.startsWith("inkoopfacturen-") && saves.name.endsWith(".csv"), qPrintable(saves.name));
        auto* picker = inSection<PeriodPicker>(shell, "purchases", "periodPicker");
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker, Qt::Key_E, Qt::ControlModifier);
        QTRY_COMPARE(saves.calls, 2);
        QTest::keyClick(picker, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focused(), static_cast<QWidget*>(search));

        // A section already loaded: the focus goes to its content at once; the journal's keys too.
        QTest::keyClick(focused(), Qt::Key_6, Qt::ControlModifier);
        QCOMPARE(shell->current(), QString("journal"));
        QLineEdit* journalSearch = nullptr;
        QTRY_VERIFY((journalSearch = inSection<QLineEdit>(shell, "journal", "journalSearch")));
        QTRY_COMPARE(focused(), static_cast<QWidget*>(journalSearch));
        inSection<PeriodPicker>(shell, "journal", "periodPicker")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused(), Qt::Key_E, Qt::ControlModifier);
        QTRY_COMPARE(saves.calls, 3);
        QVERIFY2(saves.name.startsWith("journaal-"), qPrintable(saves.name));
        QTest::keyClick(focused(), Qt::Key_2, Qt::ControlModifier);
        QTRY_COMPARE(focused(), static_cast<QWidget*>(search));
        // Only the focused entry of the navigation is marked: none while the focus is in a section.
        QVERIFY(!child<QPushButton>("section:overview")->hasFocus());
    }

    // Tab leaves a book's table in one step; the arrows move inside it.
    void tabLeavesATable() {
        auto home = showHome();
        QTRY_VERIFY(home->shell());
        QTest::keyClick(focused(), Qt::Key_4, Qt::ControlModifier);
        QTableView* rows = nullptr;
        QTRY_VERIFY((rows = inSection<QTableView>(home->shell(), "bankbook", "bookRows")) && rows->isVisible());
        QVERIFY(rows->model()->rowCount() > 2);
        rows->setFocus(Qt::TabFocusReason);
        QCOMPARE(rows->currentIndex().row(), 0);
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Down);
        QCOMPARE(rows->currentIndex().row(), 2);
        QTest::keyClick(rows, Qt::Key_Tab);
        QVERIFY(focused() != rows);
        QVERIFY(!rows->isAncestorOf(focused()));
        rows->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rows, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(focused() != rows);
    }

    // Escape leaves "My account" opened from the account button of the navigation.
    void escapeLeavesMyAccount() {
        auto home = showHome();
        QTRY_VERIFY(home->shell());
        auto* account = child<QPushButton>("accountMenu");
        account->setFocus(Qt::TabFocusReason);
        QTest::keyClick(account, Qt::Key_Return);
        QPushButton* entry = nullptr;
        QTRY_VERIFY((entry = window->findChild<QPushButton*>("menu:account")) && entry->isVisible());
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<AccountPage*>(stack->top()));
        QTRY_VERIFY(focused());
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!stack->top());
    }

    // In the default window no amount, total, date or header is cut, in each language: the sales
    // (seven columns of amounts of six figures) and the journal (an entry opened).
    void noFigureIsCutInTheDefaultWindow_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("nl") << int(AppLanguage::nl);
        QTest::newRow("en") << int(AppLanguage::en);
        QTest::newRow("ar") << int(AppLanguage::ar);
    }
    void noFigureIsCutInTheDefaultWindow() {
        QFETCH(int, language);
        appLanguage().set(static_cast<AppLanguage>(language));
        auto home = showHome();
        QTRY_VERIFY(home->shell());
        DesktopShell* shell = home->shell();
        const QString org = "/organizations/" + orgId;
        service->fault(org + "/sales-days", 200,
                       QJsonObject{{"days", QJsonArray{bigDay("2026-01-15", 22769812), bigDay("2026-01-16", 9876543),
                                                       bigDay("2026-01-17", 7654321)}}},
                       5);
        service->fault(org + "/books/journals", 200,
                       QJsonObject{{"journals", QJsonArray{bigEntry("2026-01-15", 22769812),
                                                           bigEntry("2026-01-16", -9876543)}}},
                       5);

        shell->open("sales");
        QTableView* rows = nullptr;
        QTRY_VERIFY((rows = inSection<QTableView>(shell, "sales", "bookRows")) && rows->isVisible());
        QTRY_COMPARE(rows->model()->rowCount(), 3);
        QTRY_COMPARE(cutCells(rows), QStringList());
        QCOMPARE(cutHeaders(rows->horizontalHeader()), QStringList());
        QCOMPARE(cutCells(inSection<QTableView>(shell, "sales", "bookTotals")), QStringList());

        shell->open("journal");
        QTreeView* entries = nullptr;
        QTRY_VERIFY((entries = inSection<QTreeView>(shell, "journal", "journalEntries")) && entries->isVisible());
        QTRY_COMPARE(entries->model()->rowCount(), 2);
        entries->expandAll();
        QCOMPARE(cutCells(entries), QStringList());
        QCOMPARE(cutHeaders(entries->header()), QStringList());
        QCOMPARE(inSection<QLabel>(shell, "journal", "journalCount")->text(),
                 l10n::tr("2 boekingen", "2 entries", "قيدان"));
    }

    // Ctrl+Q closes the program's window from wherever the focus is.
    void ctrlQClosesTheWindow() {
        auto root = std::make_unique<Quorvel>();
        root->resize(1320, 860);
        root->show();
        activate(root.get());
        QTRY_VERIFY(!root->state().starting);
        QTest::keyClick(focused() ? focused() : root.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!root->isVisible());
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
