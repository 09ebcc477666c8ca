#pragma once

// The modal dialogs of pipora (the error message box and the file-open dialog) and the process's current
// directory. The dialogs go through one replaceable object, so tests answer them without a window.

#include <QString>

#include <memory>
#include <optional>

class QWidget;

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A modal box with a stop icon, the text, one OK button and the title.
    virtual void stopMessage(QWidget* parent, const QString& text, const QString& title) = 0;
    // A modal box with an information icon, the text, one OK button and the title.
    virtual void infoMessage(QWidget* parent, const QString& text, const QString& title) = 0;
    // A modal file-open dialog whose filter is written "Label(*.x)|*.x|Label(*.y)|*.y"; the chosen file must
    // exist. Answers its full path, or nothing when the dialog was cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& filter) = 0;

    // The program's dialogs: real ones unless a test installed others.
    static Dialogs& current();
    // Installs `dialogs` (nullptr: the real ones again).
    static void install(std::unique_ptr<Dialogs> dialogs);
};

// "JPEG(*.jpg)|*.jpg|BMP(*.bmp)|*.bmp" → "JPEG(*.jpg) (*.jpg);;BMP(*.bmp) (*.bmp)".
QString qtFileFilter(const QString& filter);

namespace CurrentDirectory {
QString read();
// False when the directory cannot be made current (it no longer exists).
bool set(const QString& path);
} // namespace CurrentDirectory
