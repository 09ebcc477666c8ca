#pragma once

// ShopPictures: product pictures that belong to the shop.
//
// A parent picks a product's picture wherever it lies (~/Pictures/MIKAN.JPG). Had the catalogue kept that
// path, moving or deleting the file would blank the product at the next start, and the shop folder could not
// be copied to another computer. So at the registration's confirm every picture is made the shop's own:
//  - a picture inside the shop folder is kept where it is, named relative to the folder ("ringo.jpg");
//  - a picture from anywhere else is copied into the folder's pictures/ under a name no other file there
//    has ("pictures/MIKAN.JPG", else "pictures/MIKAN-2.JPG" …), and named by that; the original is only read.
// Each copy is written to a hidden temporary file beside its target and renamed to its name once complete,
// so no half-written picture ever carries a picture's name. A confirm that cannot keep every picture takes
// back the copies it has made (undo()), so a refused confirm leaves the shop folder as it found it.

#include "outcome.h"

#include <QHash>
#include <QString>
#include <QStringList>

class ShopPictures
{
public:
    // The folder, inside the shop folder, that pictures from elsewhere are copied into.
    static inline const QString FolderName = QStringLiteral("pictures");

    // `shopFolder` is where the catalogue lies; relative picture paths are taken from it.
    explicit ShopPictures(QString shopFolder);

    // The picture at `path` (as typed or chosen: native separators, absolute or relative to the shop folder)
    // as the catalogue keeps it: "" for "", the path relative to the shop folder for a picture inside it, or
    // the relative path of its copy in pictures/, made now. The same file asked for twice is copied once.
    // Refused (PictureNotCopied) when the copy cannot be made; the message names the file and the reason.
    Outcome<QString> keep(const QString& path);

    // Removes every copy keep() has made: the shop folder is as it was before the first keep().
    void undo();

    // The path relative to `shopFolder` when `file` lies inside it (by its path as written or by the real
    // path behind links), or "" when it lies elsewhere.
    static QString relativeInside(const QString& shopFolder, const QString& file);

private:
    Outcome<QString> copyIn(const QString& source);

    QString m_shop;
    QStringList m_made;               // absolute paths of the copies made, for undo()
    QString m_madeFolder;             // pictures/, when keep() made it
    QHash<QString, QString> m_copyOf; // source → the kept relative path of its copy
};
