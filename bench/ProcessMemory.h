#pragma once

// The memory of a process and every process it started, as the kernel counts a
// process tree's share of memory (PSS): for benchmarks that start browser engines.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

inline QList<pid_t> processTree(pid_t root)
{
    QList<pid_t> tree {root};
    QList<std::pair<pid_t, pid_t>> parents; // pid, parent
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.append({pid, fields[1].toInt()});
    }
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (const auto &[pid, parent] : parents) {
            if (parent == tree[i])
                tree.append(pid);
        }
    }
    return tree;
}

inline qint64 treePssKiB(pid_t root)
{
    qint64 total = 0;
    for (const pid_t pid : processTree(root)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return total;
}

// Samples the tree's PSS on a thread of its own until stopped; keeps the peak.
class PeakMemory
{
public:
    explicit PeakMemory(pid_t root)
        : m_thread([this, root] {
            while (!m_stop) {
                const qint64 now = treePssKiB(root);
                if (now > m_peak)
                    m_peak = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    ~PeakMemory() { stop(); }
    qint64 stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peak;
    }

private:
    std::atomic<bool> m_stop {false};
    std::atomic<qint64> m_peak {0};
    std::thread m_thread;
};
