#pragma once

// Forms: the windows of pipora, each built from one constant table of its controls, and laid out at a scale.
//
// A screen lists its controls as `form::Control` rows (role name, kind, caption, twips rectangle, font,
// colours, flags; the kinds and the widget each makes are in form_widgets.h) and `Form::build` turns the
// table into Qt widgets, one per row, with the row's name as objectName and the caption as accessible name.
// Each screen then keeps its controls in a typed struct, filled once from the built widgets by rows that
// `form::row` finds while compiling (a name that is not in the table does not compile), and drives them only
// through a few properties: captions and texts (form::text / form::setText), visibility, pictures and clicks.
//
// A form is laid out at a scale: 1 as designed; smaller, the same for every control, font, border and
// picture, where the design does not fit the screen's available area; larger when maximised or full screen
// (F11), filling the screen with the design's proportions. Every row of the table is laid out again from its
// twips at each scale, so text is set at its size, not stretched. The menu bar stays as it is.
//
// Where the window stands (its position and outer size in twips, centring on the screen) is the form's
// placement, in window_placement.h and .cpp.

#include "form_widgets.h"
#include "window_placement.h"

#include <QWidget>

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QMenuBar;
class QAction;
class QScreen;

namespace form {

// The row named `name` in `table`, found while compiling: a name that is not in the table does not compile.
template <std::size_t N> consteval std::size_t row(const Control (&table)[N], std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (std::string_view(table[i].name) == name)
            return i;
    throw "form::row: no control of that name in the table";
}

// The rows named `prefix`1 .. `prefix`M in `table` (a numbered role such as "slotButton"), in number order.
template <std::size_t M, std::size_t N>
consteval std::array<std::size_t, M> rows(const Control (&table)[N], std::string_view prefix)
{
    std::array<std::size_t, M> found{};
    for (std::size_t k = 1; k <= M; ++k) {
        const std::string_view number =
            k < 10 ? std::string_view("123456789").substr(k - 1, 1)
                   : std::string_view("10111213141516171819").substr(2 * (k - 10), 2);
        bool seen = false;
        for (std::size_t i = 0; i < N; ++i) {
            const std::string_view name(table[i].name);
            if (name.size() == prefix.size() + number.size() && name.starts_with(prefix) &&
                name.ends_with(number)) {
                found[k - 1] = i;
                seen = true;
            }
        }
        if (!seen)
            throw "form::rows: a numbered control is missing from the table";
    }
    return found;
}

// The widgets that Form::build made, one per row of its table, in the table's order.
class Widgets
{
public:
    explicit Widgets(std::vector<QWidget*> widgets) : m_widgets(std::move(widgets)) {}
    // The widget of row `row` as the class its kind makes (QLabel, QLineEdit, MultiLineBox, QPushButton,
    // PictureBox, ShapeBox).
    template <class T> T* at(std::size_t row) const
    {
        T* widget = qobject_cast<T*>(m_widgets.at(row));
        Q_ASSERT(widget);
        return widget;
    }
    template <class T, std::size_t M> std::array<T*, M> at(const std::array<std::size_t, M>& rows) const
    {
        std::array<T*, M> widgets{};
        for (std::size_t i = 0; i < M; ++i)
            widgets[i] = at<T>(rows[i]);
        return widgets;
    }

private:
    std::vector<QWidget*> m_widgets;
};

class Form : public QWidget
{
    Q_OBJECT

public:
    enum class Frame
    {
        Fixed,      // fixed size, title with no buttons at all
        FixedClose, // fixed size, title without minimise or maximise; close asks closeRequested
        Sizable,    // resizable border, title without buttons; nothing inside moves or grows
        None, // no title bar (but under a compositor, where it cannot place itself), not in the task bar
    };

    // A form whose client area is `clientWidth` x `clientHeight` twips, below its menu bar if it has one.
    Form(const QString& name, const QString& title, int clientWidth, int clientHeight, Frame frame,
         QWidget* parent = nullptr);

    // Builds every control of `table` on the client area and returns them in the table's order.
    Widgets build(std::span<const Control> table);
    // The controls reached by Tab, in order, the first having the focus when the form opens.
    void setFocusOrder(std::initializer_list<QWidget*> focusOrder);
    // A command standing directly on the menu bar ("設定(&S)"); the bar is made at the first command.
    QAction* addMenuCommand(const char* name, const QString& caption);

