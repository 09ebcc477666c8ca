#include "form_widgets.h"

#include "form.h"
#include "light_palette.h"

#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace form {

void installFontSubstitutions()
{
    QFont::insertSubstitution(QString::fromUtf8(Gothic), QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(QString::fromUtf8(PGothic), QStringLiteral("IPAPGothic"));
}

namespace {

QColor colour(int rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

Qt::Alignment alignment(unsigned flags)
{
    if (flags & AlignCentre)
        return Qt::AlignHCenter;
    if (flags & AlignRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

void applyColours(QWidget* w, const Control& c, QPalette::ColorRole textRole, QPalette::ColorRole backRole)
{
    QPalette p = w->palette();
    if (c.fore != DefaultColour)
        p.setColor(textRole, colour(c.fore));
    if (c.back != DefaultColour) {
        p.setColor(backRole, colour(c.back));
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

QWidget* makeLabel(const Control& c, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(c.caption), parent);
    label->setWordWrap(true);
    label->setAlignment(alignment(c.flags) | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    if (c.flags & SingleBorder) {
        label->setFrameShape(QFrame::Box);
        label->setLineWidth(1);
    }
    applyColours(label, c, QPalette::WindowText, QPalette::Window);
    return label;
}

// A line `width` pixels wide at scale 1, at `scale`: never thinner than a pixel.
int lineAt(int width, double scale)
{
    return std::max(1, static_cast<int>(std::lround(width * scale)));
}

// A text box's frame, drawn at the form's scale. A dark style draws the frame of a box in colours of its own
// (Adwaita-Dark in the light palette's white, which leaves a white box on a light grey form with no edge),
// so the frame is drawn here: a grey line that stands out from the white inside and the grey form around.
// A box drawn by a style sheet takes its colours from the sheet, not from the palette it was given: the
// row's colours, else the light palette's, are written out.
QString boxFrameStyle(const Control& c, double scale)
{
    const QPalette light = lightPalette();
    const QColor text = c.fore != DefaultColour ? colour(c.fore) : light.color(QPalette::Text);
    const QColor base = c.back != DefaultColour ? colour(c.back) : light.color(QPalette::Base);
    return QStringLiteral("QLineEdit, QPlainTextEdit { border: %1px solid #7a7a7a; color: %2;"
                          " background-color: %3; selection-color: %4; selection-background-color: %5; }")
        .arg(lineAt(1, scale))
        .arg(text.name(), base.name(), light.color(QPalette::HighlightedText).name(),
             light.color(QPalette::Highlight).name());
}

bool framedBox(const Control& c)
{
    return c.kind == Kind::TextBox && !(c.flags & NoBorder);
}

QWidget* makeTextBox(const Control& c, QWidget* parent)
{
    QWidget* box = nullptr;
    if (c.flags & MultiLine) {
        auto* edit = new MultiLineBox(parent);
        edit->setReadOnly(c.flags & ReadOnly);
        if (c.flags & NoBorder)
            edit->setFrameShape(QFrame::NoFrame);
        QTextOption option = edit->document()->defaultTextOption();
        option.setAlignment(alignment(c.flags));
        edit->document()->setDefaultTextOption(option);
        edit->setText(QString::fromUtf8(c.caption));
        box = edit;
    } else {
        auto* edit = new QLineEdit(QString::fromUtf8(c.caption), parent);
        edit->setReadOnly(c.flags & ReadOnly);
        edit->setFrame(!(c.flags & NoBorder));
        edit->setAlignment(alignment(c.flags) | Qt::AlignVCenter);
        edit->setTextMargins(0, 0, 0, 0);
        box = edit;
    }
    box->setContentsMargins(0, 0, 0, 0);
    applyColours(box, c, QPalette::Text, QPalette::Base);
    if (c.flags & NoFocus)
        box->setFocusPolicy(Qt::ClickFocus);
    if (framedBox(c))
        box->setStyleSheet(boxFrameStyle(c, 1));
    return box;
}

// A push button that Enter presses just as Space does: down while the key is held, clicked when it is let
// go, once however long the key is held.
class Button final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!isEnter(*event))
            return QPushButton::keyPressEvent(event);
        QKeyEvent space = asSpace(*event);
        QPushButton::keyPressEvent(&space);
        event->setAccepted(space.isAccepted());
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        if (!isEnter(*event))
            return QPushButton::keyReleaseEvent(event);
        QKeyEvent space = asSpace(*event);
        QPushButton::keyReleaseEvent(&space);
        event->setAccepted(space.isAccepted());
    }

private:
    static bool isEnter(const QKeyEvent& event)
    {
        return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    }
    static QKeyEvent asSpace(const QKeyEvent& event)
    {
        return QKeyEvent(event.type(), Qt::Key_Space, event.modifiers() & ~Qt::KeypadModifier,
                         QStringLiteral(" "), event.isAutoRepeat(), ushort(event.count()));
    }
};

// The face of a button, with borders drawn at the form's scale. Every button is drawn so, not by the
// desktop's style: a dark style paints its faces dark whatever the palette says, under black captions.
QString buttonStyle(QColor face, double scale)
{
    // A checked button (the register's sticker of the child who plays) stands pressed in with a thick warm
    // border, which the focus's blue does not hide: it is the one chosen, whichever has the focus.
    return QStringLiteral("QPushButton { background-color: %1; color: black;"
                          " border: %4px solid %2; border-radius: %5px; }"
                          "QPushButton:pressed { background-color: %3; }"
                          "QPushButton:focus { border: %6px solid #1a5fd0; }"
                          "QPushButton:checked { background-color: %3; border: %7px solid #e07800; }")
        .arg(face.name(), face.darker(150).name(), face.darker(115).name())
        .arg(lineAt(2, scale))
        .arg(lineAt(6, scale))
        .arg(lineAt(3, scale))
        .arg(lineAt(4, scale));
}

// A button that shows its back colour has that face; the others the light palette's.
QColor buttonFace(const Control& c)
{
    if ((c.flags & Graphical) && c.back != DefaultColour)
        return colour(c.back);
    return lightPalette().color(QPalette::Button);
}

QWidget* makeButton(const Control& c, QWidget* parent)
{
    auto* button = new Button(QString::fromUtf8(c.caption), parent);
    button->setAutoDefault(false);
    button->setStyleSheet(buttonStyle(buttonFace(c), 1));
    return button;
}

QWidget* makeImage(const Control& c, QWidget* parent)
{
    auto* image = new PictureBox(parent);
    image->setClickable(c.flags & Clickable);
    return image;
}

QWidget* makeShape(const Control& c, QWidget* parent)
{
    const QColor border = c.fore == DefaultColour ? QColor(Qt::black) : colour(c.fore);
    std::optional<QColor> fill;
    if ((c.flags & Filled) && c.back != DefaultColour)
        fill = colour(c.back);
    return new ShapeBox(border, c.borderWidth, fill, c.flags & InsideBorder, parent);
}

QWidget* makeKind(const Control& row, QWidget* parent)
{
    switch (row.kind) {
    case Kind::Label:
        return makeLabel(row, parent);
    case Kind::TextBox:
        return makeTextBox(row, parent);
    case Kind::Button:
        return makeButton(row, parent);
    case Kind::Image:
        return makeImage(row, parent);
    case Kind::Shape:
        return makeShape(row, parent);
    }
    return nullptr;
}

// The dynamic property that carries a row's NeverCovered flag to whoever is handed the widget.
constexpr const char* AmountProperty = "piporaAmount";

} // namespace

QWidget* makeControl(const Control& row, QWidget* parent)
{
    QWidget* widget = makeKind(row, parent);
    if (widget && (row.flags & NeverCovered))
        widget->setProperty(AmountProperty, true);
    return widget;
}

bool neverCovered(const QWidget* widget)
{
    return widget && widget->property(AmountProperty).toBool();
}

void applyFont(QWidget* w, const Font& font)
{
    if (!font.family && font.points == 0 && font.style == Plain)
        return;
    QFont f = w->font();
    // The design's face names are resolved here to the installed faces they stand for: Qt would look for
    // the design's name first, miss it and work out a list of fallbacks for each script before trying the
    // substitute.
    if (font.family)
        f.setFamily(QFont::substitute(QString::fromUtf8(font.family)));
    if (font.points > 0)
        f.setPointSizeF(font.points);
    f.setBold(font.style & Bold);
    f.setItalic(font.style & Italic);
    w->setFont(f);
}

void styleAtScale(const Control& row, QWidget* widget, double scale)
{
    if (auto* label = qobject_cast<QLabel*>(widget); label && (row.flags & SingleBorder))
        label->setLineWidth(lineAt(1, scale));
    if (row.kind == Kind::Button)
        widget->setStyleSheet(buttonStyle(buttonFace(row), scale));
    if (framedBox(row))
        widget->setStyleSheet(boxFrameStyle(row, scale));
}

QString messageButtonStyle()
{
    // As the forms' buttons, with room around the caption as a dialog's buttons have.
    return buttonStyle(lightPalette().color(QPalette::Button), 1) +
           QStringLiteral("QPushButton { padding: 4px 14px; min-width: 4em; }");
}

// --- PictureBox
// ---------------------------------------------------------------------------------------------

PictureBox::PictureBox(QWidget* parent) : QWidget(parent)
{
    setClickable(false);
}

void PictureBox::setPicture(const Picture& picture)
{
    m_picture = picture.fittedTo(fitSize());
    update();
}

QSize PictureBox::fitSize() const
{
    const QSize design = m_designSize.isEmpty() ? size() : m_designSize;
    double most = 1;
    if (const auto* form = qobject_cast<const Form*>(window()))
        most = std::max(form->largestScale(), form->scale());
    const double factor = most * devicePixelRatioF();
    return QSize(static_cast<int>(std::ceil(design.width() * factor - 1e-9)),
                 static_cast<int>(std::ceil(design.height() * factor - 1e-9)));
}

void PictureBox::setClickable(bool on)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_picture.paint(painter, QRectF(rect()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void PictureBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        Q_EMIT clicked();
    else
        QWidget::keyPressEvent(event);
}

// --- ShapeBox
// -----------------------------------------------------------------------------------------------

ShapeBox::ShapeBox(QColor border, int borderWidth, std::optional<QColor> fill, bool inside, QWidget* parent)
    : QWidget(parent), m_border(border), m_designWidth(borderWidth), m_borderWidth(borderWidth), m_fill(fill),
      m_inside(inside)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QMargins ShapeBox::outset() const
{
    // A line centred on the edge: of an odd width the middle pixel lies on the edge, of an even one the
    // inner half starts on it.
    const int out = m_inside ? 0 : std::max(m_borderWidth, 0) / 2;
    return QMargins(out, out, out, out);
}

void ShapeBox::setScale(double scale)
{
    m_borderWidth = m_designWidth > 0 ? lineAt(m_designWidth, scale) : m_designWidth;
    update();
}

void ShapeBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect shape = rect().marginsRemoved(outset());
    if (m_fill)
        painter.fillRect(shape, *m_fill);
    const int w = m_borderWidth;
    if (w <= 0)
        return;
    // The line is laid as four bands of whole pixels, so it shows exactly its width at any position.
    const QRect outer = rect();
    const int bandW = std::min(w, outer.width());
    const int bandH = std::min(w, outer.height());
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), bandH), m_border);
    painter.fillRect(QRect(outer.left(), outer.bottom() - bandH + 1, outer.width(), bandH), m_border);
    painter.fillRect(QRect(outer.left(), outer.top(), bandW, outer.height()), m_border);
    painter.fillRect(QRect(outer.right() - bandW + 1, outer.top(), bandW, outer.height()), m_border);
}

