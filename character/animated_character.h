#pragma once

#include "character.h"
#include "figure_window.h"
#include "voice.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

class BalloonWindow;

// The built-in character: a figure window and a word balloon, driven by a queue of requests.
//
// Each call of the Character interface appends a request and returns at once. The requests play one
// after another from the event loop: MoveTo places the figure, Show pops it up, Speak shows the balloon
// and plays the voice while the beak follows its loudness, Hide shrinks it away. The pop-up is done as
// soon as the figure is on the screen: it grows to full size while the next requests play, so that the
// child hears the product a few milliseconds after pressing it rather than after the animation; a Hide
// still waits for the figure to have grown. Destroying the character stops everything at once; nothing of
// it runs afterwards.
class AnimatedCharacter : public QObject, public Character
{
    Q_OBJECT
public:
    explicit AnimatedCharacter(const QString& id, QObject* parent = nullptr);
    ~AnimatedCharacter() override;

    QString id() const { return m_id; }

    void setTTSModeID(const QString& modeId) override { m_modeId = modeId; }
    QString TTSModeID() const override { return m_modeId; }
    void MoveTo(int x, int y) override;
    void Show() override;
    void Speak(const QString& text) override;
    void Hide() override;

    // Drops every request still waiting and ends the one playing at once: the voice stops and the figure
    // and its balloon leave the screen without their animation. Nothing of the dropped requests is reported.
    void stopAll();

    // For tests and the screenshot harness: what is playing and what is on the screen.
    bool isBusy() const { return m_current.has_value() || !m_queue.empty() || m_growing; }
    FigureWindow* figure() const { return m_figure.get(); }
    BalloonWindow* balloon() const { return m_balloon.get(); }
    // The character's voice from the speech module, loaded at the first call (the warm-up after the first
    // paint loads it earlier); nullptr when the module cannot be loaded: the character then stays silent.
    Voice* voice();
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
        QPoint position;
        QString text;
        QString modeId;
        QString describe() const;
    };

    void enqueue(Request request);
    void scheduleNext();
    void startNext();
    void tick();
    void grow();
    void finishCurrent();
    void updateTicking();
    void followVoice();
    void blinkWhenIdle();
    bool voicePlaying() const { return m_voice && m_voice->isPlaying(); }

    QString m_id;
    QString m_modeId;
    QPoint m_position;
    std::unique_ptr<FigureWindow> m_figure;
    std::unique_ptr<BalloonWindow> m_balloon;
    std::unique_ptr<Voice> m_voice;
    bool m_voiceLooked = false; // whether voice() has asked the speech module
    bool m_silenced = false;
    std::deque<Request> m_queue;
    std::optional<Request> m_current;
    bool m_nextScheduled = false;
    QTimer m_ticker;
    QElapsedTimer m_stepClock;
    // The pop-up of the last Show, which goes on beside the requests after it.
    bool m_growing = false;
    QElapsedTimer m_growClock;
    qint64 m_speakMs = 0;
    QElapsedTimer m_mouthClock;
    QElapsedTimer m_blinkClock;
    qint64 m_nextBlinkMs = 0;
};
