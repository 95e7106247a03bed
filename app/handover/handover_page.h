// "Getting started": where a business that has just joined sends what the service needs to take
// over its books. The owner says whether there was a previous bookkeeper; with one, the owner sends
// the annual accounts and VAT documents, optionally the bookkeeper's exports, and fixes the first
// day with the service, for which a ready-made request to the previous bookkeeper goes out by mail
// or the clipboard; without one, the owner sends what exists. Every file sent is listed as received
// and opens in the document viewer. Nothing is read or booked here.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QFrame;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class Handover : public Page {
    Q_OBJECT
public:
    // `kindAtStart`: an evidence kind whose file is asked for as soon as the screen has loaded.
    Handover(Business business, std::optional<QString> kindAtStart = std::nullopt, QWidget* parent = nullptr);
    ~Handover() override;

    bool loaded() const { return load_.loaded(); }
    // A load (the first or a reload) is on its way.
    bool loading() const { return load_.running(); }
    // "PRIOR_ACCOUNTANT", "NO_PRIOR_ACCOUNTANT" or "" while none was chosen.
    QString path() const { return path_; }
    // The first day shown ("YYYY-MM-DD"), and the one the service confirmed ("" for none).
    QString cutoverDate() const { return cutover_; }
    QString savedCutoverDate() const { return savedCutover_; }
    // The files received, as the service lists them.
    QJsonArray received() const { return items_; }

    Job refresh();
    // Asks for a file of `kind` (`format` "xml" or "csv" offers only that) and sends it.
    Job add(QString kind, QString status, QString format);
    Job choosePath(QString path, std::optional<QString> stage);
    // A picked first day, kept (unsaved) through reloads until it is saved.
    void setCutoverDate(const QString& day);
    // Saves the first day, then hands the request to the previous bookkeeper to the mail program
    // (`mail`) or the clipboard.
    Job saveAndRequest(bool mail);
    // Opens a received file in the document viewer.
    Job openReceived(QJsonObject item);

protected:
    void firstShown() override;
    void render() override;

private:
    void buildChoice();
    void buildDocuments();
    void buildCutover();
    void buildReceived();
    void apply(const QJsonObject& state);
    void renderRows();
    void renderReceived();
    Job pickCutoverDate();
    Job takePhoto();

    Business business_;
    std::optional<QString> kindAtStart_;
    bool kindHandled_ = false;
    Loader load_{this};

    QString path_;
    QString stage_;
    QString cutover_;
    QString savedCutover_;
    bool dateEdited_ = false;
    bool askingStage_ = false;
    QJsonArray items_;

    QLabel* title_;
    QLabel* intro_;
    QFrame* demo_;
    QLabel* demoText_;
    QPushButton* retry_;
    QWidget* choice_;
    QPushButton* prior_;
    QLabel* priorHint_;
    QPushButton* noPrior_;
    QLabel* noPriorHint_;
    QWidget* stageBox_;
    QLabel* stageQuestion_;
    QPushButton* existing_;
    QPushButton* starting_;
    QWidget* documents_;
    QLabel* documentsHeading_;
    QPushButton* photo_;
    QVBoxLayout* rows_;
    QFrame* extras_;
    QLabel* extrasTitle_;
    QLabel* extrasText_;
    QPushButton* auditFile_;
    QPushButton* trialBalance_;
    QPushButton* openItems_;
    QLabel* note_;
    QFrame* cutoverCard_;
    QLabel* cutoverTitle_;
    QLabel* cutoverText_;
    QPushButton* dateButton_;
    QLabel* cutoverState_;
    QPushButton* copyRequest_;
    QPushButton* mailRequest_;
    QLabel* receivedHeading_;
    QProgressBar* busyBar_;
    QLabel* noFiles_;
    QVBoxLayout* files_;
};

}  // namespace quorvel
