#pragma once

// The kinds of control a form's table can hold, and the widget each kind is made as.
//
// A row of a screen's table (`form::Control`) names its kind (label, text box, button, image, shape) and the
// flags, font and colours that kind takes; makeControl turns one row into its widget. The widgets are
// standard Qt ones where Qt has the kind (QLabel, QLineEdit, a QPushButton that Enter presses as Space does)
// and the classes below where it has not: a picture box, a drawn rectangle and a multi-line box that keeps
// the sale lists' CR LF line ends. Kept apart from the Form that builds and scales them, so what a row
// becomes can be read in one place, and a kind added without touching the building or the window's place.
//
// Multi-line text boxes hold their lines with CR LF endings, as the sale lists are kept; a line typed with
// Enter reads back with CR LF too.

#include "picture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include <optional>

namespace form {

inline constexpr const char* Gothic = "ＭＳ ゴシック";    // fixed-pitch gothic, mapped to IPAGothic
inline constexpr const char* PGothic = "ＭＳ Ｐゴシック"; // proportional gothic, mapped to IPAPGothic

// Registers the design's font names with the installed metric-compatible faces. Called once at start.
void installFontSubstitutions();

enum class Kind
{
    Label,
    TextBox,
    Button,
    Image,
    Shape,
};

enum Style : unsigned
{
    Plain = 0,
    Bold = 1u << 0,
    Italic = 1u << 1,
};

struct Font
{
    const char* family = nullptr; // nullptr: the form's own font
    double points = 0;            // 0: the form's size
    unsigned style = Plain;
};

enum Flag : unsigned
{
    NoFlags = 0,
    AlignCentre = 1u << 0,
    AlignRight = 1u << 1,
    SingleBorder = 1u << 2, // a label framed by a single line
    NoBorder = 1u << 3,     // a text box without its frame
    ReadOnly = 1u << 4,
    MultiLine = 1u << 5,
    Hidden = 1u << 6,
    Graphical = 1u << 7,    // a button whose face shows its back colour
    Filled = 1u << 8,       // a shape filled with its back colour
    InsideBorder = 1u << 9, // a shape whose border lies inside its rectangle
    Clickable = 1u << 10,   // an image that reacts to clicks (others let clicks through)
    NoFocus = 1u << 11,     // a text box the Tab key skips (the order below still lists the others)
    // An amount the child reads (a total, the money handed over, the change, a count of coins) or its
    // heading: what stands beside the screen (the speaking character) never covers it, whatever else it
    // must cover for want of room.
    NeverCovered = 1u << 12,
};

inline constexpr int DefaultColour = -1;

struct Control
{
    const char* name;
    Kind kind;
    const char* caption = "";
    int left = 0, top = 0, width = 0, height = 0; // twips
    Font font = {};
    int fore = DefaultColour; // #RRGGBB as 0xRRGGBB; a shape's border colour
    int back = DefaultColour; // a button's face, a label's or box's background, a shape's fill
    unsigned flags = NoFlags;
    int borderWidth = 1; // shapes, in pixels
    const char* tooltip = nullptr;
};

// Whether `widget` was built from a row marked NeverCovered.
bool neverCovered(const QWidget* widget);

// The widget of `row`'s kind on `parent`, with the row's caption, flags and colours (not yet its font,
// place or size: the form gives those at its scale).
QWidget* makeControl(const Control& row, QWidget* parent);
// Gives `widget` the row's font, where the row names one (a face of the design, a size or a style).
void applyFont(QWidget* widget, const Font& font);
// The lines of `row`'s widget drawn at `scale`: a framed label's frame, a button's border. Never thinner than
// a pixel.
void styleAtScale(const Control& row, QWidget* widget, double scale);
// The style sheet that draws the buttons of a message box or dialog of ours as the forms' buttons are drawn:
// in the light palette's face with black captions and a border, whatever faces the desktop's style paints.
QString messageButtonStyle();

// An image control: paints its picture at its current size and reports clicks.
class PictureBox : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);
    // Shows `picture` scaled down to fitSize() when it is larger.
    void setPicture(const Picture& picture);
    // The size in device pixels a picture is kept at: the largest this box takes on any screen (full screen
    // on the largest one), so the picture is drawn from enough pixels at every scale.
    QSize fitSize() const;
    // The box's size in pixels at scale 1, as its form's table gives it.
    void setDesignSize(QSize size) { m_designSize = size; }
    const Picture& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }
    void setClickable(bool on);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Picture m_picture;
    QSize m_designSize;
};

// A rectangle drawn on the form; never takes clicks. Its border shows its whole width: drawn inside the
// rectangle, or centred on its edge, half of it outside (the widget then stands out by that half).
class ShapeBox : public QWidget
{
    Q_OBJECT

public:
    ShapeBox(QColor border, int borderWidth, std::optional<QColor> fill, bool inside, QWidget* parent);
    // How far the widget reaches beyond the shape's designed rectangle on each side.
    QMargins outset() const;
    // The border's width at the form's scale: its designed width scaled, never thinner than one pixel.
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_border;
    int m_designWidth;
    int m_borderWidth;
    std::optional<QColor> m_fill;
    bool m_inside;
};

// A multi-line text box without scroll bars whose text uses CR LF line ends.
class MultiLineBox : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit MultiLineBox(QWidget* parent = nullptr);
    // The text as toPlainText reads it, with CR LF line ends. Kept from the last time it was read or shown
    // until the text changes otherwise (a key, an undo), so reading it costs nothing however long it is.
    QString text() const;
    void setText(const QString& text);
    // Where showText leaves the text cursor and the view.
    enum class View
    {
        First,  // at the start and on the first line, as setText leaves them
        Newest, // at the end with its line in view, as moveCursor(End) and ensureCursorVisible leave them
    };
    // Shows `text` as setText does, writing only the end where `text` is the text shown with more added at
    // its end (a line added to a list) or with its end taken away (the last line taken back): the lines
    // already there are not laid out again, so a long list costs no more than a short one. The text, the
    // undo history, the text cursor and the view come out as setText and then `view` leave them; with
    // View::Newest the view goes to the newest line from where it stands (the line before, after a press)
    // without passing by the first.
    void showText(const QString& text, View view = View::First);

private:
    mutable std::optional<QString> m_text; // text(), while known
};

// Caption or text of a label, button or text box, as the screens read and write it.
QString text(const QWidget* control);
void setText(QWidget* control, const QString& text);

} // namespace form
