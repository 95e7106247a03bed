// The desktop's own file seams, driven through their real dialogs offscreen: the picker checks a
// file's size before it reads it and what it holds by its first bytes; a save says where the file
// went, under the name it got; a share that no program here can open says so.
#include "core/api.h"
#include "core/l10n.h"
#include "platform/desktop_platform.h"
#include "test_helpers.h"
#include "file_dialogs.h"
#include "ui/theme.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFile>
#include <QDialogButtonBox>
#include <QDir>
#include <QLibraryInfo>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

const QByteArray kPdf("%PDF-1.4\n% a letter\n%%EOF\n");
const QByteArray kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
const QByteArray kJpeg("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11);

// Chooses `path` in the open file dialog, as the user does.
void choose(const QString& path) {
    QFileDialog* dialog = fileDialog();
    QVERIFY(dialog);
    typeName(dialog, path);
    press(dialog);
}

// The outcome of a picker's task: the picked file, or the failure's text.
struct Picked {
    std::optional<PickedFile> file;
    QString error;
};
Picked outcome(QCoro::Task<std::optional<PickedFile>>&& task) {
    Picked picked;
    try {
        picked.file = await(std::move(task));
    } catch (const std::exception& error) {
        picked.error = errorText(error);
    }
    return picked;
}

}  // namespace

class TestDesktopFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    SnackBarHost* snacks = nullptr;
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        theme::apply(*qApp);
        appLanguage().set(AppLanguage::en);
        // Shared files go to a folder of the tests' own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir.isValid());
    }
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        snacks = new SnackBarHost(window.get());
        setMessenger(snacks);
    }
    void cleanup() {
        setMessenger(nullptr);
        window.reset();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // The size is checked before anything is read (a file over 10 MB is refused, however large), and
    // what a file holds by its first bytes: a photo must be a JPEG or PNG, a file named as a PDF or
    // picture must be one. CSV and other text files are left to the upload's own checks.
    void pickedFilesAreChecked_data() {
        QTest::addColumn<bool>("photo");  // the photo picker rather than the file picker
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");  // 0: as the bytes are; else the file is made this large
        QTest::addColumn<QString>("error");  // "" when it is picked
        const QString notAPhoto = "Exception: This file is not a photo. Choose a JPEG or PNG picture.";
        const QString notWhatItSays = "Exception: This file is not what its name says. Choose a real PDF or picture.";
        QTest::newRow("a photo") << true << "bon.jpg" << kJpeg << 0LL << "";
        QTest::newRow("a PNG named as a JPEG") << true << "bon.jpg" << kPng << 0LL << "";
        QTest::newRow("text named as a photo") << true << "bon.jpg" << QByteArray("Soort: Kassabon\n") << 0LL << notAPhoto;
        QTest::newRow("a PDF named as a photo") << true << "scan.png" << kPdf << 0LL << notAPhoto;
        QTest::newRow("a PDF") << false << "brief.pdf" << kPdf << 0LL << "";
        QTest::newRow("a picture") << false << "brief.png" << kPng << 0LL << "";
        QTest::newRow("text named as a PDF") << false << "brief.pdf" << QByteArray("not a pdf at all") << 0LL << notWhatItSays;
        QTest::newRow("a picture named as a PDF") << false << "brief.pdf" << kJpeg << 0LL << notWhatItSays;
        QTest::newRow("a CSV") << false << "bank.csv" << QByteArray("datum;bedrag\n") << 0LL << "";
        QTest::newRow("exactly 10 MB") << false << "groot.pdf" << kPdf << 10'485'760LL << "";
        QTest::newRow("a photo over 10 MB") << true << "groot.jpg" << kJpeg << 10'485'761LL
                                            << "Exception: The image is larger than 10 MB";
        QTest::newRow("a file far over 10 MB") << false << "groot.pdf" << kPdf << 64'000'000LL
                                               << "Exception: File exceeds 10 MB";
    }
    void pickedFilesAreChecked() {
        QFETCH(bool, photo);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, error);
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + "-" + name);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            // Sparse: the disk holds only what was written.
            if (size) QVERIFY(file.resize(size));
        }
        const QString shownName = QFileInfo(path).fileName();
        auto picker = desktopFilePicker();
        QCoro::Task<std::optional<PickedFile>> task =
            photo ? picker->pickImage() : picker->pickFile({"pdf", "jpg", "jpeg", "png", "csv"});
        choose(path);
        if (QTest::currentTestFailed()) return;
        const Picked picked = outcome(std::move(task));
        QCOMPARE(picked.error, error);
        QCOMPARE(picked.file.has_value(), error.isEmpty());
        if (!picked.file) return;
        QCOMPARE(picked.file->name, shownName);
        QCOMPARE(picked.file->bytes.size(), size ? size : bytes.size());
        QVERIFY(picked.file->bytes.startsWith(bytes));
        QFile::remove(path);
    }

    // A CSV or PDF saved where the user chose, and a ZIP handed on (the desktop saves what it does not
    // open): the file is written there and a snack bar says so with the name the file got.
    void savesAreConfirmedByName_data() {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("CSV") << "Journaal 2026.csv" << "text/csv" << false << "journaal.csv";
        QTest::newRow("PDF") << "Winst en verlies.pdf" << "application/pdf" << false << "Winst en verlies.pdf";
        QTest::newRow("ZIP, shared") << "administratie.zip" << "application/zip" << true << "administratie 2026.zip";
    }
    void savesAreConfirmedByName() {
        QFETCH(QString, suggested);
        QFETCH(QString, mime);
        QFETCH(bool, shared);
        QFETCH(QString, chosen);
        const QByteArray bytes = "content of " + suggested.toUtf8();
        auto save = desktopSaveDialog();
        auto share = desktopShare();
        QCoro::Task<bool> task = shared ? share->shareFile(suggested, bytes, mime) : save->saveFile(suggested, bytes, mime);
        QFileDialog* dialog = fileDialog();
        QVERIFY(dialog);
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), suggested);
        const QString target = dir.filePath(chosen);
        typeName(dialog, target);
        press(dialog);
        if (QTest::currentTestFailed()) return;
        QVERIFY(await(std::move(task)));
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
        QCOMPARE(snacks->current(), "Saved: \u2068" + chosen + "\u2069");
    }

    // A cancelled save writes nothing and says nothing.
    void cancelledSaveSaysNothing() {
        auto save = desktopSaveDialog();
        QCoro::Task<bool> task = save->saveFile("x.csv", "a;b\n", "text/csv");
        QFileDialog* dialog = fileDialog();
        QVERIFY(dialog);
        dialog->reject();
        QVERIFY(!await(std::move(task)));
        QCOMPARE(snacks->current(), QString());
    }

    // A file dialog speaks the interface's language (Qt's own texts, from the translations Qt
    // ships) and starts in the user's documents folder, not in the folder the program was started
    // from.
    void dialogsSpeakTheLanguageAndStartInDocuments_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("accept");  // the accepting button, without its shortcut mark
        QTest::newRow("Dutch, open") << int(AppLanguage::nl) << false << "Openen";
        QTest::newRow("Dutch, save") << int(AppLanguage::nl) << true << "Opslaan";
        QTest::newRow("Arabic, open") << int(AppLanguage::ar) << false << "افتح";
        QTest::newRow("Arabic, save") << int(AppLanguage::ar) << true << "احفظ";
        QTest::newRow("English, open") << int(AppLanguage::en) << false << "Open";
        QTest::newRow("English, save") << int(AppLanguage::en) << true << "Save";
    }
    void dialogsSpeakTheLanguageAndStartInDocuments() {
        QFETCH(int, language);
        QFETCH(bool, save);
        QFETCH(QString, accept);
        if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_nl.qm"))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
        // A home of the test's own with a documents folder, and another folder to start from.
        const QByteArray home = qgetenv("HOME");
        const QString started = QDir::currentPath();
        QVERIFY(QDir(dir.path()).mkpath("home/Documents") && QDir(dir.path()).mkpath("elsewhere"));
        qputenv("HOME", dir.filePath("home").toUtf8());
        QDir::setCurrent(dir.filePath("elsewhere"));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        appLanguage().set(AppLanguage(language));
        struct Restore {
            QByteArray home;
            QString started;
            ~Restore() {
                appLanguage().set(AppLanguage::en);
                qputenv("HOME", home);
                QDir::setCurrent(started);
            }
        } restore{home, started};
        QCOMPARE(QFileInfo(documents).canonicalFilePath(), QFileInfo(dir.filePath("home/Documents")).canonicalFilePath());

        auto picker = desktopFilePicker();
        auto saver = desktopSaveDialog();
        std::optional<QCoro::Task<std::optional<PickedFile>>> picking;
        std::optional<QCoro::Task<bool>> saving;
        if (save) saving.emplace(saver->saveFile("journaal.csv", "a;b\n", "text/csv"));
        else picking.emplace(picker->pickFile({"pdf"}));
        QFileDialog* dialog = fileDialog();
        QVERIFY(dialog);
        // Read first, then closed, so that a failed comparison leaves no dialog behind.
        const QString folder = QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
        QString shown;
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            for (QAbstractButton* button : buttons->buttons())
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) shown = button->text().remove('&');
        dialog->reject();
        if (saving) QVERIFY(!await(std::move(*saving)));
        else QVERIFY(!await(std::move(*picking)).has_value());
        QCOMPARE(folder, QFileInfo(documents).canonicalFilePath());
        QCOMPARE(shown, accept);
    }

    // Without Qt's translations the program goes on with Qt's English texts.
    void withoutQtTranslationsEnglishStays() {
        QTemporaryDir empty;
        QVERIFY(!useQtTexts(AppLanguage::nl, empty.path()));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QString("&Open"));
        if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_nl.qm")) {
            QVERIFY(useQtTexts(AppLanguage::nl));
            QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QString("&Openen"));
            QVERIFY(!useQtTexts(AppLanguage::ar, empty.path()));
            QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QString("&Open"));
        }
        QVERIFY(useQtTexts(AppLanguage::en));
    }

    // A document is handed on by opening it with its program; where no program opens it (as here,
    // offscreen), the share fails and says so instead of doing nothing.
    void shareWithoutAProgramSaysSo() {
        auto share = desktopShare();
        QString error;
        try {
            await(share->shareFile("../bon.png", kPng, "image/png"));
        } catch (const std::exception& failure) {
            error = errorText(failure);
        }
        QCOMPARE(error, QString("Exception: Sharing is not possible here: no program on this computer opens \u2068bon.png\u2069."));
    }
};

QTEST_MAIN(TestDesktopFiles)
#include "test_desktop_files.moc"
