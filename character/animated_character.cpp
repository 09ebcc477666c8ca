#include "animated_character.h"

#include "balloon_window.h"
#include "form.h"
#include "speech_loader.h"
#include "window_frame.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <tuple>

namespace {

constexpr int kBusyTickMs = 16;  // while a request plays
constexpr int kIdleTickMs = 100; // while the figure only stands and blinks
constexpr int kBlinkMs = 140;
constexpr int kMouthHoldMs = 50; // a mouth shape stays at least this long, so the beak does not flicker
// A phrase cut short for a newer one ends where the voice has been heard and then falls quiet this long: a
// pause between words, or at least between syllables, so that no sound is cut in its middle.
constexpr float kHeardLevel = 0.3f;
constexpr float kQuietLevel = 0.12f;
constexpr int kPauseMs = 40;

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

void SpeakingTurn::take(AnimatedCharacter* character)
{
    AnimatedCharacter* previous = std::exchange(m_on, character);
    if (previous && previous != character)
        previous->stopAll();
}

void SpeakingTurn::leave(const AnimatedCharacter* character)
{
    if (m_on == character)
        m_on = nullptr;
}

AnimatedCharacter::AnimatedCharacter(const QString& id, SpeakingTurn* turn, QObject* parent)
    : AnimatedCharacter(id, turn, PacingClock::real(), {}, parent)
{
    m_makeVoice = []() -> std::unique_ptr<Voice> {
        SpeechModule* module = speechModule();
        return module ? module->newVoice() : nullptr;
    };
}

AnimatedCharacter::AnimatedCharacter(const QString& id, SpeakingTurn* turn, PacingClock& clock,
                                     VoiceMaker makeVoice, QObject* parent)
    : QObject(parent), m_id(id), m_turn(turn), m_clock(clock), m_makeVoice(std::move(makeVoice)),
      m_figure(std::make_unique<FigureWindow>()), m_balloon(std::make_unique<BalloonWindow>())
{
    m_figure->setObjectName(id);
    m_balloon->setObjectName(id + QStringLiteral("Balloon"));
}

AnimatedCharacter::~AnimatedCharacter()
{
    for (int* call : {&m_nextCall, &m_tickCall, &m_endCall, &m_cutCall})
        cancelCall(*call);
    if (m_voice)
        m_voice->stop();
    if (m_turn)
        m_turn->leave(this);
    if (m_screen)
        m_screen->removeEventFilter(this);
}

Voice* AnimatedCharacter::voice()
{
    if (!std::exchange(m_voiceLooked, true) && m_makeVoice)
        m_voice = m_makeVoice();
    if (m_voice && !m_voice->onStarted) {
        if (m_silenced)
            m_voice->silence();
        m_voice->onStarted = [this] {
            // The clip's length is known once it starts (it is made on the speech module's thread).
            m_speakMs = std::max<qint64>(kMinSpeakMs, now() - m_stepFrom + m_voice->durationMs() + kLingerMs);
            // A newer phrase that came while this one was being made: its breaks are known now.
            if (speaking() && phraseWaiting())
                endAtNextBreak();
            Q_EMIT voiceStarted();
        };
        m_voice->onFinished = [this] {
            m_figure->setFrame(FigureWindow::Frame::MouthClosed);
            voiceEnded();
        };
    }
    return m_voice.get();
}

void AnimatedCharacter::cancelCall(int& id)
{
    m_clock.cancel(std::exchange(id, 0));
}

void AnimatedCharacter::silenceVoice()
{
    m_silenced = true;
    if (m_voice)
        m_voice->silence();
}

void AnimatedCharacter::MoveTo(int x, int y)
{
    // Given against the screen's drawing as it stands now, kept from its corner: the moves still waiting and
    // the anchor follow the drawing from here.
    followScreen();
    enqueue({Request::Kind::MoveTo, QPoint(x, y), QPoint(x, y) - m_drawingAt, {}, {}, {}});
}

void AnimatedCharacter::Show()
{
    enqueue({Request::Kind::Show, {}, {}, {}, {}, {}});
}

void AnimatedCharacter::Speak(const QString& text)
{
    Speak(text, QString());
}

void AnimatedCharacter::Speak(const QString& text, const QString& spoken)
{
    // The speech mode in force when Speak is called, not when it plays.
    enqueue({Request::Kind::Speak, {}, {}, text, m_modeId, spoken == text ? QString() : spoken});
}

void AnimatedCharacter::Hide()
{
    enqueue({Request::Kind::Hide, {}, {}, {}, {}, {}});
}

void AnimatedCharacter::stopAll()
{
    if (m_turn)
        m_turn->leave(this);
    m_queue.clear();
    m_current.reset();
    for (int* call : {&m_nextCall, &m_endCall, &m_cutCall})
        cancelCall(*call);
    m_growing = false;
    if (m_voice)
        m_voice->stop();
    m_balloon->hide();
    m_figure->hide();
    m_figure->setScale(1.0);
    m_figure->setFrame(FigureWindow::Frame::Idle);
    updateTicking();
}

void AnimatedCharacter::standBeside(QWidget* screen, const QList<QWidget*>& keepClear)
{
    if (m_screen)
        m_screen->removeEventFilter(this);
    m_screen = screen;
    m_shownPlace.reset();
    m_keepClear.clear();
    for (QWidget* control : keepClear)
        m_keepClear.append(control);
    m_figure->belongTo(screen);
    m_balloon->belongTo(screen);
    if (screen) {
        screen->installEventFilter(this);
        // A form's drawing moves inside its window when it is laid out again (centred in full screen).
        if (auto* form = qobject_cast<form::Form*>(screen))
            form->client()->installEventFilter(this);
        std::tie(m_drawingAt, m_drawnAt) = screenDrawing();
        // Where the display server shows the screen, when it is moved without the toolkit being told.
        if (window_frame::onCompositorsXServer()) {
            m_shownPlace = std::make_unique<window_frame::ShownPlace>(*screen);
            connect(m_shownPlace.get(), &window_frame::ShownPlace::moved, this,
                    &AnimatedCharacter::followUnreportedMove);
        }
    }
}

std::pair<QPoint, double> AnimatedCharacter::screenDrawing() const
{
    if (!m_screen)
        return {QPoint(), 1.0};
    if (auto* form = qobject_cast<const form::Form*>(m_screen.data()))
        return {form->client()->mapToGlobal(QPoint(0, 0)), form->scale()};
    return {m_screen->mapToGlobal(QPoint(0, 0)), 1.0};
}

void AnimatedCharacter::followScreen()
{
    const auto [at, scale] = screenDrawing();
    if (at == m_drawingAt && scale == m_drawnAt)
        return;
    if (scale == m_drawnAt) {
        screenMoved(at - std::exchange(m_drawingAt, at));
        // The toolkit may have learnt of a move it was not told before: what it knows now is taken off.
        followUnreportedMove();
        return;
    }
    // Drawn at another scale: every place keeps its spot of the drawing, and the figure and balloon are laid
    // out again at the new scale.
    const auto follow = [&](Request& move) {
        move.fromScreen = (QPointF(move.fromScreen) * (scale / m_drawnAt)).toPoint();
        move.position = at + move.fromScreen;
    };
    m_position = (QPointF(m_position) * (scale / m_drawnAt)).toPoint();
    for (Request& waiting : m_queue)
        if (waiting.kind == Request::Kind::MoveTo)
            follow(waiting);
    if (m_current && m_current->kind == Request::Kind::MoveTo)
        follow(*m_current);
    m_drawingAt = at;
    m_drawnAt = scale;
    if (m_figure->isVisible()) {
        layOut();
    } else {
        m_unreported = unreported();
        m_figure->placeWindow(m_drawingAt + m_position + m_unreported);
    }
}

bool AnimatedCharacter::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_screen)
        return false;
    if (watched != m_screen) {
        // The form's drawing, laid out again.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            followScreen();
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        followScreen();
        break;
    case QEvent::Hide:
        stopAll();
        break;
    case QEvent::WindowStateChange:
        if (m_screen->isMinimized())
            stopAll();
        break;
    case QEvent::Close:
        // A close the screen refuses leaves it open, and the character with it; one it accepts hides it.
        QTimer::singleShot(0, this, [this] {
            if (m_screen && !m_screen->isVisible())
                stopAll();
        });
        break;
    default:
        break;
    }
    return false;
}

