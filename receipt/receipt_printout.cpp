/*
 * Lays the receipt out on paper of any size, using the positions and fonts of the screen's design.
 * Design measures are twips, scaled to the device by the page area, and text is measured for that
 * same device. room() decides how many item lines a page holds; pageCount() and linesOn() add up
 * its answers, and paintPage() draws by both. A change to what paintPage() puts above, between or
 * below the items therefore has to be matched in room().
 */
#include "receipt_printout.h"

#include "texts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A design measure times perPoint / 20 is a length on the device: with 4 units to the point, 300
// twips are 15 points or 60 units.
constexpr qreal TwipsPerPoint = 20;
// Between the list and the box's edge, as the screen's text box keeps it.
constexpr int ListInset = 30;

QFont designedFont(const form::Font& font, qreal fallbackPoints)
{
    QFont f(QFont::substitute(QString::fromUtf8(font.family ? font.family : form::PGothic)));
    // setPointSizeF() needs a size above zero, so a design font without one gets the fallback.
    f.setPointSizeF(font.points > 0 ? font.points : fallbackPoints);
    f.setBold(font.style & form::Bold);
    f.setItalic(font.style & form::Italic);
    return f;
}

Qt::Alignment alignmentOf(const form::Control& c)
{
    // Centre wins when both flags are set; with neither, the text goes to the left.
    return c.flags & form::AlignCentre  ? Qt::AlignHCenter
           : c.flags & form::AlignRight ? Qt::AlignRight
                                        : Qt::AlignLeft;
}

