#pragma once

// The modal dialogs of pipora (the error message box and the file-open dialog). They go through one object
// that the program owns and hands to the screens, so tests hand them one that answers without a window.

#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QDir;
class QFileDialog;
class QWidget;

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // The message boxes belong to `parent`'s window. When `parent` is a control rather than a window (the box
    // whose text was refused), the message stands beside it, leaving it in sight; otherwise it stands over
    // the window. Their title bars have no minimise or maximise buttons.

    // A modal box with a stop icon, the text, one OK button and the title.
    virtual void stopMessage(QWidget* parent, const QString& text, const QString& title) = 0;
    // A modal box with an information icon, the text, one OK button and the title.
    virtual void infoMessage(QWidget* parent, const QString& text, const QString& title) = 0;
    // A modal box with a question icon, the text, the buttons はい and いいえ (the default, and what Escape
    // or the close button answer) and the title. True for はい.
    virtual bool question(QWidget* parent, const QString& text, const QString& title) = 0;
    // A modal file-open dialog whose filter is written "Label(*.x)|*.x|Label(*.y)|*.y"; the chosen file must
    // exist. It first opens in `startIn` (for pictures, PicturesFolder()), later at the file chosen last.
    // Answers the chosen file's full path, or nothing when the dialog was cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& filter, const QDir& startIn) = 0;
};

// Where a family keeps its pictures: the user's pictures folder (XDG_PICTURES_DIR on Linux, Pictures
// elsewhere) when it exists, otherwise the home folder. The picture dialog opens there the first time: the
// shop folder holds only the copies the program made.
QDir PicturesFolder();

// The filter of the picture file dialog: every picture the program reads first, then each type alone.
inline const QString PictureFileFilter = QStringLiteral("画像 (JPEG, PNG, GIF, BMP)|*.jpg;*.png;*.gif;*.bmp|"
                                                        "JPEG(*.jpg)|*.jpg|PNG(*.png)|*.png|GIF(*.gif)|*.gif|"
                                                        "BMP(*.bmp)|*.bmp");

// The real dialogs: Qt's message box and file dialog.
std::unique_ptr<Dialogs> makeStandardDialogs();

// Where a message box of outer size `box` stands beside a control whose rectangle is `control` (screen
// pixels), inside `available`: below the control, else above, right or left of it, the first side with
// room, lined up with the control. Where no side has room it is only kept inside `available`.
QPoint besideControl(const QRect& control, const QSize& box, const QRect& available);

// "JPEG(*.jpg)|*.jpg|BMP(*.bmp)|*.bmp" → "JPEG(*.jpg) (*.[jJ][pP][gG] *.[jJ][pP][eE][gG]);;BMP(*.bmp)
// (*.[bB][mM][pP])": each type keeps its label and takes its patterns in either case (a camera writes
// IMG_0001.JPG), a ".jpg" pattern the ".jpeg" spelling too.
QString qtFileFilter(const QString& filter);

// Sets up `dialog` as the program's file-open dialog for `filter` (written as for qtFileFilter): an existing
// file, each type shown by its label alone, and (in Qt's own dialog) detail columns as wide as what they
// show.
void prepareOpenDialog(QFileDialog& dialog, const QString& filter);

// Loads Qt's own Japanese texts (qtbase_ja), so the standard dialogs and buttons speak Japanese. False when
// they are not installed; the dialogs then stay in English.
bool installStandardTranslations();
