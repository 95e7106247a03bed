#include "platform/desktop_platform.h"

#include "platform/keychain_store.h"
#include "core/api.h"
#include "core/completion.h"
#include "core/file_rules.h"
#include "core/l10n.h"
#include "core/document_files.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPdfDocument>
#include <QPointer>
#include <QBuffer>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <QThread>
#include <QTranslator>
#include <QUrl>

#include <QCoro/QCoroFuture>

#include <memory>
#include <QRegularExpression>
#include <QStandardPaths>

namespace quorvel {

namespace {

constexpr qint64 kMaxLinkLength = 4096;

QWidget* dialogParent() { return QApplication::activeWindow(); }

// A name from outside set apart, so that it keeps its own direction inside a sentence.
QString isolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

// A file dialog in the interface's language, starting in the user's documents folder.
QFileDialog* newFileDialog() {
    useQtTexts(appLanguage().value());
    auto* dialog = new QFileDialog(dialogParent());
    dialog->setDirectory(fileDialogFolder());
    return dialog;
}

// Runs a file dialog without a nested event loop; the chosen path, or none.
QCoro::Task<std::optional<QString>> choosePath(QFileDialog* dialog) {
    Completion<std::optional<QString>> chosen;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString& path) mutable {
        chosen.complete(path);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [chosen, dialog]() mutable {
        chosen.complete(std::nullopt);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [chosen]() mutable { chosen.complete(std::nullopt); });
    dialog->open();
    co_return co_await chosen;
}

// The same for a dialog that chooses several files; empty when cancelled.
QCoro::Task<QStringList> choosePaths(QFileDialog* dialog) {
    Completion<QStringList> chosen;
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [chosen](const QStringList& paths) mutable {
        chosen.complete(paths);
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [chosen, dialog]() mutable {
        chosen.complete(QStringList());
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [chosen]() mutable { chosen.complete(QStringList()); });
    dialog->open();
    co_return co_await chosen;
}

l10n::Text tooLarge(bool photo) {
    if (photo) return l10n::formal(l10n::key::imageTooLarge);
    return {QStringLiteral("Bestand is groter dan 10 MB"), QStringLiteral("File exceeds 10 MB"),
            QStringLiteral("الملف أكبر من 10 ميغابايت")};
}

// A picked file: its size is checked before anything is read, and no more than the limit is read
// even when the file grows meanwhile; a photo must be a JPEG or PNG, and a file whose name says PDF
// or picture must hold one.
PickedFile readPicked(const QString& path, bool photo) {
    const QFileInfo info(path);
    if (info.size() > static_cast<qint64>(kEvidenceLimit)) throw Problem(tooLarge(photo));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.read(static_cast<qint64>(kEvidenceLimit) + 1);
    if (bytes.size() > static_cast<qsizetype>(kEvidenceLimit)) throw Problem(tooLarge(photo));
    const std::string_view head(bytes.constData(), static_cast<std::size_t>(qMin<qsizetype>(bytes.size(), kSignatureLength)));
    const FileSignature found = fileSignature(head);
    const QByteArray name = info.fileName().toUtf8();
    const FileSignature promised = promisedSignature(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
    const bool picture = found == FileSignature::png || found == FileSignature::jpeg;
    if (photo && !picture)
        throw Problem({QStringLiteral("Dit bestand is geen foto. Kies een JPEG- of PNG-afbeelding."),
                       QStringLiteral("This file is not a photo. Choose a JPEG or PNG picture."),
                       QStringLiteral("هذا الملف ليس صورة. اختر صورة بصيغة JPEG أو PNG.")});
    // A picture may carry the other picture kind's extension; a PDF must be a PDF.
    const bool kept = promised == FileSignature::none || found == promised ||
                      (promised != FileSignature::pdf && picture);
    if (!kept)
        throw Problem({QStringLiteral("Dit bestand is niet wat de naam zegt. Kies een echte pdf of afbeelding."),
                       QStringLiteral("This file is not what its name says. Choose a real PDF or picture."),
                       QStringLiteral("هذا الملف ليس كما يدل اسمه. اختر ملف PDF أو صورة حقيقية.")});
    return PickedFile{info.fileName(), bytes};
}

class DesktopFiles : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override {
        QStringList patterns;
        for (const auto& e : extensions) patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
        co_return co_await pick(patterns.join(QLatin1Char(' ')), false);
    }
    QCoro::Task<std::optional<PickedFile>> pickImage() override {
        co_return co_await pick(QStringLiteral("*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG"), true);
    }

    QCoro::Task<QList<PickedFile>> pickFiles(QStringList extensions) override {
        QStringList patterns;
        for (const auto& e : extensions) patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
        auto* dialog = newFileDialog();
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
        const QStringList paths = co_await choosePaths(dialog);
        QList<PickedFile> files;
        for (const QString& path : paths) files << readPicked(path, false);
        co_return files;
    }

private:
    QCoro::Task<std::optional<PickedFile>> pick(QString filter, bool photo) {
        auto* dialog = newFileDialog();
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(filter);
        const auto path = co_await choosePath(dialog);
        if (!path) co_return std::nullopt;
        co_return readPicked(*path, photo);
    }
};

class DesktopSaveDialog : public SaveDialog {
public:
    QCoro::Task<bool> saveFile(QString suggestedName, QByteArray bytes, QString) override {
        auto* dialog = newFileDialog();
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->selectFile(documents::safeFileName(suggestedName));
        const auto path = co_await choosePath(dialog);
        if (!path) co_return false;
        QFile file(*path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error(file.errorString().toStdString());
        file.close();
        // Saved where the user chose, under the name it got there.
        if (auto* bar = messenger())
            bar->say(l10n::tr("Opgeslagen: %1", "Saved: %1", "تم الحفظ: %1").arg(isolated(QFileInfo(*path).fileName())));
        co_return true;
    }
};

// Sharing a file on the desktop: a document (PDF, image, text, office file, by name and content type)
// is written under its safe base name to the app's own folder and opened there with the system;
// anything else is saved where the user chooses. A document that no program here opens is not
// shared, and says so. Text goes to the clipboard.
class DesktopShare : public Share {
public:
    QCoro::Task<bool> shareFile(QString name, QByteArray bytes, QString mime) override {
        const QString safe = documents::safeFileName(name);
        if (!documents::openableDocument(safe, mime)) co_return co_await DesktopSaveDialog().saveFile(safe, bytes, mime);
        const QString path = writeShared(safe, bytes);
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
            const QString shown = isolated(safe);
            throw Problem({QStringLiteral("Delen lukt hier niet: geen programma op deze computer opent %1.").arg(shown),
                           QStringLiteral("Sharing is not possible here: no program on this computer opens %1.").arg(shown),
                           QStringLiteral("المشاركة غير ممكنة هنا: لا يوجد برنامج على هذا الحاسوب يفتح %1.").arg(shown)});
        }
        co_return true;
    }
    void shareText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }

private:
    // The app's own folder for files handed on, readable by this user only.
    static QString writeShared(const QString& safeName, const QByteArray& bytes) {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/shared");
        if (!QDir().mkpath(folder)) throw std::runtime_error("The folder for shared files cannot be made.");
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSaveFile file(folder + QLatin1Char('/') + safeName);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(file.errorString().toStdString());
        return file.fileName();
    }
};

class DesktopClipboard : public Clipboard {
public:
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
    QString text() const override { return QGuiApplication::clipboard()->text(); }
};

class DesktopUrls : public UrlLauncher {
public:
    bool open(const QUrl& url, const QStringList& schemes) override {
        if (!url.isValid() || !schemes.contains(url.scheme().toLower())) return false;
        return QDesktopServices::openUrl(url);
    }
};

// Where PDF pages are drawn: one thread of its own, so that a long page never holds up the window,
// and one page at a time (the PDF library is not made for several threads at once). Each opened
// document lives on this thread from its first use to its last.
class RenderThread {
public:
    RenderThread() {
        thread_.setObjectName(QStringLiteral("pdf-pages"));
        context_.moveToThread(&thread_);
        thread_.start();
    }
    ~RenderThread() {
        thread_.quit();
        thread_.wait();
    }
    // Runs `work` on the thread; its result arrives through the future.
    template <class T, class F>
    QFuture<T> run(F work) {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        QMetaObject::invokeMethod(
            &context_,
            [promise, work = std::move(work)]() mutable {
                promise->addResult(work());
                promise->finish();
            },
            Qt::QueuedConnection);
        return future;
    }
    // Lets go of `held` on the thread, after everything asked of it before.
    template <class H>
    void release(H held) {
        QMetaObject::invokeMethod(&context_, [held = std::move(held)]() mutable { held = {}; }, Qt::QueuedConnection);
    }

private:
    QThread thread_;
    QObject context_;
};

// A document as the render thread holds it: its own bytes, the device reading them and the library's
// document.
struct LoadedPdf {
    explicit LoadedPdf(QByteArray data) : bytes(std::move(data)), buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;
};

struct Opened {
    std::shared_ptr<LoadedPdf> pdf;
    QList<QSizeF> sizes;
};

class DesktopPdfPages : public PdfPages {
public:
    DesktopPdfPages(std::shared_ptr<RenderThread> thread, std::shared_ptr<LoadedPdf> pdf)
        : thread_(std::move(thread)), pdf_(std::move(pdf)) {}
    ~DesktopPdfPages() override { thread_->release(std::move(pdf_)); }

