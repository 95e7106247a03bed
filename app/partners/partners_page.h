// The partners of a partnership: what a partner takes out is a private withdrawal, the year's
// booked result so far, and one card per partner with its share, its part of the result, what it
// took out and what is left. The owner adds partners (the "Partner" button) and changes one with
// a click on its card, in a dialog that stays open while the service refuses what was typed; for
// any other role the cards do nothing.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonObject>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class AwaitedDialog;

namespace partners {

// A share from basis points: whole percents as a number ("50"), else with two decimals and a
// decimal comma ("33,33"); "0" when unreadable.
QString shareText(const QJsonValue& basisPoints);

}  // namespace partners

class PartnersPage : public Page {
    Q_OBJECT
public:
    // `owner`: the user is the business's owner (the only one who changes partners).
    PartnersPage(Business business, bool owner, QWidget* parent = nullptr);
    void refresh();

private:
    void firstShown() override { refresh(); }
    void render() override;
    void renderCards();
    // The dialog for a partner (none: a new one); the list is loaded again once it closes.
    Job edit(QJsonObject partner);
    Job save(AwaitedDialog* dialog, QString id);

    Business business_;
    bool owner_;
    Loader loader_{this};
    QJsonObject overview_;
    int cardsLanguage_ = -1;

    QPushButton* add_;
    QLabel* intro_;
    QLabel* profit_;
    QLabel* incomplete_;
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
};

}  // namespace quorvel
