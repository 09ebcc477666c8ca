#include "dialogs.h"

#include "form_widgets.h"
#include "light_palette.h"
#include "window_frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTranslator>
#include <QTreeView>

namespace {

// A dark style paints its buttons' faces dark whatever the palette says, under the palette's black text: each
// button of `dialog` is drawn as the forms' buttons are.
void useLightButtons(QWidget& dialog)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        button->setStyleSheet(form::messageButtonStyle());
}

// Messages are read by parents and teachers beside a child: a large, clear Japanese face, dark on light as
// the screens they stand over, whatever the desktop's theme.
void useReadableFont(QWidget& dialog)
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(12);
    dialog.setFont(font);
    form::useLightPalette(dialog);
    useLightButtons(dialog);
}

// The program's message box: the readable face, a title bar with no minimise or maximise button (a message is
// answered, not put away), and, when it is about one control, a place beside that control, which the adult
// is to mend once the box is answered.
class MessageBox final : public QMessageBox
{
public:
    // The box belongs to the window of `parent`, not to the control itself: a window takes the style sheets
    // of the widgets it is a child of, and a framed text box's sheet would take the light palette away from
    // the whole box (its message drawn in the desktop's light text on the light face).
    MessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons, QWidget* parent)
        : QMessageBox(icon, title, text, buttons, parent ? parent->window() : nullptr), m_control(parent)
    {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        // Window managers that read the flags for the title bar only (openbox) still offer minimise and full
        // screen to a dialog; the toolbar window type, set on the native window, takes them away and keeps
        // the close button, as for the screens that belong to the register.
        winId();
        setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
        useReadableFont(*this);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // sizes the box to its text
        QWidget* control = m_control;
        // A control of a window not shown yet has no place on the screen: the box stands over the window.
        if (!control || control->isWindow() || !control->isVisible())
            return;
        const QMargins frame =
            window_frame::known(*this).value_or(window_frame::expected(*this).value_or(QMargins()));
        const QRect place(control->mapToGlobal(QPoint(0, 0)), control->size());
        const QScreen* screen = control->screen();
        // A window's position is that of its frame.
        move(besideControl(place, size().grownBy(frame), screen->availableGeometry()));
    }

private:
    QPointer<QWidget> m_control; // the control the message is about, or its window
};

class RealDialogs final : public Dialogs
{
public:
    void stopMessage(QWidget* parent, const QString& text, const QString& title) override
    {
        MessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
        box.exec();
    }

    void infoMessage(QWidget* parent, const QString& text, const QString& title) override
    {
        MessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool question(QWidget* parent, const QString& text, const QString& title) override
    {
        MessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        // In the program's own words, whether Qt's Japanese texts are installed or not.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    std::optional<QString> openFile(QWidget* parent, const QString& filter, const QDir& startIn) override
    {
        QFileDialog dialog(parent, QString(), startIn.absolutePath());
        form::useLightPalette(dialog); // where the dialog is Qt's own, not the desktop's
        useLightButtons(dialog);
        prepareOpenDialog(dialog, filter);
        if (!m_lastFile.isEmpty())
            dialog.selectFile(m_lastFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        m_lastFile =
            QDir::toNativeSeparators(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
        return m_lastFile;
    }

private:
    QString m_lastFile; // the dialog starts at the file chosen last time
};

} // namespace

std::unique_ptr<Dialogs> makeStandardDialogs()
{
    return std::make_unique<RealDialogs>();
}

QPoint besideControl(const QRect& control, const QSize& box, const QRect& available)
{
    constexpr int Gap = 6;
    // Lined up with the control along the side it stands on, moved only as far as the screen asks.
    const auto alongX = [&](int x) {
        return std::max(available.left(), std::min(x, available.left() + available.width() - box.width()));
    };
    const auto alongY = [&](int y) {
        return std::max(available.top(), std::min(y, available.top() + available.height() - box.height()));
    };
    const QPoint sides[] = {
        {alongX(control.left()), control.bottom() + 1 + Gap},         // below
        {alongX(control.left()), control.top() - Gap - box.height()}, // above
        {control.right() + 1 + Gap, alongY(control.top())},           // right
        {control.left() - Gap - box.width(), alongY(control.top())},  // left
    };
    for (const QPoint& at : sides) {
        const QRect placed(at, box);
        if (available.contains(placed) && !placed.intersects(control))
            return at;
    }
    return {alongX(sides[0].x()), alongY(sides[0].y())};
}

namespace {

// "*.jpg" → "*.[jJ][pP][gG]": file names are matched case by case on this system.
QString eitherCase(const QString& pattern)
{
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

} // namespace

QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString p = pattern.trimmed();
            patterns << eitherCase(p);
            if (p.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
                patterns << eitherCase(p.chopped(4) + QStringLiteral(".jpeg"));
        }
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

void prepareOpenDialog(QFileDialog& dialog, const QString& filter)
{
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The label already names the type and its extension: shown alone, as designed.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(qtFileFilter(filter));

    // Qt's own dialog gives its detail columns fixed widths, which cut sizes and Japanese type names short
    // ("22…iB", "JP…像"). The folder's files arrive from a worker thread: each folder read widens the columns
    // to what it holds; the user may still drag them narrower.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (!details || !files)
        return; // the system's own dialog, which sizes its columns itself
    QObject::connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
        for (int column = 0; column < details->model()->columnCount(details->rootIndex()); ++column)
            details->resizeColumnToContents(column);
    });
}

bool installStandardTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

QDir PicturesFolder()
{
    const QString home = QDir::homePath();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QDir(QDir::cleanPath(pictures));
    return QDir(home);
}
