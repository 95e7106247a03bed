#include "documents/document_viewer.h"

#include "core/api.h"
#include "core/json.h"
#include "core/l10n.h"
#include "core/platform.h"
#include "documents/archive_calls.h"
#include "core/document_files.h"
#include "ui/load.h"
#include "ui/form.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace quorvel {

namespace documents {

// The pages of a document one under the other, each a white sheet of its size until its picture
// arrives. One widget paints them all, so a long document costs no widget per page.
class PagesView : public QWidget {
public:
    static constexpr int kGap = 16;
    // The widest picture drawn of a page, in pixels: a page zoomed further is drawn enlarged.
    static constexpr int kMaxDrawnWidth = 2400;

    explicit PagesView(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("documentPages"));
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // Pages of these sizes (points for a PDF, pixels for an image); `natural`: never wider than
    // the size itself at zoom 1 (an image).
    void setPages(QList<QSizeF> sizes, bool natural) {
        sizes_ = std::move(sizes);
        natural_ = natural;
        pictures_.clear();
        relayout();
    }
    void setPicture(int page, const QImage& picture) {
        if (page < 0 || page >= sizes_.size()) return;
        pictures_.insert(page, picture);
        update(pageRect(page));
    }
    void dropPicture(int page) { pictures_.remove(page); }
    bool hasPicture(int page) const { return pictures_.contains(page) && !pictures_.value(page).isNull(); }
    int pictures() const {
        int n = 0;
        for (auto it = pictures_.cbegin(); it != pictures_.cend(); ++it) n += it->isNull() ? 0 : 1;
        return n;
    }
    QList<int> picturePages() const { return pictures_.keys(); }
    int pageCount() const { return static_cast<int>(sizes_.size()); }

    double zoom() const { return zoom_; }
    void setZoom(double zoom) {
        zoom_ = zoom;
        relayout();
    }
    void setFitWidth(int width) {
        if (width == fitWidth_) return;
        fitWidth_ = width;
        relayout();
    }

    // The page at height `y` of the view: the last one that starts at or above it.
    int pageAt(int y) const {
        int page = 0;
        for (int i = 0; i < tops_.size() && tops_[i] <= y; ++i) page = i;
        return page;
    }

    QRect pageRect(int page) const { return tops_.isEmpty() ? QRect() : QRect(0, tops_[page], widths_[page], heights_[page]).translated((width() - widths_[page]) / 2, 0); }

    // The size in device pixels that a page is drawn at now.
    QSize wantedSize(int page) const {
        const qreal ratio = devicePixelRatioF();
        QSize size(qRound(widths_[page] * ratio), qRound(heights_[page] * ratio));
        if (size.width() > kMaxDrawnWidth) size = QSize(kMaxDrawnWidth, qRound(double(size.height()) * kMaxDrawnWidth / size.width()));
        return size.expandedTo(QSize(1, 1));
    }
    bool fresh(int page) const {
        const auto it = pictures_.constFind(page);
        return it != pictures_.constEnd() && (it->isNull() || it->size() == wantedSize(page));
    }

    // The first and last page that the visible part of the view touches; {-1, -1} when none.
    std::pair<int, int> visiblePages() const {
        const QRect seen = visibleRegion().boundingRect();
        if (seen.isEmpty() || tops_.isEmpty()) return {-1, -1};
        int first = -1, last = -1;
        for (int i = 0; i < tops_.size(); ++i) {
            if (tops_[i] + heights_[i] < seen.top()) continue;
            if (tops_[i] > seen.bottom()) break;
            if (first < 0) first = i;
            last = i;
        }
        return {first, last};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect dirty = event->rect();
        for (int i = 0; i < tops_.size(); ++i) {
            const QRect rect = pageRect(i);
            if (rect.bottom() < dirty.top()) continue;
            if (rect.top() > dirty.bottom()) break;
            p.fillRect(rect.adjusted(1, 2, 1, 2), QColor(0, 0, 0, 18));
            p.fillRect(rect, theme::surface);
            const QImage picture = pictures_.value(i);
            if (!picture.isNull()) {
                p.drawImage(rect, picture);
            } else {
                p.setPen(theme::outline);
                p.drawRect(rect.adjusted(0, 0, -1, -1));
                if (sizes_.size() > 1) {
                    p.setPen(theme::muted);
                    p.drawText(rect, Qt::AlignCenter, QString::number(i + 1));
                }
            }
        }
    }

private:
    void relayout() {
        tops_.clear();
        widths_.clear();
        heights_.clear();
        qreal widest = 0;
        for (const QSizeF& size : std::as_const(sizes_)) widest = qMax(widest, size.width());
        if (widest <= 0 || fitWidth_ <= 0) {
            setFixedSize(0, 0);
            return;
        }
        const double base = natural_ ? qMin<double>(fitWidth_, widest) : fitWidth_;
        const double scale = base * zoom_ / widest;
        int y = 0, width = 0;
        for (const QSizeF& size : std::as_const(sizes_)) {
            const int w = qMax(1, int(std::lround(size.width() * scale)));
            const int h = qMax(1, int(std::lround(size.height() * scale)));
            tops_.append(y);
            widths_.append(w);
            heights_.append(h);
            width = qMax(width, w);
            y += h + kGap;
        }
        setFixedSize(width, qMax(0, y - kGap) + 4);
        update();
    }

