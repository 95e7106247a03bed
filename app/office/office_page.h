// The bookkeeper's office: the first screen of a bookkeeper and of anybody who may open two or more
// businesses. It lists the client businesses with what needs doing in each (the VAT return, open
// tasks, missing set-up), filters that list by kind of work through the statistics boxes, and
// opens a client's business (signedIn with its organization record; the root shows its home with
// the way back here). "Sign out" ends the session on the service first, then emits signedOut.
//
// A window of at least `wideFrom` pixels shows the clients as a table (sortable by any column,
// searched with Ctrl+F from anywhere on the page, a click or Enter opens the client), so that an
// office of hundreds of clients stays usable; a narrower one shows a card per client.
#pragma once

#include "books/sections.h"
#include "office/office_rules.h"
#include "ui/load.h"
#include "ui/root_screen.h"

#include <QJsonObject>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class Api;

class OfficePage : public RootScreen {
    Q_OBJECT
public:
    explicit OfficePage(Api& api, QWidget* parent = nullptr);
    static constexpr int wideFrom = 1000;

    office::Filter filter() const { return filter_; }
    // The names of the clients shown now (the cards, or the table's rows), in their order.
    QStringList shownClients() const;
    bool showsTable() const { return wide_; }

    // Loads the overview again (what is shown stays until it arrives).
    void reload();

private:
    QWidget* buildTopBar();
    QWidget* buildStatistics();
    void firstShown() override;
    void render() override;
    void renderCards();
    void renderTable();
    void applyWidth();
    void resizeEvent(QResizeEvent* event) override;
    QWidget* clientCard(const QJsonObject& client);
    void choose(office::Filter filter);
    Job open(QJsonObject client);
    Job openAccount();
    Job signOut();

    Api& api_;
    Loader loader_{this};
    QJsonObject overview_;
    office::Filter filter_ = office::Filter::All;
    int cardsLanguage_ = -1;

    QLabel* title_;
    QPushButton* account_;
    QPushButton* signOut_;
    QPushButton* refresh_;
    QLabel* header_;
    QWidget* statistics_;
    struct Box {
        QPushButton* button;
        QString count;  // the totals' member
        office::Filter filter;
    };
    QList<Box> boxes_;
    bool wide_ = false;
    QWidget* content_;
    QVBoxLayout* column_;
    books::RecordTable table_;
    QList<QJsonObject> tableClients_;  // the rows given to the table
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
    QLabel* empty_;
    QLabel* note_;
};

}  // namespace quorvel
