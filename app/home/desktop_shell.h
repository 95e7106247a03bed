// The desktop workspace of a wide window: a dark column with the business's sections on the left and
// the current section on the right. Each section keeps its own stack of pages, built the first time
// it is opened and kept while the shell lives, so moving between sections never loses the open page,
// its scroll position or typed text.
#pragma once

#include "core/observable.h"
#include "ui/screen.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class PageStack;

// Wide enough for the desktop shell: the window (not the root's capped column) is at least 1000
// logical pixels wide.
constexpr int kDesktopShellWidth = 1000;
bool useDesktopShell(const QWidget* context);

struct DesktopSection {
    QString key;
    std::function<QString()> label;
    std::function<QString()> group;  // the heading above the entry, or empty
    std::function<QWidget*()> build;  // the section's first page
    int maxWidth = 1100;
};

class DesktopShell : public Screen {
    Q_OBJECT
public:
    DesktopShell(std::function<QString()> name, std::function<QString()> subtitle, QList<DesktopSection> sections,
                 QWidget* parent = nullptr);
    ~DesktopShell() override;

    // Switches to a section; the current one returns to its first page; "overview" refreshes.
    void open(const QString& key);
    // The page stack of a section, built when first asked; none for a key the shell lacks.
    PageStack* keyFor(const QString& key);
    bool has(const QString& key) const;
    QString current() const;
    QStringList keys() const;
    // Whether a section's page stack was ever built.
    bool built(const QString& key) const { return stacks_.contains(key); }
    // Reloads what the current section shows (F5).
    void refreshCurrent();

signals:
    // The account button was clicked.
    void accountMenuRequested();
    // The overview was opened again, or reloaded (F5): the owner reads its figures again.
    void refreshRequested();

protected:
    void render() override;
    void firstShown() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void focusCurrent();
    int indexOf(const QString& key) const;

    std::function<QString()> name_;
    std::function<QString()> subtitle_;
    QList<DesktopSection> sections_;
    int current_ = 0;
    QSet<int> visited_;
    QMap<QString, PageStack*> stacks_;
    QMap<QString, QWidget*> holders_;
    // Taken once the shell is first on screen and held until it goes away, also while pages are
    // pushed over it, so that they keep the window's width.
    std::optional<WideShellClaim> claim_;

    QLabel* brand_;
    QLabel* business_;
    QLabel* subtitleLabel_;
    QList<QLabel*> groups_;
    QList<QPushButton*> entries_;
    QPushButton* account_;
    QStackedWidget* content_;
};

}  // namespace quorvel
