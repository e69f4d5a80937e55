#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Named pipes and file types, for the tests of outputs.
namespace bw::test {

// The file type bits of path (S_IFREG, S_IFIFO ...), of a link itself unless
// followLink; 0 when there is nothing there.
inline mode_t typeBits(const QString &path, bool followLink = false)
{
    struct stat facts {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &facts) : ::lstat(name.constData(), &facts)) != 0)
        return 0;
    return facts.st_mode & S_IFMT;
}

// Reads a FIFO to its end on a thread of its own, as a program at its other end would.
class FifoReader
{
public:
    explicit FifoReader(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] {
            const int descriptor = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
            char buffer[4096];
            for (ssize_t length; (length = ::read(descriptor, buffer, sizeof buffer)) > 0;)
                m_bytes.append(buffer, length);
            ::close(descriptor);
        })
    {
    }
    ~FifoReader() { bytes(); }

    // What came through; a writer that never came is stood in for by an empty one.
    QByteArray bytes()
    {
        if (m_thread.joinable()) {
            // Opened and closed at once: a reader still waiting in open() is let go.
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            m_thread.join();
        }
        return m_bytes;
    }

private:
    QByteArray m_path;
    QByteArray m_bytes;
    std::thread m_thread;
};

} // namespace bw::test
