#include "form.h"

#include "light_palette.h"
#include "text_fit.h"
#include "twips.h"
#include "window_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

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

QString cssColour(int rgb)
{
    return colour(rgb).name();
}

Qt::Alignment alignment(unsigned flags)
{
    if (flags & AlignCentre)
        return Qt::AlignHCenter;
    if (flags & AlignRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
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

// A line `width` pixels wide at scale 1, at `scale`: never thinner than a pixel.
int lineAt(int width, double scale)
{
    return std::max(1, static_cast<int>(std::lround(width * scale)));
}

// The face of a button, with borders drawn at the form's scale. Every button is drawn so, not by the
// desktop's style: a dark style paints its faces dark whatever the palette says, under black captions.
QString buttonStyle(QColor face, double scale)
{
    return QStringLiteral("QPushButton { background-color: %1; color: black;"
                          " border: %4px solid %2; border-radius: %5px; }"
                          "QPushButton:pressed { background-color: %3; }"
                          "QPushButton:focus { border: %6px solid #1a5fd0; }")
        .arg(face.name(), face.darker(150).name(), face.darker(115).name())
        .arg(lineAt(2, scale))
        .arg(lineAt(6, scale))
        .arg(lineAt(3, scale));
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

} // namespace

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

MultiLineBox::MultiLineBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
}

QString MultiLineBox::text() const
{
    QString t = toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void MultiLineBox::setText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(t);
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

// --- Form
// ---------------------------------------------------------------------------------------------------

Form::Form(const QString& name, const QString& title, int clientWidth, int clientHeight, Frame frame,
           QWidget* parent)
    : QWidget(parent), m_frame(frame), m_designClient(clientWidth, clientHeight)
{
    setObjectName(name);
    setWindowTitle(title);
    // Drawn in the design's colours and a light palette whatever the desktop's theme.
    useLightPalette(*this);
    Qt::WindowFlags flags;
    switch (frame) {
    case Frame::Fixed:
    case Frame::Sizable:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    case Frame::FixedClose:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case Frame::None:
        flags = Qt::Tool | Qt::FramelessWindowHint;
        break;
    }
    setWindowFlags(flags);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_client = new QWidget(this);
    m_client->setObjectName(name + QStringLiteral("_client"));
    m_client->setFixedSize(twips::toPixels(clientWidth), twips::toPixels(clientHeight));
    layout->addWidget(m_client, 0, Qt::AlignLeft | Qt::AlignTop);
    if (frame != Frame::Sizable)
        layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* fullScreen = new QAction(this);
    fullScreen->setObjectName(QStringLiteral("fullScreen"));
    fullScreen->setShortcut(Qt::Key_F11);
    m_leaveFullScreen = new QAction(this);
    m_leaveFullScreen->setObjectName(QStringLiteral("leaveFullScreen"));
    m_leaveFullScreen->setShortcut(Qt::Key_Escape);
    m_leaveFullScreen->setEnabled(false); // Escape is the boxes' own key everywhere else
    for (QAction* action : {fullScreen, m_leaveFullScreen}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, &Form::toggleFullScreen);
    }
}

Widgets Form::build(std::span<const Control> table)
{
    std::vector<QWidget*> built;
    built.reserve(table.size());
    for (const Control& c : table) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Label:
            w = makeLabel(c, m_client);
            break;
        case Kind::TextBox:
            w = makeTextBox(c, m_client);
            break;
        case Kind::Button:
            w = makeButton(c, m_client);
            break;
        case Kind::Image:
            w = makeImage(c, m_client);
            break;
        case Kind::Shape:
            w = makeShape(c, m_client);
            break;
        }
        w->setObjectName(QString::fromUtf8(c.name));
        applyFont(w, c.font);
        if (auto* picture = qobject_cast<PictureBox*>(w))
            picture->setDesignSize(twips::toPixels(c.left, c.top, c.width, c.height).size());
        m_built.push_back({c, w, w->font().pointSizeF()});
        layOut(m_built.back());
        if (c.tooltip)
            w->setToolTip(QString::fromUtf8(c.tooltip));
        const QString caption = QString::fromUtf8(c.caption).trimmed();
        if (!caption.isEmpty())
            w->setAccessibleName(caption);
        w->setVisible(!(c.flags & Hidden));
        if (c.kind != Kind::TextBox && c.kind != Kind::Button)
            w->setFocusPolicy(Qt::NoFocus);
        built.push_back(w);
    }
    // Shapes are drawn beneath every other control, as on a painted form.
    for (QWidget* w : m_client->findChildren<ShapeBox*>(Qt::FindDirectChildrenOnly))
        w->lower();
    return Widgets(std::move(built));
}

