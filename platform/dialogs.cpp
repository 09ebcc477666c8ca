#include "dialogs.h"

#include "light_palette.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStringList>
#include <QTranslator>
#include <QTreeView>

namespace {

// Messages are read by parents and teachers beside a child: a large, clear Japanese face, dark on light as
// the screens they stand over, whatever the desktop's theme.
void useReadableFont(QWidget& dialog)
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(12);
    dialog.setFont(font);
    form::useLightPalette(dialog);
}

class RealDialogs final : public Dialogs
{
public:
    void stopMessage(QWidget* parent, const QString& text, const QString& title) override
    {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
        useReadableFont(box);
        box.exec();
    }

    void infoMessage(QWidget* parent, const QString& text, const QString& title) override
    {
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
        useReadableFont(box);
        box.exec();
    }

    std::optional<QString> openFile(QWidget* parent, const QString& filter, const QDir& startIn) override
    {
        QFileDialog dialog(parent, QString(), startIn.absolutePath());
        form::useLightPalette(dialog); // where the dialog is Qt's own, not the desktop's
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
