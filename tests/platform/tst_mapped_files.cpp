#include "mapped_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qsizetype PageSize = 4096;
constexpr qsizetype FilePages = 64;

// Resident pages of [start, start + length), as the kernel counts them for the process.
qsizetype residentPages(const void* start, qsizetype length)
{
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    if (!pagemap.open(QIODevice::ReadOnly))
        return -1;
    const auto first = reinterpret_cast<quintptr>(start) / PageSize;
    if (!pagemap.seek(qint64(first) * 8))
        return -1;
    const QByteArray entries = pagemap.read(length / PageSize * 8);
    qsizetype present = 0;
    for (qsizetype i = 0; i + 8 <= entries.size(); i += 8) {
        quint64 entry = 0;
        std::memcpy(&entry, entries.constData() + i, 8);
        present += (entry >> 63) & 1;
    }
    return present;
}

// A file of FilePages pages, page k filled with the byte k.
QString writeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (int k = 0; k < FilePages; ++k)
        file.write(QByteArray(PageSize, char(k)));
    return path;
}

struct Mapping
{
    char* data = nullptr;
    qsizetype length = FilePages * PageSize;

    Mapping(const QString& path, int protection)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            return;
        void* p = mmap(nullptr, size_t(length), protection, MAP_PRIVATE, fd, 0);
        ::close(fd);
        data = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    ~Mapping()
    {
        if (data)
            munmap(data, size_t(length));
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // Reads every page; returns whether each holds what the file holds.
    bool readsTheFile() const
    {
        for (qsizetype k = 0; k < FilePages; ++k)
            for (qsizetype i = 0; i < PageSize; i += 512)
                if (data[k * PageSize + i] != char(k))
                    return false;
        return true;
    }
};

} // namespace

class TestMappedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontFiles_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("font");
        QTest::newRow("TrueType") << QByteArray("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf") << true;
        QTest::newRow("OpenType") << QByteArray("/usr/share/fonts/x/y.otf") << true;
        QTest::newRow("collection") << QByteArray("/usr/share/fonts/x/y.ttc") << true;
        QTest::newRow("library") << QByteArray("/usr/lib/x86_64-linux-gnu/libfreetype.so.6.18.3") << false;
        QTest::newRow("dictionary") << QByteArray("/var/lib/mecab/dic/ipadic-utf8/sys.dic") << false;
        QTest::newRow("suffix inside the name") << QByteArray("/tmp/a.ttf.part") << false;
    }
    void fontFiles()
    {
        QFETCH(QByteArray, path);
        QTEST(MappedFiles::isFontFile(path), "font");
    }

    // A read-only mapping of a matching file leaves the process's resident memory and still reads the file;
    // a mapping of another file stays as it was.
    void releasesOnlyMatchingReadOnlyMappings()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString released = writeFile(dir, QStringLiteral("released.dat"));
        const QString kept = writeFile(dir, QStringLiteral("kept.dat"));
        Mapping a(released, PROT_READ);
        Mapping b(kept, PROT_READ);
        QVERIFY(a.data && b.data);
        QVERIFY(a.readsTheFile());
        QVERIFY(b.readsTheFile());
        QCOMPARE(residentPages(a.data, a.length), FilePages);
        QCOMPARE(residentPages(b.data, b.length), FilePages);

        const QByteArray target = QFile::encodeName(released);
        const int count =
            MappedFiles::releaseReadOnly([&target](QByteArrayView path) { return path == target; });

        QCOMPARE(count, 1);
        QCOMPARE(residentPages(a.data, a.length), 0);
        QCOMPARE(residentPages(b.data, b.length), FilePages);
        QVERIFY(a.readsTheFile());
    }

    // A private mapping the process can write to may hold its own changes: it is never released, even when
    // its file matches, so nothing written is lost.
    void keepsWritableMappings()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = writeFile(dir, QStringLiteral("written.dat"));
        Mapping m(path, PROT_READ | PROT_WRITE);
        QVERIFY(m.data);
        m.data[0] = 'x';

        const QByteArray target = QFile::encodeName(path);
        const int count = MappedFiles::releaseReadOnly([&target](QByteArrayView p) { return p == target; });

        QCOMPARE(count, 0);
        QCOMPARE(m.data[0], 'x');
        QCOMPARE(residentPages(m.data, m.length) > 0, true);
    }
};

QTEST_GUILESS_MAIN(TestMappedFiles)
#include "tst_mapped_files.moc"
