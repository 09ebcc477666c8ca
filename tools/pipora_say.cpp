// pipora-say TEXT [-o FILE.wav]
//
// Says TEXT with the character's speech pipeline: prints the kana handed to the voice, then writes the
// audio as a 16-bit mono WAV file, or plays it on the default audio output when no file is given.

#include "audio_player.h"
#include "pcm_output.h"
#include "speech_engine.h"
#include "wav_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pipora-say"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Says a Japanese text with the speaking character's voice."));
    parser.addHelpOption();
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Write the audio to <file> (WAV) instead of playing it."), QStringLiteral("file"));
    parser.addOption(outputOption);
    parser.addPositionalArgument(QStringLiteral("text"), QStringLiteral("The text to say."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty()) {
        err << parser.helpText();
        return 2;
    }
    const QString text = words.join(u' ');

    SpeechEngine& engine = SpeechEngine::instance();
    out << engine.spokenText(text) << Qt::endl;
    const SpeechAudio audio = engine.synthesize(text, SpeechEngine::japaneseModeId());
    if (!engine.canSpeak())
        err << "pipora-say: no Japanese voice available; the audio is silent" << Qt::endl;

    if (parser.isSet(outputOption)) {
        QFile file(parser.value(outputOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(wavFile(audio)) < 0 || !file.flush()) {
            err << "pipora-say: cannot write " << file.fileName() << ": " << file.errorString() << Qt::endl;
            return 1;
        }
        return engine.canSpeak() ? 0 : 1;
    }

    AudioPlayer player;
    QObject::connect(&player, &AudioPlayer::finished, &app, &QCoreApplication::quit);
    player.play(audio);
    if (player.isPlaying())
        app.exec();
    // The output is opened while the clip is handed over; without one the clip has played on the clock.
    if (!audio.isEmpty() && !PcmOutput::instance().available())
        err << "pipora-say: no audio output device; nothing played" << Qt::endl;
    return engine.canSpeak() ? 0 : 1;
}
