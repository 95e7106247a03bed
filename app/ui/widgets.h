// Small shared widgets: message lines, the snack-bar host, a centred column, cards and chips.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QFrame>
#include <QQueue>

#include <functional>

class QTimer;

namespace quorvel {

// A line of text in a role colour, hidden while empty. Server text is always plain text.
class MessageLine : public QLabel {
    Q_OBJECT
public:
    enum Kind { Error, Info };
    explicit MessageLine(Kind kind, QWidget* parent = nullptr);
    void show(const QString& text);  // empty hides
};

// Snack bars at the bottom of a host widget, one after another.
class SnackBarHost : public QObject {
    Q_OBJECT
public:
    explicit SnackBarHost(QWidget* host);
    void say(const QString& text);
    QString current() const;  // the text shown now, if any

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void next();
    void place();
    QWidget* host_;
    QLabel* bar_;
    QTimer* timer_;
    QQueue<QString> queue_;
};

// The process's messenger (set by the root); `say` does nothing while there is none.
void setMessenger(SnackBarHost* host);
SnackBarHost* messenger();

// Centres `content` in a column of at most `maxWidth` pixels.
QWidget* centredColumn(QWidget* content, int maxWidth);

// A rounded surface; role "card", "card-warning" or "card-error".
QFrame* card(const char* role = "card");

// A selectable chip.
class Chip : public QPushButton {
    Q_OBJECT
public:
    explicit Chip(const QString& text, QWidget* parent = nullptr);
};

// Runs `action` once, when `widget` is shown for the first time (a screen's "on first display").
void onFirstShow(QWidget* widget, std::function<void()> action);

// Keeps a field or label left to right, also in Arabic (amounts, addresses, codes).
void keepLeftToRight(QWidget* widget);

}  // namespace quorvel
