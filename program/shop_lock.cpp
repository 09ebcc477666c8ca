#include "shop_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// "pipora-shop-<16 hex digits>": the same for every path that leads to the same folder.
QString baseName(const QString& shopFolder)
{
    const QFileInfo folder(shopFolder);
    const QString real =
        folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(real.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("pipora-shop-") + QString::fromLatin1(hash.left(16));
}

bool appendByte(const QString& path)
{
    QFile wake(path);
    return wake.open(QIODevice::WriteOnly | QIODevice::Append) && wake.write("\n", 1) == 1;
}

} // namespace

ShopLock::ShopLock(const QString& shopFolder, const QString& lockFolder)
{
    if (lockFolder.isEmpty())
        return;
    const QString base = QDir(lockFolder).filePath(baseName(shopFolder));
    m_lockPath = base + QStringLiteral(".lock");
    m_wakePath = base + QStringLiteral(".wake");
}

ShopLock::~ShopLock() = default;

QString ShopLock::runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

ShopLock::Claim ShopLock::claim()
{
    if (!QFileInfo(m_lockPath).isAbsolute())
        return Claim::Unguarded; // no runtime folder: never a lock in the shop folder itself
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // A program holds its shop for hours: the lock is stale only when the process it names is gone, never
    // for its age.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // Requests to come forward start afresh with this program.
        QFile wake(m_wakePath);
        if (wake.open(QIODevice::WriteOnly | QIODevice::Truncate))
            wake.close();
        return Claim::Ours;
    }
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    if (error == QLockFile::LockFailedError && appendByte(m_wakePath))
        return Claim::AnotherProgram;
    return Claim::Unguarded;
}

void ShopLock::listen(std::function<void()> comeForward)
{
    if (!m_lock || !m_lock->isLocked())
        return;
    m_comeForward = std::move(comeForward);
    m_watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, m_watcher.get(), [this] { woken(); });
    if (!QFileInfo::exists(m_wakePath)) {
        QFile wake(m_wakePath);
        if (wake.open(QIODevice::WriteOnly))
            wake.close();
    }
    m_watcher->addPath(m_wakePath);
    // A start that came while this one was still opening its windows.
    if (QFileInfo(m_wakePath).size() > 0)
        m_comeForward();
}

void ShopLock::woken()
{
    // A cleaner of the runtime folder may take the file away: that is no request; watch it anew.
    if (!m_watcher->files().contains(m_wakePath)) {
        QFile wake(m_wakePath);
        if (wake.open(QIODevice::WriteOnly | QIODevice::Append))
            wake.close();
        m_watcher->addPath(m_wakePath);
        return;
    }
    if (m_comeForward)
        m_comeForward();
}