    QList<QSizeF> sizes_;
    bool natural_ = false;
    QHash<int, QImage> pictures_;
    double zoom_ = 1.0;
    int fitWidth_ = 0;
    QList<int> tops_, widths_, heights_;
};

}  // namespace documents

namespace {

bool isPdf(const QJsonObject& record) { return js::str(record, QStringLiteral("mime")) == QLatin1String("application/pdf"); }
bool isImage(const QJsonObject& record) { return js::str(record, QStringLiteral("mime")).startsWith(QLatin1String("image/")); }

QString fileNameOf(const QJsonObject& record) {
    QString name = js::str(record, QStringLiteral("fileName"));
    if (name.isEmpty()) name = js::str(record, QStringLiteral("title"));
    return documents::safeFileName(name);
}

QIcon shareIcon(const QColor& colour) {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{{16, 20}, {10, 20}, {10, 40}, {38, 40}, {38, 20}, {32, 20}});
    p.drawLine(QPointF(24, 30), QPointF(24, 7));
    p.drawPolyline(QPolygonF{{17, 14}, {24, 7}, {31, 14}});
    return QIcon(pixmap);
}

// What a document's file brought: its bytes and, for a PDF or an image, what its pages show.
struct DocumentContent {
    QByteArray bytes;
    QString mime;  // found from the bytes when the record had none
    std::shared_ptr<PdfPages> pdf;
    QImage image;
};

// A record's file read and made ready to show: a PDF opened (it has at least one page), an image
// decoded, any other kind only its bytes. It touches no widget.
QCoro::Task<DocumentContent> readDocument(Business business, QJsonObject record, DocumentViewer::Fetch fetch) {
    DocumentContent content;
    if (fetch)
        content.bytes = co_await fetch();
    else
        content.bytes = co_await documents::documentFile(business, record);
    if (js::str(record, QStringLiteral("mime")).isEmpty()) {
        if (content.bytes.startsWith("%PDF-"))
            content.mime = QStringLiteral("application/pdf");
        else if (!QImage::fromData(content.bytes).isNull())
            content.mime = QStringLiteral("image/*");
        if (!content.mime.isEmpty()) record.insert(QStringLiteral("mime"), content.mime);
    }
    if (isPdf(record)) {
        content.pdf = co_await platform().pdf().open(content.bytes);
        if (!content.pdf || content.pdf->pageCount() == 0) 
            throw Problem({QStringLiteral("Dit PDF-bestand heeft geen pagina's."), QStringLiteral("This PDF has no pages."),
                           QStringLiteral("ملف PDF هذا لا يحتوي على صفحات.")});
    } else if (isImage(record)) {
        content.image = QImage::fromData(content.bytes);
        if (content.image.isNull())
            throw Problem({QStringLiteral("Deze afbeelding kan niet worden getoond."),
                           QStringLiteral("This image cannot be shown."), QStringLiteral("لا يمكن عرض هذه الصورة.")});
    }
    co_return content;
}

QToolButton* barButton(const char* name) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    return button;
}

}  // namespace

DocumentViewer::DocumentViewer(Business business, QJsonObject record, QWidget* parent)
    : DocumentViewer(std::move(business), std::move(record), Fetch(), parent) {}

