// The links socket between starts of the program: the running instance comes forward and takes the
// links of later starts, and a later start never takes the socket over from it.
#include "platform/desktop_platform.h"
#include "service_process.h"
#include "start/entry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace quorvel;
using namespace quorvel::testing;

class TestLinks : public QObject {
    Q_OBJECT
    QString name;
    int next = 0;

    // Where a local server of `name` keeps its socket.
    static QString socketPath(const QString& name) {
        QLocalServer server;
        server.listen(name);
        const QString path = server.fullServerName();
        server.close();
        return path;
    }

private slots:
    void init() {
        name = QStringLiteral("quorvel-links-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++next);
    }

    void aHandOverBringsTheRunningInstanceForward_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("with a link") << "quorvel://invite?token=" + QString(64, QLatin1Char('a'));
        QTest::newRow("without a link") << QString();
    }
    void aHandOverBringsTheRunningInstanceForward() {
        QFETCH(QString, link);
        DesktopLinks running(std::nullopt, name);
        QVERIFY(running.listen());
        QSignalSpy activated(&running, &DesktopLinks::activated);
        QSignalSpy links(&running, &LinkSource::linkReceived);
        QVERIFY(DesktopLinks::handOver(link, name));
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(links.count(), link.isEmpty() ? 0 : 1);
        if (!link.isEmpty()) QCOMPARE(links.first().first().toString(), link);
    }

    void aLaterStartNeverTakesTheSocketOver() {
        DesktopLinks first(std::nullopt, name);
        QVERIFY(first.listen());
        DesktopLinks later(std::nullopt, name);
        QVERIFY(!later.listen());
        QVERIFY(!later.listening());
        QSignalSpy firstLinks(&first, &LinkSource::linkReceived);
        QSignalSpy laterLinks(&later, &LinkSource::linkReceived);
        QVERIFY(DesktopLinks::handOver("quorvel://verify-email?token=" + QString(64, QLatin1Char('c')), name));
        QTRY_COMPARE(firstLinks.count(), 1);
        QCOMPARE(laterLinks.count(), 0);
    }

    void aSocketNobodyAnswersOnIsTakenOver() {
        // What an instance that crashed leaves behind: the socket's name, bound, with nobody listening.
        const QString path = socketPath(name);
        const QByteArray bytes = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(bytes.size() < static_cast<int>(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, bytes.constData(), bytes.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(path));
        QVERIFY(!DesktopLinks::handOver(QString(), name));

        DesktopLinks next(std::nullopt, name);
        QVERIFY(next.listen());
        QSignalSpy activated(&next, &DesktopLinks::activated);
        QVERIFY(DesktopLinks::handOver(QString(), name));
        QTRY_COMPARE(activated.count(), 1);
    }

    void withNobodyRunningNothingIsHandedOver() { QVERIFY(!DesktopLinks::handOver("quorvel://x", name)); }

    // The app started in a window listens; a later start brings that window forward, out of the
    // task bar and in front of the window that was active.
    void aLaterStartBringsTheWindowForward() {
        ServiceProcess service;
        qputenv("USER", "quorvel-links-window-" + QByteArray::number(QCoreApplication::applicationPid()));
        auto window = std::make_unique<QWidget>();
        window->resize(800, 600);
        QVERIFY(startApp(*window, {"--service", service.origin().toStdString()}));
        QTRY_VERIFY(window->isVisible());
        QWidget other;
        other.resize(300, 200);
        other.show();
        other.activateWindow();
        QTRY_VERIFY(other.isActiveWindow());
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());

        QVERIFY(DesktopLinks::handOver(QString(), DesktopLinks::socketName()));
        QTRY_VERIFY(!window->isMinimized());
        QTRY_VERIFY(window->isActiveWindow());

        window.reset();
        endApp();
        QVERIFY(!DesktopLinks::handOver(QString(), DesktopLinks::socketName()));
    }

    // Two real starts of the program: the second, without a link, ends at once instead of opening a
    // second window, and so does a third with a link; the first keeps running and keeps the socket.
    void laterStartsOfTheProgramEndAndLeaveTheFirstRunning() {
        ServiceProcess service;
        // A user name of its own gives these starts a socket of their own.
        const QByteArray user = "quorvel-links-test-" + QByteArray::number(QCoreApplication::applicationPid());
        qputenv("USER", user);
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("USER", QString::fromUtf8(user));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        const auto start = [&](QProcess& process, const QStringList& arguments) {
            process.setProgram(QUORVEL_HOST_BIN);
            process.setArguments(QStringList{"--service", service.origin()} + arguments);
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            process.start();
            QVERIFY(process.waitForStarted(10000));
        };

        QProcess first;
        start(first, {});
        // Up once it answers on its socket.
        QTRY_VERIFY_WITH_TIMEOUT(DesktopLinks::handOver(QString(), DesktopLinks::socketName()), 30000);

        QProcess second;
        start(second, {});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        QProcess third;
        start(third, {"quorvel://verify-email?token=" + QString(64, QLatin1Char('d'))});
        QVERIFY(third.waitForFinished(30000));
        QCOMPARE(third.exitCode(), 0);

        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(DesktopLinks::handOver(QString(), DesktopLinks::socketName()));
        first.kill();
        first.waitForFinished(10000);
        QLocalServer::removeServer(DesktopLinks::socketName());
    }
};

QTEST_MAIN(TestLinks)
#include "test_links.moc"
