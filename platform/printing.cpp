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
    const QImage image = PrintImage(widget);
    QPainter painter;
    if (!painter.begin(&printer))
        return {false, {}, QStringLiteral("いんさつを はじめられませんでした")};
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF size = widget.size();
    const qreal scale = std::min(page.width() / size.width(), page.height() / size.height());
    const QRectF target((page.width() - size.width() * scale) / 2, 0, size.width() * scale,
                        size.height() * scale);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    if (!painter.end())
        return {false, {}, QStringLiteral("いんさつに しっぱいしました")};
    return {true, {}, {}, image};
}

} // namespace

QImage PrintImage(QWidget& widget, int scale)
{
    QImage image(widget.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    // render() draws the widget and its visible children only: hidden buttons and frames stay off the page.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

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
