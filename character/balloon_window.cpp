#include "balloon_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

constexpr int kMaxTextWidth = 300;
constexpr int kPadX = 16;
constexpr int kPadY = 10;
constexpr int kTail = 16;   // how far the tail sticks out of the bubble
constexpr int kRadius = 16; // corner radius of the bubble
constexpr int kBorder = 3;
// Where the figure's beak is, in the figure window; the tail points there.
constexpr QPoint kBeak(64, 76);
// How far the balloon reaches into the figure window's empty margin.
constexpr int kOverlap = 18;

const QColor kFill(0xff, 0xfd, 0xf4);
const QColor kInk(0x7a, 0x4a, 0x24);
const QColor kTextColour(0x3b, 0x2a, 0x1c);

QFont balloonFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Yu Gothic UI"),
                      QStringLiteral("Meiryo UI")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(24);
    font.setBold(true);
    return font;
}

} // namespace

BalloonWindow::BalloonWindow(QWidget* parent) : OverlayWindow(parent)
{
    setFont(balloonFont());
    // Measured at the first text: the bubble stays hidden until it has one.
}

void BalloonWindow::warmUp()
{
    QFontMetrics(balloonFont()).height();
}

void BalloonWindow::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    const QFontMetrics metrics(font());
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::AlignLeft | Qt::TextWordWrap, text);
    // A pixel to spare each way, so that the text laid out again in the bubble wraps exactly as measured.
    m_textSize = QSize(std::max(bounds.width(), metrics.height()) + 2,
                       std::max(bounds.height(), metrics.height()) + 2);
    setFixedSize(m_textSize.width() + 2 * kPadX + kTail + 2 * kBorder,
                 m_textSize.height() + 2 * kPadY + 2 * kBorder);
    redraw();
}

void BalloonWindow::placeBeside(const QRect& figure)
{
    const QScreen* screen = QGuiApplication::screenAt(figure.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(figure.topLeft(), QSize(4000, 4000));

    const QPoint beak = figure.topLeft() + kBeak;
    const int rightX = figure.right() + 1 - kOverlap;
    const int leftX = figure.left() + kOverlap - width();
    m_tailOnLeft = rightX + width() <= area.right() + 1 || leftX < area.left();
    const int x = m_tailOnLeft ? rightX : leftX;

    // The bubble's middle level with the beak, slightly above it, kept on the screen.
    int y = beak.y() - height() / 2 - 10;
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - height()));
    m_tailY = std::clamp(beak.y() - y, kRadius + 10, std::max(kRadius + 10, height() - kRadius - 10));
    move(x, y);
    redraw();
}

QRect BalloonWindow::bubbleRect() const
{
    QRect bubble = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    if (m_tailOnLeft)
        bubble.setLeft(bubble.left() + kTail);
    else
        bubble.setRight(bubble.right() - kTail);
    return bubble;
}

void BalloonWindow::paintImage(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());

    const QRectF bubble = bubbleRect();
    QPainterPath shape;
    shape.addRoundedRect(bubble, kRadius, kRadius);
    // The tail: a short wedge from the bubble's side, its tip a little lower, towards the beak.
    QPainterPath tail;
    const qreal edge = m_tailOnLeft ? bubble.left() + 2 : bubble.right() - 2;
    const qreal tip = m_tailOnLeft ? bubble.left() - kTail + 1 : bubble.right() + kTail - 1;
    tail.moveTo(edge, m_tailY - 9);
    tail.quadTo((edge + tip) / 2, m_tailY, tip, m_tailY + 8);
    tail.quadTo((edge + tip) / 2 + (m_tailOnLeft ? 3 : -3), m_tailY + 6, edge, m_tailY + 7);
    tail.closeSubpath();
    shape = shape.united(tail);

    painter.setPen(QPen(kInk, kBorder, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kFill);
    painter.drawPath(shape);

    painter.setPen(kTextColour);
    const QRect textRect = bubble.toRect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, m_text);
}