DocumentViewer::DocumentViewer(Business business, QJsonObject record, Fetch fetch, QWidget* parent)
    : Page(parent), business_(std::move(business)), record_(std::move(record)), fetch_(std::move(fetch)) {
    setObjectName(QStringLiteral("documentViewer"));
    setMaxContentWidth(QWIDGETSIZE_MAX);
    // The title comes from outside: one line, plain text, cut to fit.
    titleLabel_ = findChild<QLabel*>();
    if (titleLabel_) {
        titleLabel_->setTextFormat(Qt::PlainText);
        titleLabel_->setWordWrap(false);
        titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    zoomOut_ = barButton("zoomOut");
    zoomOut_->setText(QStringLiteral("−"));
    zoomReset_ = barButton("zoomReset");
    zoomIn_ = barButton("zoomIn");
    zoomIn_->setText(QStringLiteral("+"));
    save_ = barButton("save");
    save_->setIcon(icons::line(icons::Glyph::download, theme::seed));
    save_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    share_ = barButton("share");
    share_->setIcon(shareIcon(theme::seed));
    share_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(zoomOut_, &QToolButton::clicked, this, [this] { zoomBy(1 / 1.25); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { zoomBy(1.25); });
    connect(zoomReset_, &QToolButton::clicked, this, [this] { setZoom(1.0); });
    connect(save_, &QToolButton::clicked, this, [this] { act(&DocumentViewer::save); });
    connect(share_, &QToolButton::clicked, this, [this] { act(&DocumentViewer::share); });
    // The buttons stand in the page's bar, after the title.
    QHBoxLayout* bar = nullptr;
    if (layout() && layout()->count() > 0 && layout()->itemAt(0)->widget())
        bar = qobject_cast<QHBoxLayout*>(layout()->itemAt(0)->widget()->layout());
    if (!bar) {
        auto* row = new QWidget;
        bar = new QHBoxLayout(row);
        bar->setContentsMargins(16, 0, 16, 6);
        bar->addStretch(1);
        if (auto* outer = qobject_cast<QVBoxLayout*>(layout())) outer->insertWidget(1, row);
    }
    pageNumber_ = new QLabel;
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    pageNumber_->hide();
    theme::setRole(pageNumber_, "muted");
    keepLeftToRight(pageNumber_);
    bar->addSpacing(12);
    bar->addWidget(pageNumber_);
    bar->addSpacing(8);
    for (auto* button : {zoomOut_, zoomReset_, zoomIn_, save_, share_}) bar->addWidget(button);

    auto key = [this](const QKeySequence& keys, auto slot) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(QKeySequence::ZoomIn, [this] { zoomBy(1.25); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomBy(1.25); });
    key(QKeySequence::ZoomOut, [this] { zoomBy(1 / 1.25); });
    key(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(1.0); });
    // Page by page: Page Down and Page Up to the next and previous page's top, Home and End to the
    // very top and the very end.
    key(QKeySequence(Qt::Key_PageDown), [this] { goToPage(currentPage() + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { goToPage(currentPage() - 1); });
    key(QKeySequence(Qt::Key_Home), [this] { goToPage(0); });
    key(QKeySequence(Qt::Key_End), [this] {
        scrollArea()->verticalScrollBar()->setValue(scrollArea()->verticalScrollBar()->maximum());
        renderPageNumber();
    });

    body()->addWidget(errorLine());
    errorLine()->setAlignment(Qt::AlignCenter);
    progress_ = load_.waitingBar(QStringLiteral("documentLoading"));
    progress_->setMaximumWidth(240);
    connect(&load_, &Loader::changed, this, &DocumentViewer::render);
    body()->addWidget(progress_, 0, Qt::AlignHCenter);

    view_ = new documents::PagesView;
    body()->addWidget(view_, 0, Qt::AlignHCenter);

    other_ = new QWidget;
    other_->setObjectName(QStringLiteral("otherDocument"));
    auto* otherLayout = new QVBoxLayout(other_);
    otherLayout->setContentsMargins(0, 48, 0, 0);
    otherLayout->setSpacing(14);
    fileIcon_ = new QLabel;
    fileIcon_->setAlignment(Qt::AlignCenter);
    fileIcon_->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(56, 56));
    fileName_ = paragraph("strong");
    fileName_->setObjectName(QStringLiteral("fileName"));
    fileName_->setTextFormat(Qt::PlainText);
    fileName_->setAlignment(Qt::AlignCenter);
    openOrShare_ = primaryButton("openOrShare");
    connect(openOrShare_, &QPushButton::clicked, this, [this] { act(&DocumentViewer::share); });
    otherLayout->addWidget(fileIcon_);
    otherLayout->addWidget(fileName_);
    otherLayout->addWidget(openOrShare_, 0, Qt::AlignHCenter);
    body()->addWidget(other_);

    scrollArea()->viewport()->installEventFilter(this);
    connect(scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        schedule();
        renderPageNumber();
    });
    connect(scrollArea()->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule(); });
    render();
}

