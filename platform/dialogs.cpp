#include "dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace {

// Messages are read by parents and teachers beside a child: a large, clear Japanese face.
void useReadableFont(QWidget& dialog)
{
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(12);
    dialog.setFont(font);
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

    std::optional<QString> openFile(QWidget* parent, const QString& filter) override
    {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilter(qtFileFilter(filter));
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

std::unique_ptr<Dialogs>& installed()
{
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}

} // namespace

Dialogs& Dialogs::current()
{
    std::unique_ptr<Dialogs>& d = installed();
    if (!d)
        d = std::make_unique<RealDialogs>();
    return *d;
}

void Dialogs::install(std::unique_ptr<Dialogs> dialogs)
{
    installed() = std::move(dialogs);
}

QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QStringLiteral(" (") +
                       QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return entries.join(QStringLiteral(";;"));
}

namespace CurrentDirectory {

QString read()
{
    return QDir::toNativeSeparators(QDir::currentPath());
}

bool set(const QString& path)
{
    return QDir::setCurrent(path);
}

} // namespace CurrentDirectory
