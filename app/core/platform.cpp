/*
 * Provides the inert parts a Platform starts with. The secure store keeps secrets in a map for
 * this run only. The file picker, save dialog, share, URL launcher and PDF rasteriser each answer
 * as if the user cancelled or as if nothing could be done. The clipboard only remembers its last
 * text. platform() builds one Platform from these parts on its first call, and the host or a test
 * then replaces its unique_ptr members.
 */
#include "core/platform.h"

namespace quorvel {

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    const auto it = entries.find(key);
    if (it == entries.end()) co_return std::nullopt;
    // A copy, named: GCC 12 moves out of a member named in co_return, which emptied the entry.
    std::optional<QString> value = it->second;
    co_return value;
}

QCoro::Task<bool> MemorySecureStore::write(QString key, QString value) {
    entries[key] = value;
    // Counts each write; remove leaves the count unchanged.
    ++writes;
    co_return true;
}

QCoro::Task<bool> MemorySecureStore::remove(QString key) {
    entries.erase(key);
    co_return true;
}

QCoro::Task<QList<PickedFile>> FilePicker::pickFiles(QStringList extensions) {
    QList<PickedFile> files;
    // A pickFile that is cancelled gives an empty list; otherwise the list holds that one file.
    if (auto file = co_await pickFile(std::move(extensions))) files << std::move(*file);
    co_return files;
}

namespace {

class NoFiles : public FilePicker {
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PickedFile>> pickImage() override { co_return std::nullopt; }
};

class NoSaveDialog : public SaveDialog {
public:
    QCoro::Task<bool> saveFile(QString, QByteArray, QString) override { co_return false; }
};

class NoShare : public Share {
public:
    QCoro::Task<bool> shareFile(QString, QByteArray, QString) override { co_return false; }
    void shareText(const QString&) override {}
};

class MemoryClipboard : public Clipboard {
public:
    void setText(const QString& text) override { text_ = text; }
    QString text() const override { return text_; }

private:
    QString text_;
};

class NoUrls : public UrlLauncher {
public:
    bool open(const QUrl&, const QStringList&) override { return false; }
};

class NoPdf : public PdfRasterizer {
public:
    QCoro::Task<QList<QImage>> render(QByteArray, int) override { co_return QList<QImage>{}; }
};

}  // namespace

Platform::Platform()
    : secureStore_(std::make_unique<MemorySecureStore>()),
      links_(std::make_unique<LinkSource>()),
      files_(std::make_unique<NoFiles>()),
      saveDialog_(std::make_unique<NoSaveDialog>()),
      share_(std::make_unique<NoShare>()),
      clipboard_(std::make_unique<MemoryClipboard>()),
      urls_(std::make_unique<NoUrls>()),
      pdf_(std::make_unique<NoPdf>()),
      autofill_(std::make_unique<PasswordAutofill>()),
      foreground_(std::make_unique<AppForeground>()),
      clock_(std::make_unique<Clock>()) {}

Platform::~Platform() = default;

Platform& platform() {
    // Allocated once and never freed, so references to its parts stay valid for the whole run
    // unless a member is replaced.
    static auto* p = new Platform;
    return *p;
}

}  // namespace quorvel