void Form::layOut(const Built& built)
{
    const Control& c = built.row;
    QWidget* w = built.widget;
    const double s = m_scale;
    if (auto* shape = qobject_cast<ShapeBox*>(w))
        shape->setScale(s);
    QRect geometry = twips::toPixels(c.left, c.top, c.width, c.height, s);
    if (auto* shape = qobject_cast<ShapeBox*>(w))
        geometry = geometry.marginsAdded(shape->outset());
    w->setGeometry(geometry);
    // Text is set at the scaled size, so it stays as sharp as at the designed one.
    const qreal points = built.points * s;
    if (points > 0 && w->font().pointSizeF() != points) {
        QFont f = w->font();
        f.setPointSizeF(points);
        w->setFont(f);
    }
    if (auto* label = qobject_cast<QLabel*>(w); label && (c.flags & SingleBorder))
        label->setLineWidth(lineAt(1, s));
    if (c.kind == Kind::Button)
        w->setStyleSheet(buttonStyle(buttonFace(c), s));
}

void Form::setScale(double scale)
{
    scale = std::clamp(scale, SmallestScale, LargestScale);
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_client->setFixedSize(twips::toPixels(m_designClient.width() * scale),
                           twips::toPixels(m_designClient.height() * scale));
    for (const Built& built : m_built)
        layOut(built);
    // Amounts are fitted to their boxes once every box has its new size and font.
    for (const Built& built : m_built)
        TextFit::refit(built.widget);
    if (layout())
        layout()->activate();
}

double Form::largestScale() const
{
    const QSize client(twips::toPixels(m_designClient.width()), twips::toPixels(m_designClient.height()));
    const QSize around(0, m_menuBar ? m_menuBar->sizeHint().height() : 0);
    double largest = 1;
    for (const QScreen* s : QGuiApplication::screens())
        largest = std::max(largest, scaleToFit(client, around, s->geometry().size(), LargestScale));
    return largest;
}

QSize Form::fixedAround() const
{
    const QMargins frame = frameMargins();
    const int menu = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom() + menu);
}

void Form::fitToScreen()
{
    const QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize client(twips::toPixels(m_designClient.width()), twips::toPixels(m_designClient.height()));
    m_fitScale = scaleToFit(client, fixedAround(), on->availableGeometry().size(), 1);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    setScale(m_fitScale);
    // A window that can be resized keeps its size by itself: it takes the size its scaled design asks for.
    if (m_frame == Frame::Sizable)
        adjustSize();
}

