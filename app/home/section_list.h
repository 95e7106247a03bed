// The way into the business's sections in a narrow window: a page that lists the sections of the
// desktop shell (the same entries, titles, groups and order), and each section's first page made
// into a page of its own, so that it is pushed over the home and closed with the back button.
#pragma once

#include "home/desktop_shell.h"
#include "ui/page_stack.h"

#include <QList>

class QLabel;
class QPushButton;

namespace quorvel {

class SectionListPage : public Page {
    Q_OBJECT
public:
    explicit SectionListPage(QList<DesktopSection> sections, QWidget* parent = nullptr);

    QStringList keys() const;

signals:
    // A row was clicked, or Enter pressed on it.
    void sectionChosen(const QString& key);

protected:
    void render() override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<DesktopSection> sections_;
    QList<QLabel*> groups_;
    QList<QPushButton*> rows_;
    int last_ = 0;
};

// A section's first page as a page of the home's stack. A section whose first page is already a
// page is taken as it is; any other is put in a page ("sectionPage"), whose bar makes way for the
// book's own heading (a book shows its back button when it stands in a page).
Page* sectionAsPage(const DesktopSection& section);

// The section of a page made by sectionAsPage, else empty.
QString sectionPageKey(const QWidget* page);

}  // namespace quorvel
