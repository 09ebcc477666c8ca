#include "animated_character.h"

#include "balloon_window.h"
#include "speech_loader.h"

#include <QEasingCurve>
#include <QPointer>
#include <QRandomGenerator>

namespace {

constexpr int kBusyTickMs = 16;  // while a request plays
constexpr int kIdleTickMs = 100; // while the figure only stands and blinks
constexpr int kBlinkMs = 140;
constexpr int kMouthHoldMs = 50; // a mouth shape stays at least this long, so the beak does not flicker

FigureWindow::Frame mouthFor(float level)
{
    if (level < 0.15f)
        return FigureWindow::Frame::MouthClosed;
    if (level < 0.5f)
        return FigureWindow::Frame::MouthHalf;
    return FigureWindow::Frame::MouthOpen;
}

} // namespace

QString AnimatedCharacter::Request::describe() const
{
    switch (kind) {
    case Kind::MoveTo:
        return QStringLiteral("MoveTo %1 %2").arg(position.x()).arg(position.y());
    case Kind::Show:
        return QStringLiteral("Show");
    case Kind::Speak:
        return QStringLiteral("Speak ") + text;
    case Kind::Hide:
        return QStringLiteral("Hide");
    }
    return {};
}

AnimatedCharacter::AnimatedCharacter(const QString& id, QObject* parent)
    : QObject(parent), m_id(id), m_figure(std::make_unique<FigureWindow>()),
      m_balloon(std::make_unique<BalloonWindow>())
{
    m_figure->setObjectName(id);
    m_balloon->setObjectName(id + QStringLiteral("Balloon"));
    connect(&m_ticker, &QTimer::timeout, this, &AnimatedCharacter::tick);
}

AnimatedCharacter::~AnimatedCharacter()
{
    m_ticker.stop();
    if (m_voice)
        m_voice->stop();
}

Voice* AnimatedCharacter::voice()
{
    if (!std::exchange(m_voiceLooked, true)) {
        if (SpeechModule* module = speechModule()) {
            m_voice = module->newVoice();
            if (m_silenced)
                m_voice->silence();
            m_voice->onStarted = [this] {
                // The clip's length is known once it starts (it is made on the speech module's thread).
                m_speakMs =
                    std::max<qint64>(kMinSpeakMs, m_mouthClock.elapsed() + m_voice->durationMs() + kLingerMs);
                Q_EMIT voiceStarted();
            };
            m_voice->onFinished = [this] { m_figure->setFrame(FigureWindow::Frame::MouthClosed); };
        }
    }
    return m_voice.get();
}

void AnimatedCharacter::silenceVoice()
{
    m_silenced = true;
    if (m_voice)
        m_voice->silence();
}

void AnimatedCharacter::MoveTo(int x, int y)
{
    enqueue({Request::Kind::MoveTo, QPoint(x, y), {}, {}});
}

void AnimatedCharacter::Show()
{
    enqueue({Request::Kind::Show, {}, {}, {}});
}

void AnimatedCharacter::Speak(const QString& text)
{
    // The speech mode in force when Speak is called, not when it plays.
    enqueue({Request::Kind::Speak, {}, text, m_modeId});
}

void AnimatedCharacter::Hide()
{
    enqueue({Request::Kind::Hide, {}, {}, {}});
}

void AnimatedCharacter::stopAll()
{
    m_queue.clear();
    m_current.reset();
    m_growing = false;
    if (m_voice)
        m_voice->stop();
    m_balloon->hide();
    m_figure->hide();
    m_figure->setScale(1.0);
    m_figure->setFrame(FigureWindow::Frame::Idle);
    updateTicking();
}

void AnimatedCharacter::enqueue(Request request)
{
    m_queue.push_back(std::move(request));
    if (!m_current)
        scheduleNext();
}

void AnimatedCharacter::scheduleNext()
{
    // Always from the event loop, so that a call never plays (or synthesises) inside the caller.
    if (std::exchange(m_nextScheduled, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_nextScheduled = false;
        startNext();
    });
}

