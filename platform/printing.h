#pragma once

// PrintForm: prints a window's image as it is shown (visible controls only) on the default printer, without
// a dialog, scaled to fit the page. With no default printer the page goes to a PDF file in the current
// directory instead, and the answer says where.

#include <QImage>
#include <QString>

class QWidget;

struct PrintResult
{
    bool ok = false;
    QString pdfFile; // set when the page went to a PDF file instead of a printer
    QString error;   // why nothing was printed
    QImage page;     // what went on the page
};

PrintResult PrintForm(QWidget& widget);

// The image that goes on the page: the widget and its visible children, drawn at `scale` times its size.
QImage PrintImage(QWidget& widget, int scale = 4);

// Prints to the named PDF file, whatever printers exist.
PrintResult PrintFormToPdf(QWidget& widget, const QString& pdfFile);
