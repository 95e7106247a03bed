// "Upload anything": files of any supported kind, picked or dropped on the window, sent one after
// another in their order to the service's smart upload, which files each where it belongs. The card
// shows a bar per file being sent and one for the batch, then what became of each file (the ten
// newest, newest first); a file that failed can be sent again on its own. A ZIP that the service
// sorts in the background is followed until it is done. The results are kept only while the card
// lives.
#pragma once

#include "core/business.h"
#include "core/platform.h"
#include "ui/screen.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QPointer>
#include <QProgressBar>

#include <optional>

class QLabel;
class QMimeData;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class ListSection;

class UploadEverything : public Screen {
    Q_OBJECT
public:
    explicit UploadEverything(Business business, QWidget* parent = nullptr);
    ~UploadEverything() override;

    // Sends the files after those still waiting; a batch starts when none is running.
    void addFiles(QList<PickedFile> files);
    // The local files a drag carries (folders and other addresses left out); none when it holds
    // no such file.
    static std::optional<QStringList> filesOf(const QMimeData* data);
    // Reads the files of a drop and sends them; a file that cannot be read (or is larger than the
    // service takes) is a failed result of its own.
    void addDropped(const QMimeData* data);
    // The results, newest first (all of them; the card shows the ten newest).
    QList<QJsonObject> results() const;

    static constexpr int kShown = 10;
    // The largest file the service's smart upload takes.
    static constexpr qint64 kLimit = 52'428'800;

signals:
    // A batch of files has been sent (the home reads its figures again).
    void batchFinished();

protected:
    void render() override;

private:
    struct Waiting {
        int id;
        PickedFile file;
    };
    struct Result {
        int id;
        QJsonObject json;
        std::optional<PickedFile> file;  // kept for a retry while the file failed
    };

    Job choose();
    Job sendAll();
    Job follow(int id, QString upload);
    void retry(int id);
    void progressed(int id, qint64 sent, qint64 total);
    void showProgress();
    QWidget* resultRow(const Result& result);
    QWidget* waitingRow(const Waiting& waiting);

    Business business_;
    int nextId_ = 1;
    QList<Waiting> waiting_;
    int current_ = 0;  // the id being sent, 0 for none
    QString currentName_;
    qint64 sent_ = 0, total_ = 0;
    int batchSize_ = 0, batchDone_ = 0;
    QList<Result> results_;

    QLabel* title_;
    QLabel* intro_;
    QPushButton* files_;
    QWidget* sending_;
    QProgressBar* batchBar_;
    QLabel* reading_;
    ListSection* queue_;
    QPointer<QProgressBar> currentBar_;
    ListSection* list_;
};

}  // namespace quorvel
