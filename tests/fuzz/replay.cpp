// Runs a fuzz target once over each file named, or each file in a folder named:
// the corpus as a regression test in builds without libFuzzer.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

bool replay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray input = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                           static_cast<std::size_t>(input.size()));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QString named = QString::fromLocal8Bit(argv[i]);
        QStringList paths {named};
        if (QFileInfo(named).isDir()) {
            paths.clear();
            for (const QFileInfo &entry : QDir(named).entryInfoList(QDir::Files, QDir::Name))
                paths.append(entry.filePath());
        }
        for (const QString &path : std::as_const(paths)) {
            if (!replay(path))
                return 1;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    // An empty corpus tests nothing.
    return replayed > 0 ? 0 : 1;
}
