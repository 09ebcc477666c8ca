#pragma once

#include "character.h"
#include "figure_window.h"
#include "pacing_clock.h"
#include "placement.h"
#include "voice.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class AnimatedCharacter;
class BalloonWindow;
namespace window_frame {
class ShownPlace;
}

// Which of the characters of one program is on (seen or heard): one at a time.
class SpeakingTurn
{
public:
    // `character` comes on; the one that was on stops, drops what it still had to say and leaves the screen.
    void take(AnimatedCharacter* character);
    void leave(const AnimatedCharacter* character);
    AnimatedCharacter* current() const { return m_on; }

private:
    AnimatedCharacter* m_on = nullptr;
};

// The built-in character: a figure window and a word balloon, driven by a queue of requests.
//
// Each call of the Character interface appends a request and returns at once. The requests play one
// after another from the event loop: MoveTo places the figure, Show pops it up, Speak shows the balloon
// and plays the voice while the beak follows its loudness, Hide shrinks it away. The pop-up is done as
// soon as the figure is on the screen: it grows to full size while the next requests play, so that the
// child hears the product a few milliseconds after pressing it rather than after the animation; a Hide
// still waits for the figure to have grown. Destroying the character stops everything at once; nothing of
// it runs afterwards.
//
// The queue never holds more than the phrase being said and the newest one asked for: a newer phrase
// replaces the one waiting, and the phrase being said ends at its next break (between accent phrases, as
// the voice tells; a pause heard in its loudness where the voice cannot tell) or its end as soon as another
// waits, so the last thing the child pressed is heard within a phrase or two. A phrase asked again while it
// is being said is not queued again. Requests that would only undo each other while waiting (a hide and the
// next show, a move and the next move) are folded into one.
//
// What ends a step is an event: the voice's end, a call at the balloon's time or at the next break. The
// ticker only draws: the pop-up, the beak following the voice, the blink.
class AnimatedCharacter : public QObject, public Character
{
    Q_OBJECT
public:
    using VoiceMaker = std::function<std::unique_ptr<Voice>()>;

    // `turn`, when given, is shared with the program's other characters and outlives this one. Paced by the
    // real clock, with the speech module's voice.
    explicit AnimatedCharacter(const QString& id, SpeakingTurn* turn = nullptr, QObject* parent = nullptr);
    // Paced by `clock` (which outlives the character), with the voice `makeVoice` makes at the first call of
    // voice() (none: a silent character).
    AnimatedCharacter(const QString& id, SpeakingTurn* turn, PacingClock& clock, VoiceMaker makeVoice,
                      QObject* parent = nullptr);
    ~AnimatedCharacter() override;

    QString id() const { return m_id; }

    void setTTSModeID(const QString& modeId) override { m_modeId = modeId; }
    QString TTSModeID() const override { return m_modeId; }
    void MoveTo(int x, int y) override;
    void Show() override;
    void Speak(const QString& text) override;
    void Speak(const QString& text, const QString& spoken) override;
    void Hide() override;

    // Drops every request still waiting and ends the one playing at once: the voice stops and the figure
    // and its balloon leave the screen without their animation. Nothing of the dropped requests is reported.
    void stopAll();

    // The character's windows belong to `screen`, follow it and keep off `keepClear`
    // (Characters::standBeside).
    void standBeside(QWidget* screen, const QList<QWidget*>& keepClear);
    // Where the figure and the balloon would stand for an anchor and a text, from the live windows.
    placement::Choice placementFor(const QPoint& anchor, const QString& text) const;

    // For tests and the screenshot harness: what is playing and what is on the screen.
    bool isBusy() const { return m_current.has_value() || !m_queue.empty() || m_growing; }
    FigureWindow* figure() const { return m_figure.get(); }
    BalloonWindow* balloon() const { return m_balloon.get(); }
    // The character's voice from the speech module, loaded at the first call (the warm-up after the first
    // paint loads it earlier); nullptr when the module cannot be loaded: the character then stays silent.
    Voice* voice();
    PacingClock& clock() const { return m_clock; }
    // From the next clip on, the voice plays silently on the clock whatever audio devices there are.
    void silenceVoice();

