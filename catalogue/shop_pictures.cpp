#include "shop_pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <utility>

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

// Copies `source` into `file`, an open, empty file; false with `error` set when a read or a write fails.
bool copyBytes(const QString& source, QFile& file, QString& error)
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
    }
    if (!file.flush()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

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
    QTemporaryFile copy(folder.filePath(QStringLiteral(".copying-XXXXXX")));
    if (!copy.open())
        return notCopied(source, copy.errorString());
    QString error;
    if (!copyBytes(source, copy, error))
        return notCopied(source, error);
    copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // The rename never replaces a file: a name taken meanwhile just moves on to the next.
    const QFileInfo original(source);
    for (int n = 1; n <= NameTries; ++n) {
        const QString name = candidateName(original, n);
        const QString target = folder.filePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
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

void ShopPictures::undo()
{
    for (const QString& made : std::as_const(m_made))
        QFile::remove(made);
    m_made.clear();
    m_copyOf.clear();
    // Only when nothing else has come into it meanwhile.
    if (!m_madeFolder.isEmpty())
        QDir().rmdir(std::exchange(m_madeFolder, QString()));
}
