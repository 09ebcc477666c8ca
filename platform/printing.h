#pragma once

// Printing: a printout of one or more pages goes to the default printer without a dialog or, when there is
// no printer, into a PDF file in a folder the caller names. Pages are drawn, not photographed: texts go to
// the printer as text (sharp, and searchable in a PDF).
//
// The printout lays itself out for the page it is given: each printer has its own paper and margins, so how
// many pages a printout takes is only known once the printer is. A PDF is written beside its final name and
// given that name once whole, never over a file that is there: a failure leaves no file behind, and no
// earlier file is lost. A step that cannot be done is refused (PrintNotStarted, PrintFailed) with a message
// for a stop box titled PrintTitle.

#include "outcome.h"

#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

// The title of the messages about printing.
inline const QString PrintTitle = QStringLiteral("いんさつ");

// One page as the printout draws on it, in the painter's units.
struct PageArea
{
    QRectF paper;     // the whole sheet
    QRectF printable; // what the printer reaches; its top-left corner is the painter's origin
    qreal perPoint;   // painter units in a typographic point (1/72 inch); fonts given in points need none
    const QPaintDevice* device; // for measuring text as it will be drawn
};

class Printout
{
public:
    virtual ~Printout() = default;
    // The name of the job in the printer's queue and of the PDF's document.
    virtual QString title() const = 0;
    // How many pages the printout takes on pages of `area`: at least 1.
    virtual int pageCount(const PageArea& area) const = 0;
    // Draws page `page` (from 0) of pageCount(area).
    virtual void paintPage(QPainter& painter, const PageArea& area, int page) const = 0;
};

struct Printed
{
    QString pdfFile; // set when the pages went to a PDF file instead of a printer
    int pages = 0;
};

// Prints on the default printer; with none, saves as PrintToPdf(printout, pdfFolder, pdfName) does.
Outcome<Printed> Print(const Printout& printout, const QString& pdfFolder, const QString& pdfName);

// Saves the printout as `pdfName`.pdf in `folder` (A4), whatever printers exist; when that name is taken,
// as `pdfName` (2).pdf, (3) … The folder must exist.
Outcome<Printed> PrintToPdf(const Printout& printout, const QString& folder, const QString& pdfName);

// Where a family finds what the program saved for them: the user's documents folder (XDG_DOCUMENTS_DIR on
// Linux, Documents elsewhere) when it exists, otherwise the home folder.
struct UserFolder
{
    QString path;
    bool documents; // false: the home folder
};
UserFolder DocumentsFolder();

// `name` made fit to be a file's name on every system: no path separators or characters a system refuses
// (\ / : * ? " < > | and control characters), blanks run together, no leading dot (a hidden file) and no
// trailing dot or blank. May come back empty.
QString SafeFileName(const QString& name);