    // Step lengths, in milliseconds.
    static constexpr int kShowMs = 320;
    static constexpr int kHideMs = 220;
    static constexpr int kMinSpeakMs = 1000; // the balloon stays at least this long
    static constexpr int kLingerMs = 300;    // and this long after the voice ends

Q_SIGNALS:
    // A request began or ended playing, described as it was asked: "MoveTo 205 156", "Show",
    // "Speak りんご 120円", "Hide".
    void requestStarted(const QString& request);
    void requestFinished(const QString& request);
    // The voice of a Speak has begun: its first samples are with the audio output (or, silent, its clock
    // runs).
    void voiceStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Request
    {
        enum class Kind
        {
            MoveTo,
            Show,
            Speak,
            Hide,
        };
        Kind kind;
        QPoint position; // as asked, on the desktop
        // A MoveTo's place from the corner of the screen's drawing, at the scale it is drawn at: where the
        // screen's window is when the move plays is not always where it was when asked (on Wayland a window
        // shown for the first time finds its corner at 0,0 in its own coordinates).
        QPoint fromScreen;
        QString text;
        QString modeId;
        QString spoken; // what the voice says, when not `text` itself
        QString describe() const;
        QString said() const { return spoken.isEmpty() ? text : spoken; }
    };

    void enqueue(Request request);
    // Folds waiting requests that undo each other.
    void foldWaiting();
    bool phraseWaiting() const;
    bool speaking() const { return m_current && m_current->kind == Request::Kind::Speak; }
    // A newer phrase waits: the one being said ends now if the voice is done, else at its next break.
    void endAtNextBreak();
    // Where the voice knows no breaks: whether the phrase being said has reached a pause, the voice heard
    // since a newer phrase began to wait and quiet a moment after.
    bool atPause();
    // The phrase being said ends: cut short for a newer one (the balloon stays for it), or done.
    void endSpeaking(bool cut);
    // The voice has played to its end: the balloon stays its time, or goes now if a newer phrase waits.
    void voiceEnded();
    void layOut();
    // Places the windows shown again when the screen moved unknown to the toolkit since they were placed.
    void followUnreportedMove();
    // How far the screen is shown from where the toolkit has it.
    QPoint unreported() const;
    void screenMoved(const QPoint& by);
    // The screen moved, or was laid out at another scale (maximised, full screen and back): the anchor, the
    // moves still waiting and the windows shown stay on the same spot of its drawing.
    void followScreen();
    // Where the screen's drawing starts on the desktop, and the scale it is drawn at.
    std::pair<QPoint, double> screenDrawing() const;
    void scheduleNext();
    void startNext();
    void tick();
    // The ticker: draws a frame and asks for the next.
    void nextFrame();
    void grow();
    void finishCurrent();
    void updateTicking();
    void followVoice();
    void blinkWhenIdle();
    bool voicePlaying() const { return m_voice && m_voice->isPlaying(); }
    qint64 now() const { return m_clock.nowMs(); }
    // Cancels the call `id` refers to and clears it.
    void cancelCall(int& id);

    QString m_id;
    SpeakingTurn* m_turn;
    PacingClock& m_clock;
    VoiceMaker m_makeVoice;
    QString m_modeId;
    QPoint m_position; // the anchor of the last MoveTo, from the corner of the screen's drawing (m_drawingAt)
    QPointer<QWidget> m_screen;
    QPoint m_drawingAt;     // the screen's drawing's corner on the desktop, as last followed
    double m_drawnAt = 1.0; // and the scale it was drawn at
    QList<QPointer<QWidget>> m_keepClear;
    std::unique_ptr<FigureWindow> m_figure;
    std::unique_ptr<BalloonWindow> m_balloon;
    std::unique_ptr<Voice> m_voice;
    bool m_voiceLooked = false; // whether voice() has asked the speech module
    bool m_silenced = false;
    std::deque<Request> m_queue;
    std::optional<Request> m_current;
    // Calls asked of the clock (0: none): the next request, the next frame, the balloon's end, the cut at a
    // break.
    int m_nextCall = 0;
    int m_tickCall = 0;
    int m_tickMs = 0; // the ticker's interval; 0 while it is stopped
    int m_endCall = 0;
    int m_cutCall = 0;
    // When the current step, the last pop-up, the beak's shape and the blink began (clock milliseconds).
    qint64 m_stepFrom = 0;
    // The pop-up of the last Show, which goes on beside the requests after it.
    bool m_growing = false;
    qint64 m_growFrom = 0;
    // How long the balloon of the phrase being said stays, from the step's start.
    qint64 m_speakMs = 0;
    // Finding the pause at which a phrase ends early where the voice knows no breaks: whether the voice was
    // heard since a newer phrase began to wait, and since when it is quiet (-1: it is not).
    bool m_heardSinceWaiting = false;
    qint64 m_quietFrom = -1;
    // Where the display server shows the screen, kept where it moves the screen without telling the toolkit
    // (a compositor's X server), and how far that stood from the toolkit's place when the windows were last
    // placed.
    std::unique_ptr<window_frame::ShownPlace> m_shownPlace;
    QPoint m_unreported;
    qint64 m_mouthFrom = 0;
    qint64 m_blinkFrom = -1;
    qint64 m_nextBlinkMs = 0;
};
