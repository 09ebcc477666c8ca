/*
 * Keeps a control's text within its width by shrinking the font, and lets it grow back when there
 * is room. A TextFit is a child of the control it watches and refits on text signals, on resize
 * events, or when the static refit is called. Each refit starts again from the designed font at
 * the form's current scale, compares the widest line with the usable width, and gives the chosen
 * font to the companions too.
 */
#include "text_fit.h"

#include "form.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionFrame>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace form {

namespace {

// What QLineEdit keeps free beside its text on each side, and the width of its text cursor.
constexpr qreal LineEditMargin = 2;
constexpr qreal CursorWidth = 1;

QString textOf(const QWidget* control)
{
    if (auto* box = qobject_cast<const QPlainTextEdit*>(control))
        return box->toPlainText();
    return text(control);
}

// The widest line of `text` at `font`.
qreal widestLine(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// `font` at `scale` times its size.
QFont atScale(QFont font, qreal scale)
{
    // A font sized in pixels reports a point size of -1 and is left as it is.
    if (scale != 1 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

} // namespace

// The form's scale at this moment is divided out, so the designed font is kept at scale 1: 18
// points on a form at 1.5 is kept as 12, and refit multiplies by whatever scale applies then.
TextFit::TextFit(QWidget* control, std::initializer_list<QWidget*> companions)
    : QObject(control), m_control(control), m_companions(companions),
      m_designed(atScale(control->font(), 1 / scaleOf(control)))
{
    setObjectName(QStringLiteral("textFit"));
    // Other controls, labels among them, get no text connection here: after changing their text,
    // call the static refit.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, qOverload<>(&TextFit::refit));
    else if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        connect(box, &QPlainTextEdit::textChanged, this, qOverload<>(&TextFit::refit));
    control->installEventFilter(this);
}

TextFit* TextFit::keep(QWidget* control, std::initializer_list<QWidget*> companions)
{
    auto* fit = new TextFit(control, companions);
    fit->refit();
    return fit;
}

void TextFit::refit(QWidget* control)
{
    if (auto* fit = control->findChild<TextFit*>(QStringLiteral("textFit"), Qt::FindDirectChildrenOnly))
        fit->refit();
}

qreal TextFit::lineWidth(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->contentsRect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        // A content width of 100 without text margins leaves 100 - 4 - 1 = 95.
        return contents.width() - margins.left() - margins.right() - 2 * LineEditMargin - CursorWidth;
    }
    if (auto* box = qobject_cast<const QPlainTextEdit*>(control)) // no scroll bars: the viewport fills it
        return box->contentsRect().width() - 2 * box->document()->documentMargin() - CursorWidth;
    // A negative indent, QLabel's default, counts as 0.
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    return control->contentsRect().width();
}

bool TextFit::fits(const QWidget* control, const QFont& font)
{
    return widestLine(textOf(control), font) <= lineWidth(control);
}

qreal TextFit::widestKept(const QString& text, const QFont& font)
{
    if (font != m_measuredFont) {
        m_measuredFont = font;
        m_measuredText.clear();
        m_lineWidths.clear();
    }
    // The lines ended before the first character that changed keep their widths.
    const qsizetype same =
        std::mismatch(text.cbegin(), text.cend(), m_measuredText.cbegin(), m_measuredText.cend()).first -
        text.cbegin();
    // When "ab\ncd" becomes "ab\ncde", the first 5 characters match and hold one line break, so
    // one width is kept and measuring resumes at "cde". A line edited anywhere is measured again
    // whole.
    const QStringView unchanged = QStringView(text).first(same);
    m_lineWidths.resize(unchanged.count(u'\n'));
    const QFontMetricsF metrics(font);
    for (const QStringView line : QStringView(text).sliced(unchanged.lastIndexOf(u'\n') + 1).tokenize(u'\n'))
        m_lineWidths.append(metrics.horizontalAdvance(line.toString()));
    m_measuredText = text;
    qreal widest = 0;
    for (const qreal width : std::as_const(m_lineWidths))
        widest = std::max(widest, width);
    return widest;
}

void TextFit::refit()
{
    // The designed font at the scale its form is laid out at now.
    const QFont scaled = atScale(m_designed, scaleOf(m_control));
    const QString text = textOf(m_control);
    const qreal room = lineWidth(m_control);
    const auto fitsAt = [&](const QFont& font) { return widestLine(text, font) <= room; };
    QFont font = scaled;
    // Only the scaled font goes through the kept widths; a trial size passed there would clear
    // them.
    const qreal widestAtScaled = widestKept(text, scaled);
    if (!(widestAtScaled <= room)) {
        // A first guess in proportion to the overflow, then in quarter points to the largest size that fits.
        const qreal designed = scaled.pointSizeF();
        const qreal ratio = room / widestAtScaled;
        // With 12 points designed, room 100 and a widest line of 130, the guess is 9.23, rounded
        // down to 9, provided SmallestPoints is no larger.
        qreal points = std::floor(std::clamp(designed * ratio, SmallestPoints, designed) * 4) / 4;
        font.setPointSizeF(points);
        // At SmallestPoints the search stops even if the text is still too wide.
        while (points > SmallestPoints && !fitsAt(font)) {
            points = std::max(SmallestPoints, points - 0.25);
            font.setPointSizeF(points);
        }
        // Glyph widths do not follow the size exactly: take the largest size that still fits.
        QFont larger = font;
        // Stays below the designed size, which is already known not to fit.
        for (larger.setPointSizeF(points + 0.25); points + 0.25 < designed && fitsAt(larger);
             larger.setPointSizeF(points + 0.25)) {
            points += 0.25;
            font = larger;
        }
    }
    if (m_control->font() != font)
        m_control->setFont(font);
    for (QWidget* companion : std::as_const(m_companions))
        if (companion->font() != font)
            companion->setFont(font);
}

bool TextFit::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed; the control still handles its own resize.
    if (watched == m_control && event->type() == QEvent::Resize)
        refit();
    return QObject::eventFilter(watched, event);
}

} // namespace form