void AnimatedCharacter::startNext()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_stepClock.start();
    QPointer<AnimatedCharacter> self(this);
    Q_EMIT requestStarted(m_current->describe());
    if (!self)
        return;

    const QRect figureRect(m_position, m_figure->size());
    switch (m_current->kind) {
    case Request::Kind::MoveTo:
        m_position = m_current->position;
        m_figure->move(m_position);
        if (m_balloon->isVisible())
            m_balloon->placeBeside(QRect(m_position, m_figure->size()));
        finishCurrent();
        return;
    case Request::Kind::Show:
        if (!m_figure->isVisible()) {
            m_figure->setFrame(FigureWindow::Frame::Idle);
            m_figure->setScale(0);
            m_figure->move(m_position);
            m_figure->show();
            m_growing = true;
            m_growClock.start();
        }
        // The figure grows on while the next requests play (see grow()).
        finishCurrent();
        return;
    case Request::Kind::Speak: {
        Voice* speaking = voice();
        if (speaking)
            speaking->say(m_current->text, m_current->modeId);
        m_speakMs = std::max<qint64>(kMinSpeakMs, (speaking ? speaking->durationMs() : 0) + kLingerMs);
        m_balloon->setText(m_current->text);
        m_balloon->placeBeside(figureRect);
        m_balloon->show();
        m_figure->setFrame(FigureWindow::Frame::MouthClosed);
        m_mouthClock.start();
        break;
    }
    case Request::Kind::Hide:
        if (!m_figure->isVisible()) {
            m_balloon->hide();
            finishCurrent();
            return;
        }
        break;
    }
    updateTicking();
    tick();
}

void AnimatedCharacter::grow()
{
    if (!m_growing)
        return;
    const qreal progress = std::min<qreal>(1.0, qreal(m_growClock.elapsed()) / kShowMs);
    m_figure->setScale(QEasingCurve(QEasingCurve::OutBack).valueForProgress(progress));
    if (progress >= 1.0) {
        m_figure->setScale(1.0);
        m_growing = false;
        updateTicking();
    }
}

void AnimatedCharacter::tick()
{
    grow();
    if (!m_current) {
        if (!m_growing)
            blinkWhenIdle();
        return;
    }
    const qint64 elapsed = m_stepClock.elapsed();
    switch (m_current->kind) {
    case Request::Kind::MoveTo:
    case Request::Kind::Show:
        break;
    case Request::Kind::Speak:
        followVoice();
        if (!voicePlaying() && elapsed >= m_speakMs) {
            m_balloon->hide();
            m_figure->setFrame(FigureWindow::Frame::Idle);
            finishCurrent();
        }
        break;
    case Request::Kind::Hide: {
        if (m_growing) {
            // The shrinking starts once the figure has grown.
            m_stepClock.start();
            break;
        }
        const qreal progress = std::min<qreal>(1.0, qreal(elapsed) / kHideMs);
        m_figure->setScale(1.0 - QEasingCurve(QEasingCurve::InBack).valueForProgress(progress));
        if (progress >= 1.0) {
            m_figure->hide();
            m_balloon->hide();
            m_figure->setScale(1.0);
            m_figure->setFrame(FigureWindow::Frame::Idle);
            finishCurrent();
        }
        break;
    }
    }
}

void AnimatedCharacter::followVoice()
{
    if (!voicePlaying())
        return;
    const FigureWindow::Frame wanted = mouthFor(m_voice->level());
    if (wanted != m_figure->frame() && m_mouthClock.elapsed() >= kMouthHoldMs) {
        m_figure->setFrame(wanted);
        m_mouthClock.start();
    }
}

void AnimatedCharacter::blinkWhenIdle()
{
    if (!m_figure->isVisible())
        return;
    if (!m_blinkClock.isValid() || m_blinkClock.elapsed() >= m_nextBlinkMs + kBlinkMs) {
        m_figure->setFrame(FigureWindow::Frame::Idle);
        m_blinkClock.start();
        m_nextBlinkMs = QRandomGenerator::global()->bounded(2500, 5000);
    } else if (m_blinkClock.elapsed() >= m_nextBlinkMs) {
        m_figure->setFrame(FigureWindow::Frame::Blink);
    }
}

void AnimatedCharacter::finishCurrent()
{
    const QString done = m_current->describe();
    m_current.reset();
    updateTicking();
    if (!m_queue.empty())
        scheduleNext();
    Q_EMIT requestFinished(done);
}

void AnimatedCharacter::updateTicking()
{
    if (m_current || m_growing) {
        m_ticker.start(kBusyTickMs);
    } else if (m_figure->isVisible()) {
        m_blinkClock.invalidate();
        m_ticker.start(kIdleTickMs);
    } else {
        m_ticker.stop();
    }
}