// The character keeps its offset from the screen: the anchor and the moves still waiting, kept from the
// corner of the screen's drawing, follow by themselves; the windows shown move with it.
void AnimatedCharacter::screenMoved(const QPoint& by)
{
    if (by.isNull())
        return;
    for (Request& waiting : m_queue)
        if (waiting.kind == Request::Kind::MoveTo)
            waiting.position += by;
    if (m_current && m_current->kind == Request::Kind::MoveTo)
        m_current->position += by;
    m_figure->placeWindow(m_figure->pos() + by);
    m_balloon->placeWindow(m_balloon->pos() + by);
}

placement::Choice AnimatedCharacter::placementFor(const QPoint& anchor, const QString& text) const
{
    placement::Request request;
    request.anchor = anchor;
    const QScreen* display = nullptr;
    if (m_screen) {
        request.scale = form::scaleOf(m_screen);
        // In the coordinates the screen's controls map to and its popups are placed in (on Wayland the
        // window's own, which its geometry may not follow).
        request.screen = m_screen->frameGeometry().translated(m_screen->mapToGlobal(QPoint(0, 0)) -
                                                              m_screen->geometry().topLeft());
        display = m_screen->screen();
        for (const QPointer<QWidget>& control : m_keepClear)
            if (control && control->isVisible())
                (form::neverCovered(control) ? request.neverCover : request.keepClear)
                    .append(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
    }
    if (!display)
        display = QGuiApplication::screenAt(anchor);
    if (!display)
        display = QGuiApplication::primaryScreen();
    if (display)
        request.desktop = display->availableGeometry();
    // On Wayland no window knows where the compositor shows it (in its own coordinates it stands at 0,0): the
    // screen is taken to stand in the middle of its display, as it is placed on other desktops.
    if (display && !request.screen.isEmpty() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        request.desktop.moveCenter(request.screen.center());
    // The desktop as the toolkit has the screen on it.
    request.desktop.translate(-unreported());
    // A screen larger than its desktop (or a desktop that tells no positions) keeps nothing off the desktop.
    if (!request.screen.isEmpty() && !request.desktop.contains(request.screen))
        request.desktop = request.desktop.united(request.screen);
    request.balloonSize = [this, &text](int textWidth, placement::Side side, double textScale) {
        return m_balloon->sizeFor(text, textWidth, side, textScale);
    };
    return placement::choose(request);
}

// The figure's size and place, and the balloon's side and shape, for what it says now.
void AnimatedCharacter::layOut()
{
    // The drawing may have moved with no event to say so (on Wayland a window shown for the first time).
    followScreen();
    QString text = m_balloon->text();
    if (m_current && m_current->kind == Request::Kind::Speak)
        text = m_current->text;
    else if (const auto next = std::find_if(m_queue.begin(), m_queue.end(),
                                            [](const Request& r) { return r.kind == Request::Kind::Speak; });
             next != m_queue.end())
        text = next->text;
    // Worked out where the toolkit has the screen, placed where the screen is.
    const QPoint moved = unreported();
    m_unreported = moved;
    const placement::Choice choice = placementFor(m_drawingAt + m_position, text);
    m_figure->setFigureSize(choice.figure.width());
    m_figure->placeWindow(choice.figure.topLeft() + moved);
    if (m_balloon->text() != text || m_balloon->width() != choice.balloon.width() ||
        m_balloon->textScale() != choice.textScale)
        m_balloon->setText(text, choice.textWidth, choice.textScale);
    m_balloon->placeAt(choice.balloon.translated(moved), choice.side, choice.figure.translated(moved));
}

void AnimatedCharacter::enqueue(Request request)
{
    if (request.kind == Request::Kind::Speak) {
        // A newer phrase replaces the one still waiting; the phrase being said now is not asked again.
        std::erase_if(m_queue, [](const Request& r) { return r.kind == Request::Kind::Speak; });
        const bool beingSaid = m_current && m_current->kind == Request::Kind::Speak &&
                               m_current->text == request.text && m_current->modeId == request.modeId &&
                               m_current->spoken == request.spoken;
        if (beingSaid) {
            foldWaiting();
            return;
        }
    }
    const bool phrase = request.kind == Request::Kind::Speak;
    m_queue.push_back(std::move(request));
    foldWaiting();
    if (!m_current)
        scheduleNext();
    else if (phrase && speaking())
        endAtNextBreak();
}

void AnimatedCharacter::endAtNextBreak()
{
    if (!speaking() || m_cutCall)
        return;
    qint64 wait = 0;
    if (voicePlaying()) {
        // Not begun yet (still being made): its breaks come with its start, which asks again.
        if (m_voice->durationMs() == 0)
            return;
        const QList<qint64> breaks = m_voice->breaksMs();
        if (breaks.isEmpty()) {
            // The ticker listens for a pause (atPause).
            m_heardSinceWaiting = false;
            m_quietFrom = -1;
            return;
        }
        const qint64 at = m_voice->positionMs();
        const auto next = std::find_if(breaks.begin(), breaks.end(), [at](qint64 b) { return b >= at; });
        if (next == breaks.end())
            return; // the last accent phrase: the phrase ends with the voice (voiceEnded)
        wait = *next - at;
    }
    m_cutCall = m_clock.callAfter(int(wait), [this] {
        m_cutCall = 0;
        if (speaking() && phraseWaiting())
            endSpeaking(true);
    });
}

void AnimatedCharacter::voiceEnded()
{
    if (!speaking())
        return;
    if (phraseWaiting()) {
        cancelCall(m_cutCall);
        m_cutCall = m_clock.callAfter(0, [this] {
            m_cutCall = 0;
            if (speaking())
                endSpeaking(true);
        });
        return;
    }
    cancelCall(m_endCall);
    m_endCall = m_clock.callAfter(int(std::max<qint64>(0, m_stepFrom + m_speakMs - now())), [this] {
        m_endCall = 0;
        if (speaking())
            endSpeaking(false);
    });
}

void AnimatedCharacter::endSpeaking(bool cut)
{
    cancelCall(m_endCall);
    cancelCall(m_cutCall);
    if (cut) {
        // A newer phrase waits: this one ends here, without lingering, and the balloon stays for it.
        if (m_voice)
            m_voice->stop();
        m_figure->setFrame(FigureWindow::Frame::MouthClosed);
    } else {
        m_balloon->hide();
        m_figure->setFrame(FigureWindow::Frame::Idle);
    }
    finishCurrent();
}

bool AnimatedCharacter::phraseWaiting() const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [](const Request& r) { return r.kind == Request::Kind::Speak; });
}

