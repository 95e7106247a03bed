#include "platform/desktop_platform.h"

#include "platform/keychain_store.h"
#include "core/completion.h"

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
#include <QBuffer>
#include <QRegularExpression>
#include <QStandardPaths>

namespace quorvel {

namespace {

constexpr qint64 kMaxLinkLength = 4096;

QString safeBaseName(const QString& name) {
    QString base = QFileInfo(name).fileName();
    base.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1F<>:\"/\\\\|?*]")));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String("..")) base = QStringLiteral("file");
    return base.left(200);
}

QWidget* dialogParent() { return QApplication::activeWindow(); }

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

class DesktopFiles : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override {
        QStringList patterns;
        for (const auto& e : extensions) patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
        co_return co_await pick(patterns.join(QLatin1Char(' ')));
    }
    QCoro::Task<std::optional<PickedFile>> pickImage() override {
        co_return co_await pick(QStringLiteral("*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG"));
    }

private:
    QCoro::Task<std::optional<PickedFile>> pick(QString filter) {
        auto* dialog = new QFileDialog(dialogParent());
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(filter);
        const auto path = co_await choosePath(dialog);
        if (!path) co_return std::nullopt;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
        co_return PickedFile{QFileInfo(*path).fileName(), file.readAll()};
    }
};

class DesktopSaveDialog : public SaveDialog {
public:
    QCoro::Task<bool> saveFile(QString suggestedName, QByteArray bytes, QString) override {
        auto* dialog = new QFileDialog(dialogParent());
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        dialog->selectFile(safeBaseName(suggestedName));
        const auto path = co_await choosePath(dialog);
        if (!path) co_return false;
        QFile file(*path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error(file.errorString().toStdString());
        co_return true;
    }
};

// Sharing a file on the desktop saves it where the user chooses; text goes to the clipboard.
class DesktopShare : public Share {
public:
    QCoro::Task<bool> shareFile(QString name, QByteArray bytes, QString mime) override {
        co_return co_await DesktopSaveDialog().saveFile(name, bytes, mime);
    }
    void shareText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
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

void installDesktopPlatform(std::unique_ptr<DesktopLinks> links) {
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

void releaseDesktopPlatform() {
    auto& p = platform();
    p.secureStore_ = std::make_unique<MemorySecureStore>();
    p.links_ = std::make_unique<LinkSource>();
}

}  // namespace quorvel
