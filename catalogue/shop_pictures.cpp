#include "shop_pictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <utility>

#include <unistd.h>

namespace {

// Two free names in a row are enough for any real shop; this many means something else is wrong.
constexpr int NameTries = 1000;
constexpr qint64 ChunkSize = 64 * 1024;

QString under(const QString& base, const QString& file)
{
    if (base.isEmpty() || file.isEmpty())
        return {};
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!file.startsWith(prefix))
        return {};
    return QDir(base).relativeFilePath(file);
}

// "MIKAN.JPG", then "MIKAN-2.JPG", "MIKAN-3.JPG" …; a name without a suffix keeps none.
QString candidateName(const QFileInfo& source, int n)
{
    if (n == 1)
        return source.fileName();
    const QString suffix = source.suffix();
    const QString base = suffix.isEmpty() ? source.fileName() : source.completeBaseName();
    return suffix.isEmpty() ? QStringLiteral("%1-%2").arg(base).arg(n)
                            : QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(suffix);
}

Refusal notCopied(const QString& source, const QString& reason)
{
    return {Refusal::Kind::PictureNotCopied,
            QStringLiteral("%1 を おみせの フォルダに コピーできません（%2）。")
                .arg(QDir::toNativeSeparators(source), reason)};
}

constexpr char TemporaryPrefix[] = ".copying-";
constexpr char BeingWritten[] = "-";

// Copies `source` into `file`, an open, empty file, adding the bytes to `hash`; false with `error` set when
// a read or a write fails.
bool copyBytes(const QString& source, QFile& file, QCryptographicHash& hash, QString& error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            error = in.errorString();
            return false;
        }
        if (file.write(chunk) != chunk.size()) {
            error = file.errorString();
            return false;
        }
        hash.addData(chunk);
    }
    if (!file.flush()) {
        error = file.errorString();
        return false;
    }
    return true;
}

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// A name the record may hold: a plain file name in pictures/, never a path that leads out of it.
bool recordable(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != u"." && name != u".." &&
           name != ShopPictures::RecordName;
}

// Whether a JPEG's markers lead to its end-of-image marker: each segment's length is in the file and each
// scan's coded data runs to the next marker, so a file cut anywhere short of its end is found.
bool jpegReachesItsEnd(const QByteArray& d)
{
    const auto at = [&d](qsizetype i) { return uchar(d.at(i)); };
    const qsizetype n = d.size();
    if (n < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return false;
    qsizetype i = 2;
    for (;;) {
        if (i >= n || at(i) != 0xFF)
            return false;
        while (i < n && at(i) == 0xFF) // fill bytes before a marker
            ++i;
        if (i >= n)
            return false;
        const uchar marker = at(i++);
        if (marker == 0xD9) // end of image
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) // markers without a length
            continue;
        if (i + 2 > n)
            return false;
        const qsizetype length = (qsizetype(at(i)) << 8) | at(i + 1);
        if (length < 2 || i + length > n)
            return false;
        i += length;
        if (marker != 0xDA) // not the start of a scan
            continue;
        // The scan's coded data: 0xFF 0x00 is a coded 0xFF, 0xFF 0xD0…0xD7 a restart; any other marker ends
        // it.
        for (;;) {
            if (i + 1 >= n)
                return false;
            if (at(i) != 0xFF) {
                ++i;
                continue;
            }
            const uchar next = at(i + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                i += 2;
            else if (next == 0xFF)
                ++i;
            else
                break;
        }
    }
}

} // namespace

bool ShopPictures::isComplete(const QString& file)
{
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "jpeg")
        return true;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return jpegReachesItsEnd(in.readAll());
}

ShopPictures::ShopPictures(QString shopFolder) : m_shop(std::move(shopFolder)) {}

QString ShopPictures::relativeInside(const QString& shopFolder, const QString& file)
{
    const QFileInfo shop(shopFolder);
    const QFileInfo picture(file);
    // By the path as written first: a picture reached through a link inside the shop stays where it is.
    if (const QString written =
            under(QDir::cleanPath(shop.absoluteFilePath()), QDir::cleanPath(picture.absoluteFilePath()));
        !written.isEmpty())
        return written;
    return under(shop.canonicalFilePath(), picture.canonicalFilePath());
}

Outcome<QString> ShopPictures::keep(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QString file = QDir(m_shop).absoluteFilePath(QDir::fromNativeSeparators(path));
    if (const QString inside = relativeInside(m_shop, file); !inside.isEmpty())
        return inside;
    const QString source = QFileInfo(file).canonicalFilePath();
    if (source.isEmpty())
        return notCopied(file, QStringLiteral("ファイルが ありません"));
    if (const auto known = m_copyOf.constFind(source); known != m_copyOf.constEnd())
        return *known;
    const Outcome<QString> copied = copyIn(source);
    if (copied)
        m_copyOf.insert(source, *copied);
    return copied;
}

