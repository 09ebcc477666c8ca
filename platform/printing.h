#pragma once

// PrintForm: prints a window's image as it is shown (visible controls only) on the default printer, without
// a dialog, at its designed size: a form pixel is 15 twips, so a form 8295 twips wide is 5.76 inches wide on
// paper. The page is drawn, not photographed: texts go to the printer as text (sharp, and searchable in a
// PDF). A form larger than the page is scaled down to fit. With no default printer the page goes to a PDF
// file in the current directory instead, and the answer says where. A page that cannot be printed is refused
// (PrintNotStarted, PrintFailed) with a message for a stop box titled PrintTitle.
//
// Nothing of the keyboard focus shows on paper: while printing, the focus rests on the printed widget itself
// (no text cursor, no focus frame) and then goes back where it was.

#include "outcome.h"

#include <QImage>
#include <QPicture>
#include <QPointer>
#include <QString>

class QWidget;

// The title of the messages about printing.
inline const QString PrintTitle = QStringLiteral("いんさつ");

struct Printed
{
    QString pdfFile; // set when the page went to a PDF file instead of a printer
    QImage page;     // what went on the page, as an image to look at
};

Outcome<Printed> PrintForm(QWidget& widget);

// Prints to the named PDF file, whatever printers exist.
Outcome<Printed> PrintFormToPdf(QWidget& widget, const QString& pdfFile);

// The drawing that goes on the page: the widget and its visible children, in the widget's own pixels.
QPicture PrintPicture(QWidget& widget);

// That drawing as an image, at `scale` times the widget's size.
QImage PrintImage(QWidget& widget, int scale = 4);

// While it lives, the keyboard focus of `widget`'s window rests on `widget` itself when it was on one of
// its controls: no text cursor or focus frame is drawn, and hiding a control moves the focus nowhere. Then
// the focus goes back to the control that had it.
class FocusParked
{
public:
    explicit FocusParked(QWidget& widget);
    ~FocusParked();
    FocusParked(const FocusParked&) = delete;
    FocusParked& operator=(const FocusParked&) = delete;

private:
    QPointer<QWidget> m_widget;
    QPointer<QWidget> m_previous;
};
