// A document of the business inside the app: an image, the pages of a PDF one under the other (laid
// out at once at their sizes, each drawn off the UI thread when it scrolls into view), or, for any
// other kind, its name and a button that hands it on. Save and Share hand the bytes to the desktop.
#pragma once

#include "core/business.h"
#include "ui/load.h"
#include "ui/page_stack.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace quorvel {

class PdfPages;

namespace documents {
class PagesView;
}

class DocumentViewer : public Page {
    Q_OBJECT
public:
    static constexpr double kMaxImageZoom = 6.0;
    static constexpr double kMaxPdfZoom = 5.0;
    static constexpr double kMinZoom = 0.5;

    // `record` is an archive item: at least "path", "mime", "fileName" and "title".
    DocumentViewer(Business business, QJsonObject record, QWidget* parent = nullptr);
    // A file that is no archive item: `fetch` brings its bytes; without a "mime" in `record` they
    // show as a PDF or an image by what they are.
    using Fetch = std::function<QCoro::Task<QByteArray>()>;
    DocumentViewer(Business business, QJsonObject record, Fetch fetch, QWidget* parent = nullptr);
    ~DocumentViewer() override;

    double zoom() const;
    void setZoom(double zoom);
    double maxZoom() const;
    // The pages laid out (a PDF's page count, 1 for an image, 0 otherwise) and those drawn now.
    int pageCount() const;
    // The page shown now (0-based; -1 without pages), and a move to a page's top.
    int currentPage() const;
    void goToPage(int page);
    int drawnPages() const;
    bool pageDrawn(int page) const;
    bool loaded() const { return load_.loaded(); }
    // The widget that paints the pages.
    QWidget* pagesView() const;

    Job save();
    Job share();

protected:
    void firstShown() override;
    void render() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Job load();
    Job drawPages();
    Job handOn();
    void schedule();
    void zoomBy(double factor);
    void renderPageNumber();

    Business business_;
    QJsonObject record_;
    Fetch fetch_;
    QByteArray bytes_;
    bool drawing_ = false;
    std::shared_ptr<PdfPages> pdf_;

    QLabel* titleLabel_ = nullptr;
    QLabel* pageNumber_;
    QToolButton* zoomOut_;
    QToolButton* zoomReset_;
    QToolButton* zoomIn_;
    QToolButton* save_;
    QToolButton* share_;
    QProgressBar* progress_;
    documents::PagesView* view_;
    QWidget* other_;
    QLabel* fileIcon_;
    QLabel* fileName_;
    QPushButton* openOrShare_;
    Loader load_{this};
};

}  // namespace quorvel
