// What the benchmarks read of themselves: memory from /proc/self/status and elapsed milliseconds.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <cstring>

namespace quorvel::bench {

// A kB figure of this process from /proc/self/status ("VmRSS:", "VmHWM:"), or -1.
inline qint64 status(const char* field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline double ms(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

}  // namespace quorvel::bench
