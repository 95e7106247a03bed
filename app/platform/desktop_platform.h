// The desktop implementations of the platform seams.
#pragma once

#include "core/l10n.h"
#include "core/platform.h"

#include <QLibraryInfo>
#include <QString>

class QLocalServer;

namespace quorvel {

// Account links: the first instance listens on a local socket that only this user can reach. A
// later start hands its link (or, started without one, just a call to come forward) over there and
// exits; the running instance raises its window. The socket is taken over only when nobody answers
// on it (an instance that crashed left it behind).
class DesktopLinks : public LinkSource {
    Q_OBJECT
public:
    explicit DesktopLinks(std::optional<QString> startLink, QString name = socketName());
    std::optional<QString> startLink() override;
    // Starts listening; false when another instance already answers on the socket.
    bool listen();
    bool listening() const;
    // Hands a link (empty: none, only "come forward") to the instance that listens; true when an
    // instance took it.
    static bool handOver(const QString& link, const QString& name = socketName());
    static QString socketName();

signals:
    // A later start asked this instance to come forward (with or without a link).
    void activated();

private:
    bool answered() const;

    std::optional<QString> startLink_;
    QString name_;
    QLocalServer* server_ = nullptr;
};

// Qt's own texts (the file dialogs' buttons and labels, standard buttons, a field's context menu)
// in `language`, from the translations Qt ships in `folder` (on Debian the package
// qt6-translations-l10n). False when they are not there: Qt's English texts then stay, and nothing
// else changes. The desktop platform follows the interface's language with it, and every file
// dialog asks for it before it opens.
bool useQtTexts(AppLanguage language, const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

// The folder a file dialog starts in: the user's documents folder, or the home folder when there is
// none; never the folder the program was started from.
QString fileDialogFolder();

// Installs the desktop parts into platform(). The secure store is the system keychain when one can
// answer in this session, and memory for this run otherwise.
void installDesktopPlatform(std::unique_ptr<DesktopLinks> links);

// The desktop's parts on their own (the tests and benchmarks use the real ones).
std::unique_ptr<PdfRasterizer> desktopPdfRasterizer();
std::unique_ptr<FilePicker> desktopFilePicker();
std::unique_ptr<SaveDialog> desktopSaveDialog();
std::unique_ptr<Share> desktopShare();

// Puts inert parts back in place of the desktop ones: calls still waiting on the keychain answer
// "nothing" and the links socket closes.
void releaseDesktopPlatform();

}  // namespace quorvel
