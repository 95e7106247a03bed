// The "overview" section of the desktop shell: the business's figures, what is still to process,
// what is owed and shortcuts to the other sections. It keeps no state of its own: Home hands it the
// overview and the failure of its load after every refresh, which shows in the kit's error line.
#pragma once

#include "core/business.h"
#include "ui/screen.h"

#include <QJsonObject>
#include <QList>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class ListSection;

// The name of a group of debts ("VAT", "WAGES", …).
QString dueLabel(const QString& key);
// The groups of "dueGroups" that owe something: "cents" a number above zero.
QList<QJsonObject> owedGroups(const QJsonObject& overview);

class DesktopDashboard : public Screen {
    Q_OBJECT
public:
    // `has` says whether the owner has a section (only those are offered as a way there).
    using HasSection = std::function<bool(const QString& key)>;

    DesktopDashboard(Business business, std::function<QString()> name, QList<QWidget*> notices, HasSection has,
                     QWidget* parent = nullptr);

    void setData(std::optional<QJsonObject> overview, QString error);
    // Adds a notice card below the others; the dashboard holds it from then on (deleting it takes
    // it away again).
    void addNotice(QWidget* notice);
    // Places the card of open questions above what is still to process, beside the upload card; the
    // dashboard holds it.
    void placeQuestions(QWidget* banner);
    // Places the card of the books below the card of open questions; the dashboard holds it.
    void placeBooks(QWidget* banner);
    // The "Upload anything" card (files dropped on the window go there).
    QWidget* uploadCard() const { return upload_; }

signals:
    // The refresh button was clicked.
    void refreshRequested();
    // A way to a section (its key) was clicked.
    void sectionRequested(const QString& key);

protected:
    void render() override;

private:
    struct Figure {
        QWidget* frame;
        QLabel* label;
        QLabel* amount;
        QLabel* line;
    };
    Figure figure(const char* name, bool button);

    Business business_;
    std::function<QString()> name_;
    HasSection has_;
    std::optional<QJsonObject> overview_;

    QLabel* overline_;
    QLabel* title_;
    QLabel* asOf_;
    QVBoxLayout* column_;
    QVBoxLayout* side_;  // the two fifths beside the upload card
    QPushButton* refreshButton_;
    Figure bank_;
    Figure withdrawable_;
    Figure owed_;
    Figure profit_;
    QWidget* still_;
    QWidget* upload_;
    QLabel* stillTitle_;
    QPushButton* documents_;
    QPushButton* bankLines_;
    QLabel* oweTitle_;
    ListSection* owe_;
    QLabel* nothingOwed_;
    QWidget* goTo_;
    QLabel* goToTitle_;
    QList<QPair<QString, QPushButton*>> shortcuts_;
};

}  // namespace quorvel