    QCoro::Task<QImage> renderPage(int page, QSize size) override {
        if (page < 0 || page >= pageCount() || size.isEmpty()) co_return QImage();
        auto work = [pdf = pdf_, page, size] { return pdf->document.render(page, size); };
        co_return co_await thread_->run<QImage>(std::move(work));
    }

private:
    std::shared_ptr<RenderThread> thread_;
    std::shared_ptr<LoadedPdf> pdf_;
};

class DesktopPdf : public PdfRasterizer {
public:
    QCoro::Task<QList<QImage>> render(QByteArray pdf, int width) override {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        if (document.status() != QPdfDocument::Status::Ready) throw std::runtime_error("This PDF cannot be read.");
        QList<QImage> pages;
        for (int i = 0; i < document.pageCount(); ++i) {
            const QSizeF points = document.pagePointSize(i);
            const int height = points.width() > 0 ? int(points.height() * width / points.width()) : width;
            pages.append(document.render(i, QSize(width, height)));
        }
        co_return pages;
    }

    QCoro::Task<std::shared_ptr<PdfPages>> open(QByteArray pdf) override {
        auto thread = renderThread();
        auto work = [pdf = std::move(pdf)]() mutable {
            Opened opened{std::make_shared<LoadedPdf>(std::move(pdf)), {}};
            if (opened.pdf->document.status() != QPdfDocument::Status::Ready) opened.pdf.reset();
            else
                for (int i = 0; i < opened.pdf->document.pageCount(); ++i)
                    opened.sizes.append(opened.pdf->document.pagePointSize(i));
            return opened;
        };
        Opened opened = co_await thread->run<Opened>(std::move(work));
        if (!opened.pdf) throw std::runtime_error("This PDF cannot be read.");
        auto pages = std::make_shared<DesktopPdfPages>(thread, std::move(opened.pdf));
        pages->sizes = std::move(opened.sizes);
        co_return pages;
    }

private:
    // Started with the first document and stopped once the last one is gone.
    std::shared_ptr<RenderThread> renderThread() {
        auto thread = thread_.lock();
        if (!thread) {
            thread = std::make_shared<RenderThread>();
            thread_ = thread;
        }
        return thread;
    }
    std::weak_ptr<RenderThread> thread_;
};

}  // namespace

DesktopLinks::DesktopLinks(std::optional<QString> startLink, QString name)
    : startLink_(std::move(startLink)), name_(std::move(name)) {}

std::optional<QString> DesktopLinks::startLink() { return std::exchange(startLink_, std::nullopt); }

QString DesktopLinks::socketName() {
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME", QStringLiteral("user")));
    return QStringLiteral("quorvel-links-") + QString::number(qHash(user), 16);
}

bool DesktopLinks::answered() const {
    QLocalSocket probe;
    probe.connectToServer(name_);
    return probe.waitForConnected(300);
}

bool DesktopLinks::listening() const { return server_ && server_->isListening(); }

bool DesktopLinks::listen() {
    if (listening()) return true;
    // Listening with access options puts a fresh socket in place of any existing one, so an
    // instance that still runs would lose its links: ask first, and take the name over only when
    // nobody answers on it.
    if (answered()) return false;
    QLocalServer::removeServer(name_);
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (auto* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (socket->bytesAvailable() > kMaxLinkLength) {
                        socket->abort();
                        return;
                    }
                    if (!socket->canReadLine()) return;
                    const QString link = QString::fromUtf8(socket->readLine(kMaxLinkLength)).trimmed();
                    socket->disconnectFromServer();
                    emit activated();
                    if (!link.isEmpty()) emit linkReceived(link);
                });
            }
        });
    }
    return server_->listen(name_);
}