void Form::toggleFullScreen()
{
    const bool entering = !(windowState() & Qt::WindowFullScreen);
    if (entering && m_frame != Frame::Sizable) {
        // A window of fixed size is one a window manager will not make full screen.
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    setWindowState(windowState() ^ Qt::WindowFullScreen);
    if (isVisible())
        activateWindow();
}

void Form::followWindowState()
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    const bool filling = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    m_leaveFullScreen->setEnabled(windowState() & Qt::WindowFullScreen);
    if (filling) {
        if (m_frame != Frame::Sizable && box->sizeConstraint() == QLayout::SetFixedSize) {
            box->setSizeConstraint(QLayout::SetDefaultConstraint);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        const QSize client(twips::toPixels(m_designClient.width()), twips::toPixels(m_designClient.height()));
        const QSize around(0, m_menuBar ? m_menuBar->sizeHint().height() : 0);
        // Never below the scale that fits: a window manager may report the filled size a moment late.
        setScale(std::max(m_fitScale, scaleToFit(client, around, size(), LargestScale)));
        box->setAlignment(m_client, Qt::AlignCenter);
    } else {
        setScale(m_fitScale);
        box->setAlignment(m_client, Qt::AlignLeft | Qt::AlignTop);
        if (m_frame != Frame::Sizable)
            box->setSizeConstraint(QLayout::SetFixedSize);
    }
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        followWindowState();
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        followWindowState();
}

void Form::setFocusOrder(std::initializer_list<QWidget*> focusOrder)
{
    QWidget* previous = nullptr;
    for (QWidget* w : focusOrder) {
        Q_ASSERT(w);
        if (w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            setTabOrder(previous, w);
        else
            m_firstFocus = w;
        previous = w;
    }
}

QAction* Form::addMenuCommand(const char* name, const QString& caption)
{
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setObjectName(objectName() + QStringLiteral("_menu"));
        static_cast<QVBoxLayout*>(layout())->setMenuBar(m_menuBar);
    }
    QAction* action = m_menuBar->addAction(caption);
    action->setObjectName(QString::fromUtf8(name));
    return action;
}

int Form::leftTwips() const
{
    return twips::fromPixels(outerGeometry().x());
}

int Form::topTwips() const
{
    return twips::fromPixels(outerGeometry().y());
}

QPoint Form::besideTwips(int rightTwips, int downTwips) const
{
    // The design measures from the window's outer corner, over a frame and menu bar that never scale. So the
    // part below and right of them is measured from the client area, at the form's scale: the anchor stays
    // on the same spot of the drawing however large it is and wherever full screen centres it.
    const QMargins frame = frameMargins();
    const QPoint aboveClient(frame.left(), frame.top() + (m_menuBar ? m_menuBar->height() : 0));
    const QPoint clientAt = outerGeometry().topLeft() + QPoint(frame.left(), frame.top()) + m_client->pos();
    const QPointF designed = QPointF(rightTwips, downTwips) / double(twips::PerPixel) - aboveClient;
    return clientAt + QPoint(qRound(designed.x() * m_scale), qRound(designed.y() * m_scale));
}

int Form::widthTwips() const
{
    return twips::fromPixels(outerGeometry().width());
}

int Form::heightTwips() const
{
    return twips::fromPixels(outerGeometry().height());
}

void Form::moveTwips(double left, double top)
{
    const QPoint outer(twips::toPixels(left), twips::toPixels(top));
    if (!testAttribute(Qt::WA_WState_Created)) {
        move(outer); // placed by its frame's corner when it is created
        return;
    }
    // The window's own area, inside the frame: placed there, it does not depend on when the window
    // manager's frame becomes known to Qt.
    const QMargins frame = frameMargins();
    setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), size()));
}

void Form::setHeightTwips(int height)
{
    // Before a titled window is first shown its frame is not known yet; count the usual title bar and border
    // (510 twips), so the client area comes out as the outer height means it to.
    constexpr int UsualFrameHeight = 510 / twips::PerPixel;
    const QMargins frame = frameMargins();
    int frameHeight = frame.top() + frame.bottom();
    if (frameHeight == 0 && !m_shownOnce && !(windowFlags() & Qt::FramelessWindowHint))
        frameHeight = UsualFrameHeight;
    const int menu = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    const int clientHeight = std::max(twips::toPixels(height) - frameHeight - menu, 0);
    m_designClient.setHeight(twips::fromPixels(clientHeight));
    m_client->setFixedHeight(twips::toPixels(m_designClient.height() * m_scale));
    adjustSize();
}

QMargins Form::frameMargins() const
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins drawn(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (!drawn.isNull() || (windowFlags() & Qt::FramelessWindowHint))
        return drawn;
    // Qt learns of the frame a moment after the window manager has drawn it.
    if (const std::optional<QMargins> known = window_frame::known(*this))
        return *known;
    if (m_shownOnce)
        return drawn;
    if (!m_expectedFrame) {
        auto& self = const_cast<Form&>(*this);
        // The window manager decides the frame from the window's hints, its fixed size among them.
        if (self.layout())
            self.layout()->activate();
        self.prepareNativeWindow();
        m_expectedFrame = window_frame::expected(self).value_or(QMargins());
    }
    return *m_expectedFrame;
}