// --- MultiLineBox
// -------------------------------------------------------------------------------------------

namespace {

// The document's own characters (QTextDocument::toRawText, QTextCursor::selectedText) as text() gives them:
// as QTextDocument::toPlainText maps them (a paragraph or line separator and a frame's bounds end a line, a
// non-breaking space is a blank), with every line end as CR LF. One mapping for the whole text and for a
// part added at its end, so the two agree.
QString boxText(QStringView raw)
{
    QString out;
    out.reserve(raw.size() + raw.size() / 8);
    for (const QChar c : raw) {
        switch (c.unicode()) {
        case 0xfdd0: // the beginning of a frame
        case 0xfdd1: // its end
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case u'\n':
            out += QLatin1String("\r\n");
            break;
        case QChar::Nbsp:
            out += QLatin1Char(' ');
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
    // Any change of the text (showText's own included: it sets the text it wrote afterwards) forgets it.
    connect(document(), &QTextDocument::contentsChange, this, [this] { m_text.reset(); });
}

QString MultiLineBox::text() const
{
    if (!m_text)
        m_text = boxText(document()->toRawText());
    return *m_text;
}

void MultiLineBox::setText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(t);
}

void MultiLineBox::showText(const QString& text, View view)
{
    const QString shown = this->text();
    const QLatin1String lineEnd("\r\n");
    // Where the two texts part: a CR LF cut in two there is not an end written alone.
    const qsizetype common = std::min(text.size(), shown.size());
    const auto cutsLineEnd = [&](const QString& longer) {
        return common > 0 && longer.at(common - 1) == QLatin1Char('\r') && longer.size() > common &&
               longer.at(common) == QLatin1Char('\n');
    };
    const bool adds = text.size() > shown.size() && text.startsWith(shown) && !cutsLineEnd(text);
    const bool takes = text.size() < shown.size() && shown.startsWith(text) && !cutsLineEnd(shown);
    if (!adds && !takes) {
        setText(text);
    } else {
        QTextDocument* doc = document();
        // setText clears the undo history and leaves the text unmodified: so does this.
        doc->setUndoRedoEnabled(false);
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        if (adds) {
            // The cursor takes CR LF and a lone CR as the end of a line, as setText does: what the text is
            // now is read back from what was written.
            const int from = end.position();
            end.insertText(text.sliced(shown.size()));
            end.setPosition(from, QTextCursor::KeepAnchor);
            m_text = shown + boxText(end.selectedText());
        } else {
            // In the document a CR LF is one character. Counted in characters, not moved over as the cursor
            // keys move (a sign that joins the one before it, a pair of surrogates).
            const QString gone = shown.sliced(text.size());
            const int last = end.position();
            end.setPosition(last - int(gone.size() - gone.count(lineEnd)));
            end.setPosition(last, QTextCursor::KeepAnchor);
            end.removeSelectedText();
            m_text = text;
        }
        doc->setUndoRedoEnabled(true);
        doc->setModified(false);
    }
    if (view == View::First) {
        // setText leaves the text cursor at the start and the view on the first line.
        moveCursor(QTextCursor::Start);
        verticalScrollBar()->setValue(0);
    } else {
        moveCursor(QTextCursor::End);
        ensureCursorVisible();
    }
}

// --- text access
// --------------------------------------------------------------------------------------------

QString text(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* box = qobject_cast<const MultiLineBox*>(control))
        return box->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    return {};
}

void setText(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* box = qobject_cast<MultiLineBox*>(control))
        box->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
}

} // namespace form
