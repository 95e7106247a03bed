// The account menu: a bottom sheet with the ways to the account's pages and its actions (sign-out,
// deletion request, export of the books). The sheet closes first and gives the chosen entry; the
// home screen carries the action out.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class QWidget;

namespace quorvel {

struct AccountMenuInput {
    QString name;         // the business
    bool personal = false;
    bool demo = false;
    bool owner = false;
    bool admin = false;
    bool office = false;  // a way back to the bookkeeper's office was given
};

// The entries the menu offers for these conditions, in order: "account", "office", "team", "export",
// "controlPanel" (an operator), "passkeys", "twoStep", "signOut", "delete" (pages still to come are not offered).
QStringList accountMenuEntries(const AccountMenuInput& input);

// Opens the menu; the key of the chosen entry, or empty when closed without a choice.
QCoro::Task<QString> showAccountMenu(QWidget* context, AccountMenuInput input);

// The export's file name for a local date: "quorvel-export-YYYY-MM-DD.zip".
QString exportFileName(const QDate& localDate);

}  // namespace quorvel