DocumentViewer::~DocumentViewer() = default;

double DocumentViewer::zoom() const { return view_->zoom(); }

double DocumentViewer::maxZoom() const { return isPdf(record_) ? kMaxPdfZoom : kMaxImageZoom; }

void DocumentViewer::setZoom(double zoom) {
    if (view_->pageCount() == 0) return;
    const double next = std::clamp(zoom, kMinZoom, maxZoom());
    if (qFuzzyCompare(next, view_->zoom())) return;
    // The point in the middle of the window stays where it is.
    auto* bar = scrollArea()->verticalScrollBar();
    const double middle = view_->height() > 0 ? (bar->value() + scrollArea()->viewport()->height() / 2.0) / view_->height() : 0;
    view_->setZoom(next);
    render();
    // Once the page has taken its new size.
    QTimer::singleShot(0, this, [this, middle] {
        auto* bar = scrollArea()->verticalScrollBar();
        bar->setValue(int(middle * view_->height() - scrollArea()->viewport()->height() / 2.0));
        schedule();
    });
}

void DocumentViewer::zoomBy(double factor) { setZoom(view_->zoom() * factor); }

QWidget* DocumentViewer::pagesView() const { return view_; }

int DocumentViewer::pageCount() const { return view_->pageCount(); }

// The page that fills the upper part of the window (the last page once scrolled to the end).
int DocumentViewer::currentPage() const {
    if (view_->pageCount() == 0) return -1;
    const auto* bar = scrollArea()->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum()) return view_->pageCount() - 1;
    const int offset = view_->mapTo(scrollArea()->widget(), QPoint()).y();
    return view_->pageAt(bar->value() - offset + scrollArea()->viewport()->height() / 3);
}

void DocumentViewer::goToPage(int page) {
    if (view_->pageCount() == 0) return;
    page = std::clamp(page, 0, view_->pageCount() - 1);
    const int offset = view_->mapTo(scrollArea()->widget(), QPoint()).y();
    // The first page from the very top, with what stands above it.
    scrollArea()->verticalScrollBar()->setValue(page == 0 ? 0 : offset + view_->pageRect(page).top());
    renderPageNumber();
}

void DocumentViewer::renderPageNumber() {
    const int count = view_->pageCount();
    pageNumber_->setVisible(count > 1 && loaded());
    pageNumber_->setText(count > 0 ? QStringLiteral("%1 / %2").arg(currentPage() + 1).arg(count) : QString());
    pageNumber_->setAccessibleName(l10n::tr("Pagina %1 van %2", "Page %1 of %2", "الصفحة %1 من %2")
                                       .arg(currentPage() + 1)
                                       .arg(count));
}
int DocumentViewer::drawnPages() const { return view_->pictures(); }
bool DocumentViewer::pageDrawn(int page) const { return view_->hasPicture(page); }

bool DocumentViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollArea()->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                const int delta = wheel->angleDelta().y();
                if (delta != 0) zoomBy(delta > 0 ? 1.25 : 1 / 1.25);
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            // Zoom 1 fills the window's width, up to a comfortable reading width.
            view_->setFitWidth(qBound(120, scrollArea()->viewport()->width() - 48, 900));
            schedule();
        }
    }
    return Page::eventFilter(watched, event);
}

void DocumentViewer::firstShown() { act(&DocumentViewer::load); }

void DocumentViewer::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // Back on top of its stack: the pages in view are drawn again once the page is laid out.
    QTimer::singleShot(0, this, [this] { schedule(); });
}

// An action of the page (busy while it runs); its end renders the page (the load's changed signal),
// and a failure shows in the page's error line.
Job DocumentViewer::load() {
    const auto keep = [this](DocumentContent content) {
        if (content.pdf) {
            pdf_ = std::move(content.pdf);
            view_->setPages(pdf_->sizes, false);
        } else if (!content.image.isNull()) {
            view_->setPages({QSizeF(content.image.size())}, true);
            view_->setPicture(0, content.image);
        }
        bytes_ = std::move(content.bytes);
        if (!content.mime.isEmpty()) record_.insert(QStringLiteral("mime"), content.mime);
        // The pages in view are known once the new content is laid out.
        QTimer::singleShot(0, this, [this] { schedule(); });
    };
    co_await load_.run(readDocument(business_, record_, fetch_), keep);
}

