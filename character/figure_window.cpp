#include "figure_window.h"

#include "character_log.h"

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const char* frameFile(int frame)
{
    static const char* files[] = {":/character/idle.svg", ":/character/mouth_closed.svg",
                                  ":/character/mouth_half.svg", ":/character/mouth_open.svg",
                                  ":/character/blink.svg"};
    return files[frame];
}

// The point the figure grows from and shrinks to: between its feet.
constexpr QPointF kAnchor(64, 120);

constexpr size_t kFrameCount = 5;

// The frames, read once for every figure of the process (the change screen makes a new one at each
// checkout) and owned by the application.
const std::array<QSvgRenderer*, kFrameCount>& frames()
{
    // Process-wide: a cache of renderers that never change once read, drawn from by every figure.
    static std::array<QSvgRenderer*, kFrameCount> renderers{};
    if (!renderers[0]) {
        for (size_t i = 0; i < kFrameCount; ++i) {
            renderers[i] = new QSvgRenderer(QString::fromLatin1(frameFile(int(i))), qApp);
            if (!renderers[i]->isValid())
                qCWarning(lcCharacter) << "character frame" << frameFile(int(i)) << "is missing or broken";
        }
    }
    return renderers;
}

} // namespace

void FigureWindow::warmUp()
{
    frames();
}

FigureWindow::FigureWindow(QWidget* parent) : OverlayWindow(parent)
{
    setFixedSize(kSize, kSize);
    setAccessibleName(QStringLiteral("ピポ"));
}

void FigureWindow::setFrame(Frame frame)
{
    if (frame == m_frame)
        return;
    m_frame = frame;
    redraw();
    Q_EMIT frameChanged(frame);
}

void FigureWindow::setFigureSize(int size)
{
    if (size == width())
        return;
    setFixedSize(size, size);
    redraw();
}

void FigureWindow::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    redraw();
}

void FigureWindow::paintImage(QPainter& painter)
{
    if (m_scale <= 0.01)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal size = qreal(width()) / kSize;
    painter.scale(size, size);
    painter.translate(kAnchor);
    painter.scale(m_scale, m_scale);
    painter.translate(-kAnchor);
    QSvgRenderer* renderer = frames()[size_t(m_frame)];
    if (!renderer->isValid())
        renderer = frames()[size_t(Frame::Idle)];
    renderer->render(&painter, QRectF(0, 0, kSize, kSize));
}
