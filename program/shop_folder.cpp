/*
 * Finds the sample shop and the user's shop, and makes the second from the first. prepare()
 * settles every question that needs no copying first, then lets copyTree() fill a temporary
 * sibling folder and renames that to the final name. Errors travel as text: an empty string from
 * copyTree() means success, and other text ends up in the Preparation that prepare() returns.
 */
#include "shop_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using Preparation = ShopFolder::Preparation;

Preparation failed(const QString& error)
{
    return {Preparation::Outcome::Failed, error};
}

// Copies the files and folders under `from` into the existing folder `to`. Copies are writable by their
// owner whatever the sample's permissions: the catalogue in them is saved to.
QString copyTree(const QString& from, const QString& to)
{
    const QDir source(from);
    const QDir target(to);
    // Without Hidden and System, files such as dot files would be left out of the copy without any
    // error. Folders are listed as entries too, so empty ones are copied as well.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = source.relativeFilePath(entry.filePath());
        const QString copy = target.filePath(relative);
        if (entry.isDir()) {
            if (!target.mkpath(relative))
                return QStringLiteral("フォルダ %1 が つくれません。").arg(QDir::toNativeSeparators(copy));
            continue;
        }
        QFile file(entry.filePath());
        if (!file.copy(copy))
            return QStringLiteral("%1 が コピーできません（%2）。")
                .arg(QDir::toNativeSeparators(entry.filePath()), file.errorString());
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ReadOwner | QFile::WriteOwner);
    }
    return {};
}

} // namespace

namespace ShopFolder {

QString userShop()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("pipora/shop"));
}

QString sampleShop(const QString& applicationDir)
{
    const QString installed =
        QDir::cleanPath(QDir(applicationDir).filePath(QStringLiteral("../share/pipora/shop")));
#ifdef PIPORA_SOURCE_SHOP
    // The source folder is chosen only when the installed one is missing and it exists itself.
    // Otherwise the installed path is returned even if nothing is there, and prepare() names it in
    // its error.
    if (!QFileInfo(installed).isDir() && QFileInfo(QStringLiteral(PIPORA_SOURCE_SHOP)).isDir())
        return QStringLiteral(PIPORA_SOURCE_SHOP);
#endif
    return installed;
}

Preparation prepare(const QString& sample, const QString& shop)
{
    const QFileInfo target(shop);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too: such a
    // link ends in the failure below and is not taken for a free name.
    if (target.exists() || target.isSymLink()) {
        if (target.isDir())
            return {Preparation::Outcome::Existing, {}};
        return failed(QStringLiteral("%1 は フォルダでは ありません。").arg(QDir::toNativeSeparators(shop)));
    }
    if (!QFileInfo(sample).isDir())
        return failed(
            QStringLiteral("見本のお店 %1 が 見つかりません。").arg(QDir::toNativeSeparators(sample)));

    const QString parent = target.absolutePath();
    if (!QDir().mkpath(parent))
        return failed(QStringLiteral("フォルダ %1 が つくれません。").arg(QDir::toNativeSeparators(parent)));

    // A sibling of the shop, so that the final rename stays on one file system.
    QTemporaryDir partial(QDir(parent).filePath(target.fileName() + QStringLiteral(".new-XXXXXX")));
    if (!partial.isValid())
        return failed(QStringLiteral("フォルダ %1 に 書きこめません（%2）。")
                          .arg(QDir::toNativeSeparators(parent), partial.errorString()));
    if (const QString error = copyTree(sample, partial.path()); !error.isEmpty())
        return failed(error);
    // If this fails, `partial` still removes the copy on return.
    if (!QDir().rename(partial.path(), target.absoluteFilePath()))
        return failed(QStringLiteral("フォルダ %1 が つくれません。").arg(QDir::toNativeSeparators(shop)));
    // The folder now has its final name, so the temporary name is no longer this object's to clean
    // up.
    partial.setAutoRemove(false);
    return {Preparation::Outcome::Copied, {}};
}

} // namespace ShopFolder