// Draws `text` on one line inside `box`: in `font` when it fits, otherwise smaller, down to the smallest
// size, and shortened with "…" when even that is too wide.
void drawFitted(QPainter& painter, const PageArea& area, const QRectF& box, const QString& text, QFont font,
                Qt::Alignment alignment)
{
    const auto width = [&](const QFont& f) { return QFontMetricsF(f, area.device).horizontalAdvance(text); };
    if (const qreal wide = width(font);
        wide > box.width() && font.pointSizeF() > ReceiptPrintout::SmallestPoints) {
        // Scales in one step: a 12-point text 300 wide in a box of 200 becomes 8 points, or
        // SmallestPoints if that is more. A font already at or below SmallestPoints does not get
        // here, so the limit cannot enlarge it.
        font.setPointSizeF(std::max(ReceiptPrintout::SmallestPoints, font.pointSizeF() * box.width() / wide));
        // Glyph widths do not shrink quite in proportion to the size.
        while (width(font) > box.width() && font.pointSizeF() > ReceiptPrintout::SmallestPoints)
            font.setPointSizeF(std::max(ReceiptPrintout::SmallestPoints, font.pointSizeF() - 0.25));
    }
    const QFontMetricsF metrics(font, area.device);
    const QString shown = metrics.horizontalAdvance(text) > box.width()
                              ? metrics.elidedText(text, Qt::ElideRight, box.width())
                              : text;
    painter.setFont(font);
    painter.drawText(box, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

} // namespace

ReceiptPrintout::ReceiptPrintout(const ReceiptDesign& design, ReceiptText text)
    : m_design(design), m_text(std::move(text))
{}

QStringList ReceiptPrintout::lines(const QString& listText)
{
    // "a\r\nb\r\n" splits into "a", "b" and an empty piece, and only that last piece is dropped.
    // Empty lines in between stay, because names and prices are matched by their index. An empty
    // text splits into one empty piece and so gives no lines.
    QStringList lines = listText.split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString ReceiptPrintout::title() const
{
    return QStringLiteral("レシート");
}

int ReceiptPrintout::lineCount() const
{
    // The longer list counts, so an item with only a name or only a price still gets its line.
    return int(std::max(m_text.names.size(), m_text.prices.size()));
}

qreal ReceiptPrintout::lineSpacing(const PageArea& area) const
{
    return QFontMetricsF(designedFont(m_design.names->font, ReadingPoints), area.device).lineSpacing();
}

int ReceiptPrintout::room(const PageArea& area, int page) const
{
    const form::Control& names = *m_design.names;
    const form::Control& lastAmount = *m_design.amounts.back();
    const qreal perTwip = area.perPoint / TwipsPerPoint;
    // The title and shop name are repeated on every page, so the space above the list is taken off
    // each time.
    const qreal listTop = (names.top - m_design.titleReading->top) * perTwip;
    // Below the list: the totals on the last page, "つぎの ページに つづく" on the others.
    const qreal below = (lastAmount.top + lastAmount.height - names.top - names.height) * perTwip;
    // With 800 units of height, 200 above, 200 below and a spacing of 30, 400 / 30 rounds down to
    // 13 lines: 13 on the first page and 12 on each later one.
    const int lines = int(std::floor((area.printable.height() - listTop - below) / lineSpacing(area)));
    // A continued page gives its first line to "つづき"; every page shows at least one item, however small
    // the paper, so that the pages come to an end.
    return std::max(1, page > 0 ? lines - 1 : lines);
}

int ReceiptPrintout::pageCount(const PageArea& area) const
{
    int pages = 1;
    // For 30 lines with room for 13 and then 12, `left` runs 17, 5, -7 and the answer is 3 pages.
    // It ends because room() is at least 1. A receipt without items still has one page.
    for (int left = lineCount() - room(area, 0); left > 0; left -= room(area, pages))
        ++pages;
    return pages;
}

ReceiptPrintout::Lines ReceiptPrintout::linesOn(const PageArea& area, int page) const
{
    int first = 0;
    for (int p = 0; p < page; ++p)
        first += room(area, p);
    // A page past the end starts at the line count and so shows 0 lines. In the example of 30
    // lines, page 2 starts at 25 and shows 5.
    first = std::min(first, lineCount());
    return {first, std::min(room(area, page), lineCount() - first)};
}

// `page` counts from 0, while the "continued" texts get numbers that count from 1.
void ReceiptPrintout::paintPage(QPainter& painter, const PageArea& area, int page) const
{
    const ReceiptDesign& d = m_design;
    const qreal perTwip = area.perPoint / TwipsPerPoint;
    // The column of the receipt: as wide as its widest line, the shop's name; its top at the reading's top.
    const int columnLeft = d.shopName->left;
    const int columnTop = d.titleReading->top;
    // Centred on the whole paper, not on its printable part.
    const qreal left = area.paper.center().x() - d.shopName->width * perTwip / 2;
    // Keeps a control's designed place across the column but takes its top from the caller, so the
    // totals can move down below a long list.
    const auto place = [&](const form::Control& c, qreal top) {
        return QRectF(left + (c.left - columnLeft) * perTwip, top, c.width * perTwip, c.height * perTwip);
    };
    const auto designedTop = [&](const form::Control& c) { return (c.top - columnTop) * perTwip; };
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);

    const auto label = [&](const form::Control& c, const QString& text, qreal top) {
        drawFitted(painter, area, place(c, top), text, designedFont(c.font, ReadingPoints), alignmentOf(c));
    };
    label(*d.titleReading, QString::fromUtf8(d.titleReading->caption), designedTop(*d.titleReading));
    label(*d.title, QString::fromUtf8(d.title->caption), designedTop(*d.title));
    label(*d.shopName, m_text.shopName.trimmed(), designedTop(*d.shopName));
    label(*d.thanks, QString::fromUtf8(d.thanks->caption), designedTop(*d.thanks));

    const int pages = pageCount(area);
    const qreal spacing = lineSpacing(area);
    const QFont listFont = designedFont(d.names->font, ReadingPoints);
    const QRectF namesBox = place(*d.names, designedTop(*d.names)).adjusted(ListInset * perTwip, 0, 0, 0);
    const QRectF pricesBox = place(*d.prices, designedTop(*d.prices)).adjusted(0, 0, -ListInset * perTwip, 0);
    const QRectF columnBox(place(*d.shopName, 0).left(), 0, d.shopName->width * perTwip, spacing);
    qreal y = namesBox.top();
    // This line is the one room() holds back on pages after the first.
    if (page > 0) {
        drawFitted(painter, area, columnBox.translated(0, y),
                   texts::receiptScreen::continuedFrom(page + 1, pages), listFont, Qt::AlignHCenter);
        y += spacing;
    }
    const Lines shown = linesOn(area, page);
    for (int i = shown.first; i < shown.first + shown.count; ++i, y += spacing) {
        const QRectF names(namesBox.left(), y, namesBox.width(), spacing);
        const QRectF prices(pricesBox.left(), y, pricesBox.width(), spacing);
        drawFitted(painter, area, names, m_text.names.value(i), listFont, Qt::AlignLeft);
        drawFitted(painter, area, prices, m_text.prices.value(i), listFont, Qt::AlignRight);
    }

    const form::Control& firstHeading = *d.headings.front();
    // The designed distance between the list and the totals, kept below the last item wherever the
    // list ends.
    const qreal gap = (firstHeading.top - d.names->top - d.names->height) * perTwip;
    if (page + 1 < pages) {
        drawFitted(painter, area, columnBox.translated(0, y + gap),
                   texts::receiptScreen::continuesOn(page + 1, pages), listFont, Qt::AlignHCenter);
        return;
    }
    // The totals stay at their designed place under a short list and move down under a long one.
    // Designed at 300 with a gap of 20, they stay at 300 when the items end at 250 and go to 420
    // when they end at 400.
    const qreal totalsTop = std::max(designedTop(firstHeading), y + gap);
    // Matched by index with the design's headings and amounts, so the order must be the same
    // there.
    const QString amounts[] = {m_text.total, m_text.tendered, m_text.change};
    for (std::size_t k = 0; k < d.headings.size(); ++k) {
        const form::Control& heading = *d.headings[k];
        const form::Control& amount = *d.amounts[k];
        // Rows keep their designed distance from the first heading. The amount is placed at its
        // heading's top, not its own, so both start level.
        const qreal top = totalsTop + (heading.top - firstHeading.top) * perTwip;
        const QRectF headingBox = place(heading, top);
        label(heading, QString::fromUtf8(heading.caption), top);
        // An amount may take the room up to its heading when its own box is too narrow for it.
        QRectF amountBox = place(amount, top);
        // Only the left edge moves, and only outwards, so right-aligned amounts still end in one
        // column.
        amountBox.setLeft(std::min(amountBox.left(), headingBox.right()));
        drawFitted(painter, area, amountBox, amounts[k], designedFont(amount.font, ReadingPoints),
                   alignmentOf(amount));
    }
}
