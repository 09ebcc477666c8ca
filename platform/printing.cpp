#include "printing.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace {

PrintResult render(QWidget& widget, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return {false, {}, QStringLiteral("いんさつを はじめられませんでした")};
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF size = widget.size();
    const qreal scale = std::min(page.width() / size.width(), page.height() / size.height());
    painter.translate((page.width() - size.width() * scale) / 2, 0);
    painter.scale(scale, scale);
    // render() draws the widget and its visible children only: hidden buttons and frames stay off the page.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (!painter.end())
        return {false, {}, QStringLiteral("いんさつに しっぱいしました")};
    return {true, {}, {}};
}

} // namespace

PrintResult PrintFormToPdf(QWidget& widget, const QString& pdfFile)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    PrintResult result = render(widget, printer);
    if (result.ok)
        result.pdfFile = pdfFile;
    return result;
}

PrintResult PrintForm(QWidget& widget)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString name = QStringLiteral("receipt-%1.pdf").arg(stamp);
        for (int n = 2; QDir::current().exists(name); ++n)
            name = QStringLiteral("receipt-%1-%2.pdf").arg(stamp).arg(n);
        return PrintFormToPdf(widget, QDir::current().absoluteFilePath(name));
    }
    QPrinter printer(info, QPrinter::HighResolution);
    return render(widget, printer);
}
