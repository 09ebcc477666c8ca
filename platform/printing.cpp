#include "printing.h"

#include "twips.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>

namespace {

// One printer unit is one form pixel: 1440 twips an inch, 15 twips a pixel.
constexpr int FormPixelsPerInch = 1440 / twips::PerPixel;

QImage imageOf(const QPicture& picture, QSize size, int scale)
{
    QImage image(size * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawPicture(0, 0, picture);
    return image;
}

Outcome<Printed> render(QWidget& widget, QPrinter& printer)
{
    const FocusParked parked(widget);
    // QWidget::render() onto a printer paints through a bitmap; recorded as a picture and played onto the
    // printer, the widgets' texts stay text. At 96 units an inch the fonts, given in points, come out at
    // their point sizes and the boxes at their sizes in twips, as on the screen.
    const QPicture picture = PrintPicture(widget);
    printer.setResolution(FormPixelsPerInch);
    printer.setFullPage(false);
    printer.setDocName(widget.window()->windowTitle());
    QPainter painter;
    if (!painter.begin(&printer))
        return Refusal{Refusal::Kind::PrintNotStarted, QStringLiteral("いんさつを はじめられませんでした"),
                       PrintTitle};
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF size = widget.size();
    const qreal scale = std::min({1.0, page.width() / size.width(), page.height() / size.height()});
    // At the top of the page, centred across it.
    painter.translate((page.width() - size.width() * scale) / 2, 0);
    painter.scale(scale, scale);
    painter.drawPicture(0, 0, picture);
    if (!painter.end())
        return Refusal{Refusal::Kind::PrintFailed, QStringLiteral("いんさつに しっぱいしました"), PrintTitle};

    return Printed{.page = imageOf(picture, widget.size(), 4)};
}

} // namespace

QPicture PrintPicture(QWidget& widget)
{
    const FocusParked parked(widget);
    QPicture picture;
    QPainter painter(&picture);
    // render() draws the widget and its visible children only: hidden buttons and frames stay off the page.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return picture;
}

QImage PrintImage(QWidget& widget, int scale)
{
    return imageOf(PrintPicture(widget), widget.size(), scale);
}

Outcome<Printed> PrintFormToPdf(QWidget& widget, const QString& pdfFile)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    const Outcome<Printed> rendered = render(widget, printer);
    if (!rendered)
        return rendered;
    return Printed{.pdfFile = pdfFile, .page = rendered->page};
}

Outcome<Printed> PrintForm(QWidget& widget)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QString name = QStringLiteral("receipt-%1.pdf").arg(stamp);
        for (int n = 2; QDir::current().exists(name); ++n)
            name = QStringLiteral("receipt-%1-%2.pdf").arg(stamp).arg(n);
        return PrintFormToPdf(widget, QDir::current().absoluteFilePath(name));
    }
    QPrinter printer(info);
    return render(widget, printer);
}

FocusParked::FocusParked(QWidget& widget) : m_widget(&widget)
{
    QWidget* focus = widget.window()->focusWidget();
    if (focus && widget.isAncestorOf(focus)) {
        m_previous = focus;
        widget.setFocus(Qt::OtherFocusReason);
    }
}

FocusParked::~FocusParked()
{
    if (m_previous && m_widget && m_widget->window()->focusWidget() == m_widget)
        m_previous->setFocus(Qt::OtherFocusReason);
}