void DocumentViewer::schedule() {
    if (!pdf_) return;
    const auto [first, last] = view_->visiblePages();
    if (first < 0) return;
    // Pictures far from what is seen are let go, so that a long document keeps memory modest.
    for (int page : view_->picturePages())
        if (page < first - 1 || page > last + 2) view_->dropPicture(page);
    if (!drawing_) drawPages();
}

Job DocumentViewer::drawPages() {
    drawing_ = true;
    while (pdf_) {
        const auto [first, last] = view_->visiblePages();
        if (first < 0) break;
        // What is seen first, then the page after it.
        int next = -1;
        for (int page = first; page <= qMin(last + 1, view_->pageCount() - 1) && next < 0; ++page)
            if (!view_->fresh(page)) next = page;
        if (next < 0) break;
        const QSize size = view_->wantedSize(next);
        std::shared_ptr<PdfPages> pages = pdf_;
        QImage picture = co_await pages->renderPage(next, size);
        picture.setDevicePixelRatio(1.0);
        const auto [nowFirst, nowLast] = view_->visiblePages();
        if (next >= nowFirst - 1 && next <= nowLast + 2 && size == view_->wantedSize(next)) view_->setPicture(next, picture);
        // A picture that cannot be drawn stays a blank sheet and is not asked again.
        if (picture.isNull()) view_->setPicture(next, QImage());
    }
    drawing_ = false;
}

// The save dialog says where the file went; a save that fails hands the file on instead.
Job DocumentViewer::save() {
    const QString name = fileNameOf(record_);
    const QString mime = js::str(record_, QStringLiteral("mime"));
    bool failed = false;
    try {
        co_await platform().saveDialog().saveFile(name, bytes_, mime);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) co_await handOn();
}

Job DocumentViewer::share() { co_await handOn(); }

// A share that cannot be done here fails with its reason, which shows above the document.
Job DocumentViewer::handOn() {
    const QString name = fileNameOf(record_);
    const QString mime = js::str(record_, QStringLiteral("mime"));
    co_await platform().share().shareFile(name, bytes_, mime);
}

void DocumentViewer::render() {
    const QString title = js::str(record_, QStringLiteral("title"));
    setTitle(titleLabel_ ? titleLabel_->fontMetrics().elidedText(title, Qt::ElideRight, 520) : title);
    if (titleLabel_) titleLabel_->setToolTip(title);
    save_->setText(l10n::words::save()());
    save_->setToolTip(save_->text());
    share_->setText(l10n::tr("Delen", "Share", "مشاركة"));
    share_->setToolTip(share_->text());
    const bool ready = loaded() && !busy();
    save_->setEnabled(ready);
    share_->setEnabled(ready);
    const bool pictured = view_->pageCount() > 0;
    for (auto* button : {zoomOut_, zoomReset_, zoomIn_}) button->setVisible(pictured);
    zoomOut_->setToolTip(l10n::tr("Uitzoomen (Ctrl+-)", "Zoom out (Ctrl+-)", "تصغير (Ctrl+-)"));
    zoomIn_->setToolTip(l10n::tr("Inzoomen (Ctrl++)", "Zoom in (Ctrl++)", "تكبير (Ctrl++)"));
    zoomReset_->setToolTip(l10n::tr("Passend (Ctrl+0)", "Fit (Ctrl+0)", "ملاءمة (Ctrl+0)"));
    zoomReset_->setText(QString::number(qRound(view_->zoom() * 100)) + QLatin1Char('%'));
    zoomOut_->setEnabled(view_->zoom() > kMinZoom + 1e-9);
    zoomIn_->setEnabled(view_->zoom() < maxZoom() - 1e-9);
    // A failure after the document came in (a save or share) shows above it; the document stays.
    view_->setVisible(pictured && loaded());
    other_->setVisible(loaded() && !pictured);
    fileName_->setText(fileNameOf(record_));
    openOrShare_->setText(l10n::tr("Openen of delen", "Open or share", "فتح أو مشاركة"));
    openOrShare_->setEnabled(!busy());
    renderPageNumber();
}

}  // namespace quorvel
