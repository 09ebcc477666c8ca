/*
 * Both ways of printing share one page loop, which draws a printout on whatever paged device it is
 * handed. The loop's result tells a device that never opened from pages that broke off, and the
 * callers turn these into different refusals. The PDF way draws into a temporary file in the
 * destination folder and renames it only after it is closed and checked. File names are used as
 * given there, so a caller cleans them beforehand.
 */
#include "printing.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace {

// Draws every page of `printout` on `device`, whose painter starts at the printable area's top-left corner.
// False when the device could not be opened; the page count otherwise (0: the pages were not finished).
std::optional<int> paint(const Printout& printout, QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return std::nullopt;
    const QPageLayout layout = device.pageLayout();
    const int resolution = device.logicalDpiY();
    const QRect printable = layout.paintRectPixels(resolution);
    // The sheet is shifted so that the printable corner becomes (0, 0), which puts the paper's own
    // corner at negative coordinates. At 1200 dpi with 12 mm margins, paper starts near (-567,
    // -567) and perPoint is 1200 / 72, about 16.7.
    const PageArea area{.paper = QRectF(layout.fullRectPixels(resolution)).translated(-printable.topLeft()),
                        .printable = QRectF(QPointF(0, 0), printable.size()),
                        .perPoint = resolution / 72.0,
                        .device = &device};
    // A count below 1 still gives one page, which keeps 0 free to mean unfinished.
    const int pages = std::max(1, printout.pageCount(area));
    for (int page = 0; page < pages; ++page) {
        // begin() already opened the first page, so three pages take two calls of newPage().
        if (page > 0 && !device.newPage()) {
            painter.end();
            return 0;
        }
        // A pen, font or transform set by one page must not carry over to the next.
        painter.save();
        printout.paintPage(painter, area, page);
        painter.restore();
    }
    return painter.end() ? pages : 0;
}

Refusal notStarted(const QString& message)
{
    return Refusal{Refusal::Kind::PrintNotStarted, message, PrintTitle};
}

Refusal failed(const QString& message)
{
    return Refusal{Refusal::Kind::PrintFailed, message, PrintTitle};
}

} // namespace

Outcome<Printed> Print(const Printout& printout, const QString& pdfFolder, const QString& pdfName)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Only a missing default printer leads to a PDF; a printer that fails is reported and no file
    // is written.
    if (info.isNull())
        return PrintToPdf(printout, pdfFolder, pdfName);
    QPrinter printer(info, QPrinter::HighResolution);
    // Puts the painter's origin at the printable corner, as the page loop assumes.
    printer.setFullPage(false);
    printer.setDocName(printout.title());
    const std::optional<int> pages = paint(printout, printer);
    if (!pages)
        return notStarted(QStringLiteral("いんさつを はじめられませんでした"));
    if (*pages == 0)
        return failed(QStringLiteral("いんさつに しっぱいしました"));
    return Printed{.pages = *pages};
}

Outcome<Printed> PrintToPdf(const Printout& printout, const QString& folder, const QString& pdfName)
{
    const QDir dir(folder);
    const QString cannotSave =
        QStringLiteral("ファイルに ほぞんできませんでした。\n%1").arg(dir.absolutePath());
    // Written under a hidden name beside its final one, so that the file a family finds is always whole.
    QTemporaryFile file(dir.filePath(QStringLiteral(".pipora-XXXXXX.pdf")));
    if (!dir.exists() || !file.open())
        return notStarted(cannotSave);

    // Declared outside the block so that it outlives the writer, which must be gone before the
    // file is closed.
    std::optional<int> pages;
    {
        QPdfWriter writer(&file);
        writer.setTitle(printout.title());
        writer.setCreator(QStringLiteral("pipora"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        pages = paint(printout, writer);
    }
    file.close();
    if (!pages)
        return notStarted(cannotSave);
    // Asked after close(), which writes out what is still buffered, so that a failure there counts
    // too.
    if (*pages == 0 || file.error() != QFileDevice::NoError || file.size() == 0)
        return failed(cannotSave);

    const QString base = pdfName.isEmpty() ? printout.title() : pdfName;
    // With "a.pdf" and "a (2).pdf" taken, the third turn gives "a (3).pdf"; after 999 names it
    // gives up.
    for (int n = 1; n < 1000; ++n) {
        const QString name =
            n == 1 ? base + QStringLiteral(".pdf") : QStringLiteral("%1 (%2).pdf").arg(base).arg(n);
        const QString target = dir.absoluteFilePath(name);
        // rename() never replaces a file that is there; a name taken in the meantime is passed by too.
        if (QFile::rename(file.fileName(), target)) {
            // Until here each return lets the destructor delete the temporary file.
            file.setAutoRemove(false);
            return Printed{.pdfFile = target, .pages = *pages};
        }
        // The name is free and the rename still failed, so other numbers would not help.
        if (!QFileInfo::exists(target))
            break;
    }
    return failed(cannotSave);
}

UserFolder DocumentsFolder()
{
    const QString home = QDir::homePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that is the home folder itself is reported as home.
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && QDir(documents) != QDir(home))
        return {QDir::cleanPath(documents), true};
    return {home, false};
}

QString SafeFileName(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("\\/:*?\"<>|").contains(c))
            safe += u' ';
        else
            safe += c;
    }
    // Runs after the replacement, so blanks put in for refused characters are joined as well: "a /
    // b" ends as "a b".
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    safe.replace(blanks, QStringLiteral(" "));
    // Dots and blanks are stripped in any mixture: "..a b . " becomes "a b", and a name of nothing
    // else becomes empty.
    while (safe.startsWith(u'.') || safe.startsWith(u' '))
        safe.remove(0, 1);
    while (safe.endsWith(u'.') || safe.endsWith(u' '))
        safe.chop(1);
    return safe.trimmed();
}