Outcome<QString> ShopPictures::copyIn(const QString& source)
{
    const QDir shop(m_shop);
    const bool hadFolder = QFileInfo(shop.filePath(FolderName)).isDir();
    if (!shop.mkpath(FolderName) || !QFileInfo(shop.filePath(FolderName)).isDir())
        return notCopied(source, QStringLiteral("フォルダ %1 が つくれません")
                                     .arg(QDir::toNativeSeparators(shop.filePath(FolderName))));
    const QDir folder(shop.filePath(FolderName));
    if (!hadFolder)
        m_madeFolder = folder.path();

    // Beside its target, so that the rename stays on one file system.
    QTemporaryFile copy(folder.filePath(QString::fromLatin1(TemporaryPrefix) + QStringLiteral("XXXXXX")));
    if (!copy.open())
        return notCopied(source, copy.errorString());
    QString error;
    if (!record(folder.path(),
                QString::fromLatin1(BeingWritten) + QLatin1Char(' ') + QFileInfo(copy.fileName()).fileName(),
                error))
        return notCopied(source, error);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!copyBytes(source, copy, hash, error))
        return notCopied(source, error);
    const QString copied = QString::fromLatin1(hash.result().toHex());
    copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // The rename never replaces a file: a name taken meanwhile just moves on to the next.
    const QFileInfo original(source);
    for (int n = 1; n <= NameTries; ++n) {
        const QString name = candidateName(original, n);
        const QString target = folder.filePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink() || !recordable(name))
            continue;
        if (!record(folder.path(), copied + QLatin1Char(' ') + name, error))
            return notCopied(source, error);
        if (copy.rename(target)) {
            copy.setAutoRemove(false);
            m_made << target;
            return FolderName + QLatin1Char('/') + name;
        }
        if (!QFileInfo::exists(target))
            return notCopied(source, copy.errorString());
    }
    return notCopied(source, QStringLiteral("あいている なまえが ありません"));
}

// Adds a line to the record and waits for it to reach the disk, before the file it names is made.
bool ShopPictures::record(const QString& folder, const QString& line, QString& error)
{
    QFile file(QDir(folder).filePath(RecordName));
    if (!m_recorded) {
        m_recorded = true;
        if (file.open(QIODevice::ReadOnly))
            m_recordBefore = file.readAll();
        file.close();
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        error = file.errorString();
        return false;
    }
    return true;
}

void ShopPictures::removeUnused(const QStringList& used) const
{
    const QDir folder(QDir(m_shop).filePath(FolderName));
    QFile in(folder.filePath(RecordName));
    if (!in.open(QIODevice::ReadOnly))
        return; // no copy was ever made, or none can be told apart
    QSet<QString> names;
    for (const QString& path : used) {
        const QString file = QDir::cleanPath(QDir(m_shop).absoluteFilePath(QDir::fromNativeSeparators(path)));
        names.insert(file);
        if (const QString real = QFileInfo(file).canonicalFilePath(); !real.isEmpty())
            names.insert(real);
    }

    QStringList kept;
    while (!in.atEnd()) {
        const QString line = QString::fromUtf8(in.readLine()).chopped(1);
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString hash = line.left(space);
        const QString name = space < 0 ? QString() : line.mid(space + 1);
        const QString file = folder.filePath(name);
        const QFileInfo info(file);
        if (!recordable(name) || !info.isFile() || info.isSymLink())
            continue; // gone, or never a file of ours: forgotten
        if (names.contains(QDir::cleanPath(info.absoluteFilePath())) ||
            names.contains(info.canonicalFilePath())) {
            kept << line;
            continue;
        }
        // A copy broken off while being written, or one that still holds exactly what was copied.
        const bool ours =
            hash == u"-" ? name.startsWith(QLatin1String(TemporaryPrefix)) : hashOf(file) == hash.toLatin1();
        if (ours && !QFile::remove(file))
            kept << line; // tried again at the next confirm
    }
    in.close();

    if (kept.isEmpty()) {
        QFile::remove(in.fileName());
        return;
    }
    QSaveFile out(in.fileName());
    if (out.open(QIODevice::WriteOnly)) {
        out.write(kept.join(u'\n').toUtf8() + '\n');
        out.commit();
    }
}

void ShopPictures::undo()
{
    for (const QString& made : std::as_const(m_made))
        QFile::remove(made);
    m_made.clear();
    m_copyOf.clear();
    if (std::exchange(m_recorded, false)) {
        const QString record = QDir(m_shop).filePath(FolderName + QLatin1Char('/') + RecordName);
        if (!m_recordBefore) {
            QFile::remove(record);
        } else {
            QSaveFile out(record);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(*m_recordBefore);
                out.commit();
            }
        }
        m_recordBefore.reset();
    }
    // Only when nothing else has come into it meanwhile.
    if (!m_madeFolder.isEmpty())
        QDir().rmdir(std::exchange(m_madeFolder, QString()));
}
