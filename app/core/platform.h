// What the screens need from the desktop, behind small interfaces: the host installs the desktop
// implementations (app/platform), tests install fakes. Screens never call the desktop directly.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorvel {

struct PickedFile {
    QString name;      // base name only
    QByteArray bytes;
};

// Small secrets by key (the stored session). read: none when nothing is stored; throws on a failure.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
    // Whether what is written here is still there after the program closes (false where only
    // memory holds it).
    virtual bool lasting() const { return true; }
};

// Kept in memory for this run only: the fallback where no keychain answers, and the tests' store.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    bool lasting() const override { return false; }
    std::map<QString, QString> entries;
    int writes = 0;
};

// Account links arriving while the app runs, and the one it was started with.
class LinkSource : public QObject {
    Q_OBJECT
public:
    virtual std::optional<QString> startLink() { return std::nullopt; }
signals:
    void linkReceived(const QString& link);
};

// Picking a file never reads more than the largest file the service takes (kEvidenceLimit): a
// larger one fails before it is read. What a picked photo, PDF or image holds is checked by its
// first bytes against what its name says; a file that is not what it says fails.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // extensions without dots ("pdf", "csv"); none when the user cancels.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) = 0;
    // A photo (JPEG or PNG); none when the user cancels.
    virtual QCoro::Task<std::optional<PickedFile>> pickImage() = 0;
    // Several files at once, in the order the dialog gives them, each read as pickFile reads one;
    // empty when the user cancels. Unless replaced: one file through pickFile.
    virtual QCoro::Task<QList<PickedFile>> pickFiles(QStringList extensions);
};

class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // Asks where to save and writes the file there: true when it was written (the desktop then
    // says so, with the name the file got), false when the user cancelled; throws when it could
    // not be written.
    virtual QCoro::Task<bool> saveFile(QString suggestedName, QByteArray bytes, QString mime) = 0;
};

class Share {
public:
    virtual ~Share() = default;
    // Hands a file on: true when it was handed on, false when the user cancelled; throws, with a
    // text that says so, when it cannot be handed on here.
    virtual QCoro::Task<bool> shareFile(QString name, QByteArray bytes, QString mime) = 0;
    virtual void shareText(const QString& text) = 0;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Opens the address only when its scheme is one of `schemes`; false otherwise or on failure.
    virtual bool open(const QUrl& url, const QStringList& schemes) = 0;
};

// A PDF opened once: its pages and their sizes are known at once, and single pages are rendered on
// request without holding up the UI thread.
class PdfPages {
public:
    virtual ~PdfPages() = default;
    int pageCount() const { return static_cast<int>(sizes.size()); }
    // Page sizes in points, in page order.
    QList<QSizeF> sizes;
    // One page at `size` pixels; a null image when the page cannot be drawn.
    virtual QCoro::Task<QImage> renderPage(int page, QSize size) = 0;
};

class PdfRasterizer {
public:
    virtual ~PdfRasterizer() = default;
    // Every page `width` pixels wide, in page order.
    virtual QCoro::Task<QList<QImage>> render(QByteArray pdf, int width) = 0;
    // Opens the document for rendering page by page; throws when it is no readable PDF. A
    // rasteriser that cannot open documents says so.
    virtual QCoro::Task<std::shared_ptr<PdfPages>> open(QByteArray /*pdf*/) {
        throw std::runtime_error("This PDF cannot be shown here.");
        co_return std::shared_ptr<PdfPages>();
    }
};

class PasswordAutofill {
public:
    virtual ~PasswordAutofill() = default;
    // The desktop has no password autofill: telling it a form is complete does nothing.
    virtual void finish(bool /*save*/) {}
};

class AppForeground : public QObject {
    Q_OBJECT
signals:
    void foreground();
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTimeUtc(); }
};

class Platform {
public:
    Platform();
    ~Platform();

    SecureStore& secureStore() { return *secureStore_; }
    LinkSource& links() { return *links_; }
    FilePicker& files() { return *files_; }
    SaveDialog& saveDialog() { return *saveDialog_; }
    Share& share() { return *share_; }
    Clipboard& clipboard() { return *clipboard_; }
    UrlLauncher& urls() { return *urls_; }
    PdfRasterizer& pdf() { return *pdf_; }
    PasswordAutofill& autofill() { return *autofill_; }
    AppForeground& foreground() { return *foreground_; }
    const Clock& clock() const { return *clock_; }

    std::unique_ptr<SecureStore> secureStore_;
    std::unique_ptr<LinkSource> links_;
    std::unique_ptr<FilePicker> files_;
    std::unique_ptr<SaveDialog> saveDialog_;
    std::unique_ptr<Share> share_;
    std::unique_ptr<Clipboard> clipboard_;
    std::unique_ptr<UrlLauncher> urls_;
    std::unique_ptr<PdfRasterizer> pdf_;
    std::unique_ptr<PasswordAutofill> autofill_;
    std::unique_ptr<AppForeground> foreground_;
    std::unique_ptr<Clock> clock_;
};

// The process's platform. It starts with inert parts (memory store, no dialogs); the host or a
// test replaces what it needs.
Platform& platform();

}  // namespace quorvel