bool DesktopLinks::handOver(const QString& link, const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(500)) return false;
    // One line: the link, or nothing when the start had none.
    QByteArray line = link.toUtf8().left(kMaxLinkLength - 1);
    line.replace('\n', ' ').replace('\r', ' ');
    socket.write(line + '\n');
    return socket.waitForBytesWritten(1000);
}

bool useQtTexts(AppLanguage language, const QString& folder) {
    // One translator at a time, owned by the application; replaced when the language or the
    // folder changes.
    static QPointer<QTranslator> installed;
    static QString loadedFrom;
    const QString key = l10n::code(language) + QLatin1Char('|') + folder;
    if (installed && loadedFrom == key) return true;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    loadedFrom.clear();
    // Qt's texts are written in English.
    if (language == AppLanguage::en) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(l10n::code(language)), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    loadedFrom = key;
    return true;
}

QString fileDialogFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void installDesktopPlatform(std::unique_ptr<DesktopLinks> links) {
    QObject::connect(&appLanguage(), &Notifier::changed, qApp, [] { useQtTexts(appLanguage().value()); });
    useQtTexts(appLanguage().value());
    auto& p = platform();
    p.secureStore_ = std::make_unique<KeychainStore>(std::chrono::seconds(3), KeychainStore::keychainReachable());
    p.links_ = std::move(links);
    p.files_ = std::make_unique<DesktopFiles>();
    p.saveDialog_ = std::make_unique<DesktopSaveDialog>();
    p.share_ = std::make_unique<DesktopShare>();
    p.clipboard_ = std::make_unique<DesktopClipboard>();
    p.urls_ = std::make_unique<DesktopUrls>();
    p.pdf_ = std::make_unique<DesktopPdf>();
}

std::unique_ptr<PdfRasterizer> desktopPdfRasterizer() { return std::make_unique<DesktopPdf>(); }
std::unique_ptr<FilePicker> desktopFilePicker() { return std::make_unique<DesktopFiles>(); }
std::unique_ptr<SaveDialog> desktopSaveDialog() { return std::make_unique<DesktopSaveDialog>(); }
std::unique_ptr<Share> desktopShare() { return std::make_unique<DesktopShare>(); }

void releaseDesktopPlatform() {
    auto& p = platform();
    p.secureStore_ = std::make_unique<MemorySecureStore>();
    p.links_ = std::make_unique<LinkSource>();
}

}  // namespace quorvel
