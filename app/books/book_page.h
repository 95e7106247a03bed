// The frame of every book: a heading row (back button when the book was opened over another page,
// title and subtitle, extra controls, the period picker) above what its PeriodLoader fills: the
// load's waiting bar while the first load runs, its failed line while there is no data, else the
// content with the load's reloading bar along its top while a reload runs. Transparent: the desktop shell draws around it.
#pragma once

#include "ui/screen.h"

#include <QJsonValue>
#include <QList>

#include <functional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class PeriodLoader;
class PeriodPicker;

class BookPage : public Screen {
    Q_OBJECT
public:
    using Title = std::function<QString()>;
    // Builds the content from the loaded data (the period loads again through loader()). A builder
    // that gives back the content it built before (a BookTable given new rows) keeps it, with its
    // search and sort.
    using Content = std::function<QWidget*(const QJsonValue& data)>;

    // The page takes the loader over. The content is built again each time new data arrives.
    BookPage(Title title, Title subtitle, PeriodLoader* loader, Content content, QList<QWidget*> extras = {},
             bool showPicker = true, QWidget* parent = nullptr);

    PeriodLoader* loader() const { return loader_; }
    QWidget* content() const { return content_; }
    // Puts the focus in the content (its search field or table), at once or as soon as it is loaded.
    Q_INVOKABLE void focusContent();

protected:
    void render() override;
    void firstShown() override;

private:
    void loaded();

    Title title_;
    Title subtitle_;
    PeriodLoader* loader_;
    Content build_;
    quint64 builtVersion_ = 0;
    bool focusPending_ = false;

    QToolButton* back_;
    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
    PeriodPicker* picker_ = nullptr;
    QStackedWidget* states_;
    QProgressBar* spinner_;
    QWidget* failed_;
    QWidget* contentHolder_;
    QVBoxLayout* contentLayout_;
    QWidget* content_ = nullptr;
};

}  // namespace quorvel