void AnimatedCharacter::foldWaiting()
{
    using Kind = Request::Kind;
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t i = 0; i + 1 < m_queue.size() && !changed; ++i) {
            const Kind here = m_queue[i].kind;
            // The next request of another kind than MoveTo, after this one.
            size_t j = i + 1;
            while (j < m_queue.size() && m_queue[j].kind == Kind::MoveTo)
                ++j;
            const bool nextIsMove = m_queue[i + 1].kind == Kind::MoveTo;
            if (here == Kind::MoveTo && nextIsMove) {
                // Only the later place counts.
                m_queue.erase(m_queue.begin() + std::ptrdiff_t(i));
                changed = true;
            } else if (here == Kind::Hide && j < m_queue.size() && m_queue[j].kind == Kind::Show) {
                // Leaving only to pop up again: the figure stays, and moves.
                m_queue.erase(m_queue.begin() + std::ptrdiff_t(i));
                changed = true;
            } else if (here == Kind::Show && nextIsMove) {
                // The figure has not popped up yet: it pops up where it is to stand.
                std::swap(m_queue[i], m_queue[i + 1]);
                changed = true;
            } else if (here == Kind::Show && j < m_queue.size() && m_queue[j].kind == Kind::Show) {
                m_queue.erase(m_queue.begin() + std::ptrdiff_t(j));
                changed = true;
            }
        }
    }
}

