#include "balloon_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

using placement::Side;

namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 10;
constexpr int kTail = 16;   // how far the tail sticks out of the bubble
constexpr int kRadius = 16; // corner radius of the bubble
constexpr int kBorder = 3;

const QColor kFill(0xff, 0xfd, 0xf4);
const QColor kInk(0x7a, 0x4a, 0x24);
const QColor kTextColour(0x3b, 0x2a, 0x1c);

constexpr int kTextPixels = 24;

QFont balloonFont(double textScale = 1.0)
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Yu Gothic UI"),
                      QStringLiteral("Meiryo UI")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, int(std::lround(kTextPixels * textScale))));
    font.setBold(true);
    return font;
}

bool sideways(Side side)
{
    return side == Side::Right || side == Side::Left;
}

} // namespace

QString BalloonWindow::keepPhrasesWhole(const QString& text, const QFontMetrics& metrics, int width)
{
    // The till's texts put a blank between their phrases (「あと 100円 たりないよ」). Qt breaks Japanese
    // between any two kana; a word joiner between the characters of a phrase leaves only the blanks, and the
    // points after a Japanese comma or full stop, to break at. A phrase wider than the balloon may still
    // break.
    static const QString breakAfter = QStringLiteral("、。！？!?");
    QString kept;
    kept.reserve(text.size() * 2);
    const auto keep = [&](const QString& phrase) {
        if (metrics.horizontalAdvance(phrase) > width) {
            kept += phrase;
            return;
        }
        for (qsizetype j = 0; j < phrase.size(); ++j) {
            kept += phrase.at(j);
            if (j + 1 < phrase.size() && !phrase.at(j).isHighSurrogate())
                kept += QChar(0x2060); // WORD JOINER
        }
    };
    QString phrase;
    for (const QChar c : text) {
        if (c == u' ') {
            keep(phrase);
            phrase.clear();
            kept += c;
            continue;
        }
        phrase += c;
        if (breakAfter.contains(c)) {
            keep(phrase);
            phrase.clear();
        }
    }
    keep(phrase);
    return kept;
}

BalloonWindow::BalloonWindow(QWidget* parent) : OverlayWindow(parent)
{
    setFont(balloonFont());
    // Measured at the first text: the bubble stays hidden until it has one.
}

void BalloonWindow::warmUp()
{
    QFontMetrics(balloonFont()).height();
}

QSize BalloonWindow::sizeFor(const QString& text, int textWidth, Side side, double textScale) const
{
    const QFontMetrics metrics(textScale == m_textScale ? font() : balloonFont(textScale));
    const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::AlignLeft | Qt::TextWordWrap,
                                              keepPhrasesWhole(text, metrics, textWidth));
    // A pixel to spare each way, so that the text laid out again in the bubble wraps exactly as measured.
    const QSize textSize(std::max(bounds.width(), metrics.height()) + 2,
                         std::max(bounds.height(), metrics.height()) + 2);
    const QSize bubble(textSize.width() + 2 * kPadX + 2 * kBorder,
                       textSize.height() + 2 * kPadY + 2 * kBorder);
    return sideways(side) ? bubble + QSize(kTail, 0) : bubble + QSize(0, kTail);
}

void BalloonWindow::setText(const QString& text, int textWidth, double textScale)
{
    m_text = text;
    m_textWidth = textWidth;
    if (textScale != m_textScale) {
        m_textScale = textScale;
        setFont(balloonFont(textScale));
    }
    setAccessibleName(text);
    setFixedSize(sizeFor(text, textWidth, m_side, textScale));
    redraw();
}

void BalloonWindow::placeBeside(const QRect& figure)
{
    const QScreen* screen = QGuiApplication::screenAt(figure.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    placement::Request request;
    request.anchor = figure.topLeft();
    request.desktop = screen ? screen->availableGeometry() : QRect();
    request.balloonSize = [this](int, Side side, double) {
        return sizeFor(m_text, m_textWidth, side, m_textScale);
    };
    const placement::Choice choice = placement::choose(request);
    placeAt(choice.balloon, choice.side, figure);
}

void BalloonWindow::placeAt(const QRect& balloon, Side side, const QRect& figure)
{
    m_side = side;
    setFixedSize(balloon.size());
    const QPoint beak = figure.topLeft() + placement::beakIn(figure.width());
    // Along the bubble's side, level with the beak as far as the rounded corners allow.
    const int along = sideways(side) ? beak.y() - balloon.top() : beak.x() - balloon.left();
    const int length = sideways(side) ? balloon.height() : balloon.width();
    m_tailAt = std::clamp(along, kRadius + 10, std::max(kRadius + 10, length - kRadius - 10));
    placeWindow(balloon.topLeft());
    redraw();
}

QRect BalloonWindow::bubbleRect() const
{
    QRect bubble = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
    switch (m_side) {
    case Side::Right:
        bubble.setLeft(bubble.left() + kTail);
        break;
    case Side::Left:
        bubble.setRight(bubble.right() - kTail);
        break;
    case Side::Below:
        bubble.setTop(bubble.top() + kTail);
        break;
    case Side::Above:
        bubble.setBottom(bubble.bottom() - kTail);
        break;
    }
    return bubble;
}

void BalloonWindow::paintImage(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());

    const QRectF bubble = bubbleRect();
    QPainterPath shape;
    shape.addRoundedRect(bubble, kRadius, kRadius);
    // The tail: a short wedge from the bubble's side towards the beak, drawn for a bubble on the figure's
    // right (the tail on its left edge) and turned for the other sides.
    const qreal edge = 2;
    const qreal tip = -kTail + 1;
    QPainterPath tail;
    tail.moveTo(edge, -9);
    tail.quadTo((edge + tip) / 2, 0, tip, 8);
    tail.quadTo((edge + tip) / 2 + 3, 6, edge, 7);
    tail.closeSubpath();
    QTransform turn;
    switch (m_side) {
    case Side::Right:
        turn = QTransform(1, 0, 0, 1, bubble.left(), m_tailAt);
        break;
    case Side::Left:
        turn = QTransform(-1, 0, 0, 1, bubble.right(), m_tailAt);
        break;
    case Side::Below: // x along the top edge, the tip upwards
        turn = QTransform(0, 1, 1, 0, m_tailAt, bubble.top());
        break;
    case Side::Above:
        turn = QTransform(0, -1, 1, 0, m_tailAt, bubble.bottom());
        break;
    }
    shape = shape.united(turn.map(tail));

    painter.setPen(QPen(kInk, kBorder, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(kFill);
    painter.drawPath(shape);

    painter.setPen(kTextColour);
    const QRect textRect = bubble.toRect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap,
                     keepPhrasesWhole(m_text, QFontMetrics(font()), m_textWidth));
}
