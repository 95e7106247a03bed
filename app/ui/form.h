// The small vocabulary screens build their forms from. Colours, weights and sizes come from theme
// roles; every text is set in the screen's render().
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QTimer;
class QVBoxLayout;

namespace quorvel {

// A bold label for a field; a click on it (or its mnemonic) focuses the field, and a screen reader
// announces it with the field.
QLabel* fieldLabel(QWidget* buddy = nullptr);
// A heading of a page (level 1) or a section (level 2).
QLabel* sectionHeading(int level = 2);
// A paragraph of text that wraps; plain text.
QLabel* paragraph(const char* role = nullptr);
// Read left to right in every language, in the fixed-width font, selectable (keys, codes).
QLabel* codeLabel(const char* name);
// An amount: left to right in every language, aligned to the end of its line.
QLabel* amountLabel();

// Buttons by role. `name` is the object name tests and the accessibility tree use.
QPushButton* primaryButton(const char* name);
QPushButton* secondaryButton(const char* name);
QPushButton* linkButton(const char* name);

// A password field with its show/hide toggle at its end. The toggle's tooltip follows the language.
// Fields joined with `follow` show and hide together.
class PasswordField : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordField(const char* name, QWidget* parent = nullptr);
    bool revealed() const { return revealed_; }
    void setRevealed(bool revealed);
    // Another field that is shown and hidden with this one (a repeated password).
    void follow(QLineEdit* other);
    QAction* toggle() const { return toggle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void place();
    QAction* toggle_;
    class QToolButton* button_;
    QList<QLineEdit*> followers_;
    bool revealed_ = false;
};

// A push button that shows a small turning ring in place of its text while busy.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // The label; hidden while busy.
    void setLabel(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    bool busy_ = false;
    int angle_ = 0;
    QTimer* timer_;
};

// A framed list whose rows are rebuilt from the screen's records in render(). Rows are removed
// at once from the layout but deleted later, so a row's own button may rebuild the list from its
// click handler without deleting itself while it runs.
class ListSection : public QFrame {
    Q_OBJECT
public:
    explicit ListSection(const char* name, QWidget* parent = nullptr);
    void clear();
    void addRow(QWidget* row);  // a divider goes between rows
    int rows() const { return rows_; }

private:
    QVBoxLayout* layout_;
    int rows_ = 0;
};

}  // namespace quorvel