void AnimatedCharacter::scheduleNext()
{
    // Always from the event loop, so that a call never plays (or synthesises) inside the caller.
    if (m_nextCall)
        return;
    m_nextCall = m_clock.callAfter(0, [this] {
        m_nextCall = 0;
        startNext();
    });
}

void AnimatedCharacter::startNext()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_stepFrom = now();
    QPointer<AnimatedCharacter> self(this);
    Q_EMIT requestStarted(m_current->describe());
    if (!self)
        return;

    switch (m_current->kind) {
    case Request::Kind::MoveTo:
        followScreen();
        m_position = m_current->fromScreen;
        if (m_figure->isVisible()) {
            layOut();
        } else {
            m_unreported = unreported();
            m_figure->placeWindow(m_drawingAt + m_position + m_unreported);
        }
        finishCurrent();
        return;
    case Request::Kind::Show:
        if (m_turn)
            m_turn->take(this);
        if (!m_figure->isVisible()) {
            m_figure->setFrame(FigureWindow::Frame::Idle);
            m_figure->setScale(0);
            layOut();
            m_figure->show();
            m_growing = true;
            m_growFrom = now();
        }
        // The figure grows on while the next requests play (see grow()).
        finishCurrent();
        return;
    case Request::Kind::Speak: {
        if (m_turn)
            m_turn->take(this);
        // The balloon first: whoever hears the voice begin finds its words up.
        layOut();
        m_balloon->show();
        Voice* speaker = voice();
        m_speakMs = kMinSpeakMs;
        m_heardSinceWaiting = false;
        m_quietFrom = -1;
        m_figure->setFrame(FigureWindow::Frame::MouthClosed);
        m_mouthFrom = now();
        if (speaker)
            speaker->say(m_current->said(), m_current->modeId);
        if (!speaker) {
            // No voice at all: the balloon stays its least time.
            m_speakMs = kMinSpeakMs + kLingerMs;
            voiceEnded();
        }
        break;
    }
    case Request::Kind::Hide:
        if (!m_figure->isVisible()) {
            m_balloon->hide();
            if (m_turn)
                m_turn->leave(this);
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
    const qreal progress = std::min<qreal>(1.0, qreal(now() - m_growFrom) / kShowMs);
    m_figure->setScale(QEasingCurve(QEasingCurve::OutBack).valueForProgress(progress));
    if (progress >= 1.0) {
        m_figure->setScale(1.0);
        m_growing = false;
        updateTicking();
    }
}

QPoint AnimatedCharacter::unreported() const
{
    return m_shownPlace ? m_shownPlace->unreported() : QPoint();
}

void AnimatedCharacter::followUnreportedMove()
{
    if (!m_figure->isVisible())
        return;
    if (unreported() == m_unreported)
        return;
    // Placed again where the screen is shown, not only moved with it: the compositor's first placement of
    // a screen just shown comes after the figure was placed, and may bring it against the desktop's edge.
    layOut();
}

void AnimatedCharacter::tick()
{
    grow();
    if (!m_current) {
        if (!m_growing)
            blinkWhenIdle();
        return;
    }
    const qint64 elapsed = now() - m_stepFrom;
    switch (m_current->kind) {
    case Request::Kind::MoveTo:
    case Request::Kind::Show:
        break;
    case Request::Kind::Speak:
        followVoice();
        // A voice that knows no breaks: the phrase ends early at a pause heard in its loudness.
        if (phraseWaiting() && voicePlaying() && m_voice->breaksMs().isEmpty() && atPause())
            endSpeaking(true);
        break;
    case Request::Kind::Hide: {
        if (m_growing) {
            // The shrinking starts once the figure has grown.
            m_stepFrom = now();
            break;
        }
        const qreal progress = std::min<qreal>(1.0, qreal(elapsed) / kHideMs);
        m_figure->setScale(1.0 - QEasingCurve(QEasingCurve::InBack).valueForProgress(progress));
        if (progress >= 1.0) {
            m_figure->hide();
            m_balloon->hide();
            m_figure->setScale(1.0);
            m_figure->setFrame(FigureWindow::Frame::Idle);
            if (m_turn)
                m_turn->leave(this);
            finishCurrent();
        }
        break;
    }
    }
}

bool AnimatedCharacter::atPause()
{
    if (!voicePlaying())
        return true;
    const float level = m_voice->level();
    if (level >= kHeardLevel) {
        m_heardSinceWaiting = true;
        m_quietFrom = -1;
        return false;
    }
    if (!m_heardSinceWaiting || level >= kQuietLevel) {
        m_quietFrom = -1;
        return false;
    }
    if (m_quietFrom < 0)
        m_quietFrom = now();
    return now() - m_quietFrom >= kPauseMs;
}

void AnimatedCharacter::followVoice()
{
    if (!voicePlaying())
        return;
    const FigureWindow::Frame wanted = mouthFor(m_voice->level());
    if (wanted != m_figure->frame() && now() - m_mouthFrom >= kMouthHoldMs) {
        m_figure->setFrame(wanted);
        m_mouthFrom = now();
    }
}

void AnimatedCharacter::blinkWhenIdle()
{
    if (!m_figure->isVisible())
        return;
    if (m_blinkFrom < 0 || now() - m_blinkFrom >= m_nextBlinkMs + kBlinkMs) {
        m_figure->setFrame(FigureWindow::Frame::Idle);
        m_blinkFrom = now();
        m_nextBlinkMs = QRandomGenerator::global()->bounded(2500, 5000);
    } else if (now() - m_blinkFrom >= m_nextBlinkMs) {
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
    const int wanted = m_current || m_growing ? kBusyTickMs : m_figure->isVisible() ? kIdleTickMs : 0;
    if (wanted == kIdleTickMs && m_tickMs != kIdleTickMs)
        m_blinkFrom = -1; // the figure has just come to stand: its first blink is a while off
    if (wanted == m_tickMs && (m_tickCall || wanted == 0))
        return;
    cancelCall(m_tickCall);
    m_tickMs = wanted;
    if (!wanted)
        return;
    m_tickCall = m_clock.callAfter(wanted, [this] { nextFrame(); });
}

void AnimatedCharacter::nextFrame()
{
    m_tickCall = 0;
    tick();
    if (!m_tickCall && m_tickMs)
        m_tickCall = m_clock.callAfter(m_tickMs, [this] { nextFrame(); });
}