QRect Form::outerGeometry() const
{
    return geometry().marginsAdded(frameMargins());
}

void Form::prepareNativeWindow()
{
    if (m_nativePrepared)
        return;
    m_nativePrepared = true;
    winId();
    // A title bar without buttons: the window flags say so through the Motif hints, which some window
    // managers (openbox among them) read for the title bar only; the toolbar window type takes away their
    // minimise and maximise buttons too. Taskbars leave toolbar windows out, so only a window that belongs
    // to another (and is left out of taskbars anyway) takes that type: the main window stays findable. The
    // type takes effect on a native window only.
    if (parentWidget() && !(windowFlags() & Qt::FramelessWindowHint) &&
        !(windowFlags() & Qt::WindowMinMaxButtonsHint))
        setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
}

void Form::settle()
{
    if (layout())
        layout()->activate();
    if (!isVisible())
        adjustSize();
}

void Form::showActive()
{
    show();
    raise();
    activateWindow();
}

void Form::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Q_EMIT closeRequested();
}

void Form::showEvent(QShowEvent* event)
{
    prepareNativeWindow();
    QWidget::showEvent(event);
    if (!m_shownOnce && m_firstFocus)
        m_firstFocus->setFocus(Qt::OtherFocusReason);
    m_shownOnce = true;
    if (std::exchange(m_recentreWhenFramed, false)) {
        // Centred without knowing its frame: once the window manager has framed it (a moment after it
        // shows), it is centred again on its outer size. Never when no frame comes (no window manager).
        auto* poll = new QTimer(this);
        auto tries = std::make_shared<int>(0);
        connect(poll, &QTimer::timeout, this, [this, poll, tries] {
            if (!frameMargins().isNull())
                centreOnScreen();
            else if (++*tries < 50)
                return;
            poll->deleteLater();
            poll->stop();
        });
        poll->start(20);
    }
}

void Form::centreOnScreen()
{
    fitToScreen();
    settle();
    // The outer size counts the frame the window manager will draw, known before the first show where the
    // window manager can tell it: the window then appears centred at once, with no jump.
    const QMargins frame = frameMargins();
    m_recentreWhenFramed = !m_shownOnce && frame.isNull() && !(windowFlags() & Qt::FramelessWindowHint);
    QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect display = shownOn->geometry();
    // Halved in single precision, handed on as it comes; the pixel conversion does the rounding.
    const float left = (float(twips::fromPixels(display.width())) - float(widthTwips())) / 2.0f;
    const float top = (float(twips::fromPixels(display.height())) - float(heightTwips())) / 2.0f;
    // Panels take part of the display: the window goes no further than it must to stay clear of them.
    const QRect room = shownOn->availableGeometry();
    const auto inside = [](double at, int from, int length, int outer) {
        const double first = twips::fromPixels(from);
        return std::clamp(at, first, std::max(first, double(twips::fromPixels(from + length)) - outer));
    };
    moveTwips(inside(twips::fromPixels(display.x()) + left, room.x(), room.width(), widthTwips()),
              inside(twips::fromPixels(display.y()) + top, room.y(), room.height(), heightTwips()));
}

void CentreOnScreen(Form& form)
{
    form.centreOnScreen();
}

double scaleOf(const QWidget* widget)
{
    const auto* form = widget ? qobject_cast<const Form*>(widget->window()) : nullptr;
    return form ? form->scale() : 1.0;
}

double scaleToFit(QSize client, QSize around, QSize room, double most)
{
    if (client.isEmpty())
        return std::clamp(most, SmallestScale, LargestScale);
    const double across = double(room.width() - around.width()) / client.width();
    const double down = double(room.height() - around.height()) / client.height();
    // Steps of a thousandth, rounded down, so the laid-out area never comes out a pixel too large.
    const double fit = std::floor(std::min(across, down) * 1000) / 1000;
    return std::clamp(std::min(fit, most), SmallestScale, LargestScale);
}

} // namespace form
