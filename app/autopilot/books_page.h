// "My books": how far the books are (documents processed, bank lines booked), the autopilot run
// that books what is clear, what the service still needs from the owner, the open questions, and
// what the last run did, with an undo for the whole run or for one decision.
//
// The run keeps its own running flag (the rest of the page stays usable while it works); an undo
// goes through the busy pattern after its confirmation, so a second click while one is asked or on
// its way sends nothing. Every successful load clears an earlier failure from the error line.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"
#include "ui/sections.h"

#include <QJsonObject>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class BusyButton;
class ListSection;

namespace autopilot {
// "{done} things processed. {questions} questions left."
QString runResult(qint64 done, qint64 questions);
// "{undone} undone", ", {failed} failed" when some failed, and a full stop.
QString undoResult(qint64 undone, qint64 failed);
// The banner's line: the open questions and the things needed, or that all is up to date.
QString bannerLine(const QJsonObject& status);
// The last run's subtitle: its moment ("YYYY-MM-DD HH:MM") and the number of decisions.
QString runSubtitle(const QString& at, qint64 decisions);
// Whether a decision can still be undone on its own.
bool undoable(const QJsonObject& item);
}  // namespace autopilot

class BooksPage : public Page {
    Q_OBJECT
public:
    // `requests` may be null (the page opened from a banner): the documents page then opens without
    // the home's requests.
    BooksPage(Business business, SectionRequests* requests = nullptr, QWidget* parent = nullptr);
    ~BooksPage() override;

    // Reads the status again.
    Q_INVOKABLE void load();
    bool running() const { return running_; }
    const std::optional<QJsonObject>& status() const { return status_; }

private:
    struct Progress {
        QLabel* label;
        QLabel* count;
        QProgressBar* bar;
    };
    Progress progress(const char* name, QVBoxLayout* into);
    void buildStanding();
    void buildNeeded();
    void buildQuestions();
    void buildLastRun();
    Job runAutopilot();
    Job askUndo(QString key, QString label);
    Job undo(QString key);
    Job open(Page* page);
    void firstShown() override;
    void render() override;
    void renderProgress(const Progress& p, const QString& label, qint64 done, qint64 total);
    void renderLastRun();

    Business business_;
    SectionRequests* requests_;
    Loader load_{this};
    std::optional<QJsonObject> status_;
    bool running_ = false;
    bool asking_ = false;
    bool expanded_ = false;
    std::function<QString()> resultText_;  // the result of the last run or undo; none when cleared

    QPushButton* reload_;
    QWidget* standing_;
    QLabel* standingTitle_;
    Progress documents_;
    Progress bank_;
    BusyButton* run_;
    QLabel* note_;
    QLabel* result_label_;
    QWidget* needed_;
    QLabel* neededTitle_;
    QPushButton* suppliers_;
    QLabel* suppliersLine_;
    QPushButton* staff_;
    QLabel* staffLine_;
    QPushButton* sendDocuments_;
    QWidget* questions_;
    QLabel* questionsTitle_;
    QLabel* questionsLine_;
    QPushButton* answer_;
    QWidget* lastRun_;
    QToolButton* lastRunToggle_;
    QLabel* lastRunSubtitle_;
    ListSection* decisions_;
    QPushButton* undoAll_;
};

}  // namespace quorvel