    QWidget* client() const { return m_client; }

    // Moves a control `build` made to another twips rectangle, with its font at `points` at scale 1 (0 keeps
    // the row's), laid out there at this scale and every later one: a screen that shows one of two
    // arrangements of the same controls.
    void place(QWidget* control, int left, int top, int width, int height, qreal points = 0);

    // The scale the form is laid out at now (see the top of this file).
    double scale() const { return m_scale; }
    // Lays every control out again at `scale` (clamped to a sane range). 1 gives exactly the design.
    void setScale(double scale);
    // The largest scale this form takes on any of the screens there are: full screen on the largest.
    double largestScale() const;
    // Takes scale 1 where the design fits the available area of the screen the form stands on (panels left
    // out), and the largest smaller scale that fits where it does not.
    void fitToScreen();
    // Full screen and back (F11; Escape leaves it too).
    void toggleFullScreen();
    // Shows the form modeless and active, also when it is already visible.
    void showActive();

    // Placement, in window_placement.cpp. Window position and outer size in twips, as the screens compute
    // with them.
    int leftTwips() const;
    int topTwips() const;
    int widthTwips() const;
    int heightTwips() const;
    void moveTwips(double left, double top);
    // The screen pixel `rightTwips` right of and `downTwips` below the window's outer top-left corner, where
    // the screens' designs anchor what stands beside them (the speaking character).
    QPoint besideTwips(int rightTwips, int downTwips) const;
    // Sets the outer height in twips; the client area takes what the frame leaves.
    void setHeightTwips(int height);

    // Gives a form not shown yet the size its controls and menu bar ask for, so it can be placed.
    void settle();
    // CentreOnScreen: fits the form to its screen, then puts the window's outer frame at the centre of the
    // display it stands on, moved only as far as it takes to stay inside the available area. Where the frame
    // cannot be known before the first show, the window is centred again once it is.
    void centreOnScreen();

Q_SIGNALS:
    // The window manager asked to close the window; the form stays open unless a handler acts.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A row of the table with the widget built from it, laid out again at each scale.
    struct Built
    {
        Control row;
        QWidget* widget;
        qreal points; // the control's font size at scale 1
    };
    void layOut(const Built& built);
    // Maximised or full screen: the scale that fills the window; otherwise the scale that fits the screen.
    void followWindowState();
    // What does not scale around the client area: the window frame and the menu bar, in pixels.
    QSize fixedAround() const;

    // Placement, in window_placement.cpp.
    // The frame around the window: as the window manager drew it, or before the first show as it will draw
    // it (asked once; none when it cannot tell).
    QMargins frameMargins() const;
    // The display the form is placed on and fitted to: its own, or, before it shows, its owner's.
    QScreen* display() const;
    QRect outerGeometry() const;
    // Creates the native window with its window-manager hints, so its frame can be known before it shows.
    void prepareNativeWindow();
    // After the first show of a window centred before its frame was known: centres it again once it is
    // framed.
    void recentreOnceFramed();
    // A window shown standing partly outside the available area of its display (fitted before its frame
    // was known) is fitted and centred again.
    void refitIfOutside();

    QWidget* m_client = nullptr;
    QMenuBar* m_menuBar = nullptr;
    Frame m_frame;
    QSizeF m_designClient; // twips
    std::vector<Built> m_built;
    double m_scale = 1;
    double m_fitScale = 1;
    QAction* m_leaveFullScreen = nullptr;
    QWidget* m_firstFocus = nullptr;
    bool m_shownOnce = false;
    bool m_nativePrepared = false;
    bool m_recentreWhenFramed = false;
    mutable std::optional<QMargins> m_expectedFrame;
};

// The scale of the form `widget` stands on (1 for a widget on no form): what a window placed against a form
// (the speaking character) multiplies its own sizes and offsets by.
double scaleOf(const QWidget* widget);

// The largest scale, at most `most`, at which `client` (pixels at scale 1) and `around` (pixels that do not
// scale: frame, menu bar) fit inside `room`. Never below the smallest scale a form is laid out at.
double scaleToFit(QSize client, QSize around, QSize room, double most);

inline constexpr double SmallestScale = 0.25;
inline constexpr double LargestScale = 8;

} // namespace form
