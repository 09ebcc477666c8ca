#include "mapped_files.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qsizetype PageSize = 4096;
constexpr qsizetype FilePages = 64;

// Resident pages of [start, start + length), as the kernel counts them for the process. Read with plain
// system calls, so that counting runs none of the libraries being counted.
qsizetype residentPages(const void* start, qsizetype length)
{
    const int fd = ::open("/proc/self/pagemap", O_RDONLY);
    if (fd < 0)
        return -1;
    const auto first = reinterpret_cast<quintptr>(start) / PageSize;
    qsizetype present = 0;
    for (qsizetype k = 0; k < length / PageSize; ++k) {
        quint64 entry = 0;
        if (pread(fd, &entry, sizeof entry, off_t((first + quintptr(k)) * 8)) != sizeof entry) {
            present = -1;
            break;
        }
        present += (entry >> 63) & 1;
    }
    ::close(fd);
    return present;
}

// The code and the read-only data of a loaded library, by the start of its file name.
struct LibraryPages
{
    std::vector<std::pair<const char*, qsizetype>> code, data; // whole pages: start, length

    static LibraryPages of(const char* fileName)
    {
        struct Search
        {
            const char* fileName;
            LibraryPages found;
        } search{fileName, {}};
        dl_iterate_phdr(
            [](dl_phdr_info* object, size_t, void* data) {
                auto& s = *static_cast<Search*>(data);
                const char* slash = object->dlpi_name ? std::strrchr(object->dlpi_name, '/') : nullptr;
                if (!slash || std::strncmp(slash + 1, s.fileName, std::strlen(s.fileName)) != 0)
                    return 0;
                for (int i = 0; i < object->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& h = object->dlpi_phdr[i];
                    if (h.p_type != PT_LOAD || (h.p_flags & PF_W))
                        continue;
                    const quintptr from =
                        (object->dlpi_addr + h.p_vaddr + PageSize - 1) & ~quintptr(PageSize - 1);
                    const quintptr to =
                        (object->dlpi_addr + h.p_vaddr + h.p_filesz) & ~quintptr(PageSize - 1);
                    if (to > from)
                        ((h.p_flags & PF_X) ? s.found.code : s.found.data)
                            .emplace_back(reinterpret_cast<const char*>(from), qsizetype(to - from));
                }
                return 0;
            },
            &search);
        return search.found;
    }

    static qsizetype resident(const std::vector<std::pair<const char*, qsizetype>>& ranges)
    {
        qsizetype pages = 0;
        for (const auto& [start, length] : ranges)
            pages += residentPages(start, length);
        return pages;
    }
};

// Work that runs through what the loader relocated (virtual calls, function pointers, exception tables,
// constant tables) in Qt Core and the C++ library.
bool librariesWork()
{
    QBuffer buffer;
    if (!buffer.open(QIODevice::ReadWrite) || buffer.write("ピポラ 120円") <= 0 || !buffer.seek(0))
        return false;
    const QString read = QString::fromUtf8(buffer.readAll());
    try {
        throw std::runtime_error(read.toStdString());
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what()) == u"ピポラ 120円" && read.toUpper().size() == read.size() &&
               QString::number(1234.5, 'f', 1) == u"1234.5";
    }
    return false;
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

    // A library's segments leave the resident memory as asked, and everything it does afterwards still works:
    // what the loader wrote (relocations, the tables it made read-only after) stays.
    void releasesLibrarySegments_data()
    {
        QTest::addColumn<MappedFiles::Segments>("segments");
        QTest::addColumn<bool>("codeReleased");
        QTest::addColumn<bool>("dataReleased");
        QTest::newRow("read-only data") << MappedFiles::Segments::Data << false << true;
        QTest::newRow("code and read-only data") << MappedFiles::Segments::All << true << true;
        QTest::newRow("nothing") << MappedFiles::Segments::None << false << false;
    }
    void releasesLibrarySegments()
    {
        QFETCH(MappedFiles::Segments, segments);
        QFETCH(bool, codeReleased);
        QFETCH(bool, dataReleased);
        QVERIFY(librariesWork());
        const LibraryPages core = LibraryPages::of("libQt6Core.so");
        QVERIFY(!core.code.empty() && !core.data.empty());
        const qsizetype codeBefore = LibraryPages::resident(core.code);
        const qsizetype dataBefore = LibraryPages::resident(core.data);
        QVERIFY(codeBefore > 0 && dataBefore > 0);

        const int released = MappedFiles::releaseLibraries([segments](QByteArrayView name) {
            return name.startsWith("libQt6Core.so") ? segments : MappedFiles::Segments::None;
        });
        const qsizetype codeAfter = LibraryPages::resident(core.code);
        const qsizetype dataAfter = LibraryPages::resident(core.data);

        QCOMPARE(released > 0, codeReleased || dataReleased);
        // Counting itself runs a little of the library again; what was released is far below what was there.
        QCOMPARE(codeAfter < codeBefore / 2, codeReleased);
        QCOMPARE(dataAfter < dataBefore / 2, dataReleased);
        QVERIFY(librariesWork());
    }

    // Every library at once, the C and C++ libraries and this program among them: the process goes on.
    void releasingEveryLibraryLosesNothing()
    {
        QVERIFY(librariesWork());
        QVERIFY(MappedFiles::releaseAllLibraries() > 0);
        QVERIFY(librariesWork());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Mapping m(writeFile(dir, QStringLiteral("after.dat")), PROT_READ);
        QVERIFY(m.data && m.readsTheFile());
    }
};

QTEST_GUILESS_MAIN(TestMappedFiles)
#include "tst_mapped_files.moc"
