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
//
// A program killed between the copies and the catalogue's commit leaves copies that no catalogue names. So
// pictures/ keeps a record of every file the program made there (RecordName, one line a file: the SHA-256
// of the bytes it wrote and the file's name, or "-" and the temporary name while a copy is being written).
// A line reaches the disk before its file gets that name, so no kill leaves a copy the record does not
// know. After a confirm, removeUnused() removes the recorded files that the catalogue no longer names, and
// only while they still hold the bytes the program wrote: a file the user put into pictures/ is in no
// line, and one the user changed since is theirs, so neither is ever removed.

#include "outcome.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class ShopPictures
{
public:
    // The folder, inside the shop folder, that pictures from elsewhere are copied into.
    static inline const QString FolderName = QStringLiteral("pictures");
    // The record of the copies, inside FolderName.
    static inline const QString RecordName = QStringLiteral(".pipora-copies");

    // `shopFolder` is where the catalogue lies; relative picture paths are taken from it.
    explicit ShopPictures(QString shopFolder);

    // The picture at `path` (as typed or chosen: native separators, absolute or relative to the shop folder)
    // as the catalogue keeps it: "" for "", the path relative to the shop folder for a picture inside it, or
    // the relative path of its copy in pictures/, made now. The same file asked for twice is copied once.
    // Refused (PictureNotCopied) when the copy cannot be made; the message names the file and the reason.
    Outcome<QString> keep(const QString& path);

    // Removes every copy keep() has made and puts the record back as it was: the shop folder is as it was
    // before the first keep().
    void undo();

    // Removes the copies that the program made in pictures/ (by this object or in an earlier run) and that
    // none of `used` names: the picture paths that the catalogue holds, as it stores them. Files the record
    // does not name, or that no longer hold what was copied, stay.
    void removeUnused(const QStringList& used) const;

    // Whether the picture file holds all of its data. A JPEG cut short (a copy broken off, a download not
    // finished) still decodes, its missing part drawn grey, so its markers are followed to its end; the
    // other formats fail to decode when cut short.
    static bool isComplete(const QString& file);

    // The path relative to `shopFolder` when `file` lies inside it (by its path as written or by the real
    // path behind links), or "" when it lies elsewhere.
    static QString relativeInside(const QString& shopFolder, const QString& file);

private:
    Outcome<QString> copyIn(const QString& source);
    bool record(const QString& folder, const QString& line, QString& error);

    QString m_shop;
    QStringList m_made;                       // absolute paths of the copies made, for undo()
    QString m_madeFolder;                     // pictures/, when keep() made it
    QHash<QString, QString> m_copyOf;         // source → the kept relative path of its copy
    bool m_recorded = false;                  // the record was written to, for undo()
    std::optional<QByteArray> m_recordBefore; // what it held then; none when there was no record
};
