// The open questions of a business: the page that lists them, each answered in its own card, and
// the banner that counts them and opens the page.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"
#include "ui/screen.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class QuestionCard;

// Every open question but the requests ("group" "REQUEST"), one card each, keyed by the question's
// key: a reload keeps the card (its inputs and choices) of a question still open and drops the
// answered ones. A failed load shows above what the list held.
class QuestionsPage : public Page {
    Q_OBJECT
public:
    explicit QuestionsPage(Business business, QWidget* parent = nullptr);
    ~QuestionsPage() override;

    Job load();
    // The cards shown now, in the list's order.
    QList<QuestionCard*> cards() const;
    bool loaded() const { return load_.loaded(); }

protected:
    void firstShown() override;
    void render() override;

private:
    void take(const QList<QJsonObject>& shown);

    Business business_;
    Loader load_{this};
    QList<QString> order_;
    QMap<QString, QPointer<QuestionCard>> cards_;

    QLabel* empty_;
    QVBoxLayout* list_;
};

// How many questions are open (requests included), as a card that opens the questions page; with
// none, or when the count cannot be read, its card is hidden and it takes no room.
class QuestionsBanner : public Screen {
    Q_OBJECT
public:
    explicit QuestionsBanner(Business business, QWidget* parent = nullptr);
    ~QuestionsBanner() override;

    int count() const { return count_; }
    Job load();
    Job openPage();

signals:
    // The questions page it opened was closed (the count is read again meanwhile).
    void pageClosed();

protected:
    void firstShown() override;
    void render() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Business business_;
    int count_ = 0;
    QFrame* card_;
    QLabel* title_;
    QLabel* line_;
};

}  // namespace quorvel
