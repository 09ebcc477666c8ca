#pragma once

// The printed receipt: what the receipt shows, drawn on paper as one receipt column at the top of the page,
// centred across it, at the sizes of its design (places in twips, fonts in points, as on a screen shown at
// its designed size): the title, the shop's name and the thanks, the items line by line, then the total, the
// amount handed over and the change. Texts are drawn as text; none is smaller than SmallestPoints.
//
// A sale longer than a page goes on over as many pages as it needs. Every page repeats the title and the
// shop's name, so a loose page still says whose it is. A page that goes on ends with "つぎの ページに つづく"
// where the totals would stand, so nobody takes its last item for the end of the sale; the page after it
// begins its list with "つづき", so a page picked up on its own says at once that it is not the first. Both
// carry the page's number and the number of pages. The totals stand once, after the last item, and never
// higher than the design has them: a short receipt looks on paper as it does on the screen.

#include "form.h"
#include "printing.h"

#include <QFont>
#include <QStringList>

#include <array>

// What the receipt shows, as its screen shows it.
struct ReceiptText
{
    QString shopName;
    QStringList names;  // one item a line
    QStringList prices; // the same lines' prices, as shown beside the names
    QString total, tendered, change;
};

// The rows of the receipt's design that go on paper.
struct ReceiptDesign
{
    const form::Control* titleReading;
    const form::Control* title;
    const form::Control* shopName;
    const form::Control* thanks;
    const form::Control* names;
    const form::Control* prices;
    std::array<const form::Control*, 3> headings; // ごうけい, あずかり, つりせん
    std::array<const form::Control*, 3> amounts;  // beside them
};

class ReceiptPrintout final : public Printout
{
public:
    // The smallest text on paper: a text too long for its place is made smaller down to this size, and
    // shortened with "…" beyond it.
    static constexpr qreal SmallestPoints = 9;
    // The reading above the title, whose design leaves its font to the system.
    static constexpr qreal ReadingPoints = 10.5;

    ReceiptPrintout(const ReceiptDesign& design, ReceiptText text);

    // The lines of a list's text (lines ending in CR LF, the last one perhaps not).
    static QStringList lines(const QString& listText);

    QString title() const override;
    int pageCount(const PageArea& area) const override;
    void paintPage(QPainter& painter, const PageArea& area, int page) const override;

    // The item lines (counted from 0) that page `page` shows.
    struct Lines
    {
        int first = 0;
        int count = 0;
    };
    Lines linesOn(const PageArea& area, int page) const;

private:
    int lineCount() const;
    qreal lineSpacing(const PageArea& area) const;
    // How many item lines page `page` has room for.
    int room(const PageArea& area, int page) const;

    ReceiptDesign m_design;
    ReceiptText m_text;
};
