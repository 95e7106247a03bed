// Dialogs whose answer is awaited (no nested event loops), and the bottom sheet.
#pragma once

#include "core/completion.h"

#include <QDialog>
#include <QList>
#include <QVariant>

#include <QCoro/QCoroTask>

class QVBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QPushButton;

namespace quorvel {

// A window-modal dialog that answers once: a button's answer, or nothing when closed otherwise.
class AwaitedDialog : public QDialog {
    Q_OBJECT
public:
    explicit AwaitedDialog(QWidget* parent, bool dismissible = true);
    ~AwaitedDialog() override;

    void answer(QVariant value);
    QVBoxLayout* content() const { return content_; }
    // Adds a button at the end of the button row; `primary` makes it the default.
    QPushButton* addButton(const QString& text, QVariant value, bool primary = false);
    // Opens the dialog and waits for its answer.
    QCoro::Task<QVariant> ask();

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Completion<QVariant> result_;
    bool dismissible_;
    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
};

struct Choice {
    QString text;
    QVariant value;
    bool primary = false;
};

// A titled message with buttons; the chosen button's value, or nothing.
QCoro::Task<QVariant> ask(QWidget* parent, QString title, QString text, QList<Choice> choices,
                          bool dismissible = true);

// A modal panel anchored at the bottom of the window with a drag handle; grows to its content and
// scrolls. Closes by `close(result)`, a click beside it, or Escape (no result).
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    explicit BottomSheet(QWidget* window);
    ~BottomSheet() override;
    QVBoxLayout* content() const { return content_; }
    void close(QVariant result = {});
    QCoro::Task<QVariant> open();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();
    Completion<QVariant> result_;
    QWidget* panel_;
    QScrollArea* scroll_;
    QVBoxLayout* content_;
};

}  // namespace quorvel
