// pipora-say TEXT [-o FILE.wav] [--style happy|normal]
//
// Says TEXT with the character's speech pipeline: prints the reading Open JTalk gives it, each accent phrase
// with its accent type and length in morae ("リンゴ[0/3] …"), then writes the audio as a 16-bit mono WAV
// file, or plays it on the default audio output as it is made when no file is given.

#include "audio_player.h"
#include "pcm_output.h"
#include "speech_engine.h"
#include "speech_stream.h"
#include "wav_file.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <thread>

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
    const QCommandLineOption styleOption(
        QStringLiteral("style"), QStringLiteral("The voice's style: happy (the character's) or normal."),
        QStringLiteral("style"), QStringLiteral("happy"));
    parser.addOption(outputOption);
    parser.addOption(styleOption);
    parser.addPositionalArgument(QStringLiteral("text"), QStringLiteral("The text to say."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList words = parser.positionalArguments();
    const QString style = parser.value(styleOption);
    if (words.isEmpty() || (style != QLatin1String("happy") && style != QLatin1String("normal"))) {
        err << parser.helpText();
        return 2;
    }
    const QString text = words.join(u' ');

    SpeechEngine::Options options;
    options.style =
        style == QLatin1String("normal") ? SpeechEngine::Style::Normal : SpeechEngine::Style::Happy;
    SpeechEngine engine(options);
    out << engine.accentPhrases(text) << Qt::endl;
    if (!engine.canSpeak())
        err << "pipora-say: no Japanese voice or dictionary available; the audio is silent" << Qt::endl;

    if (parser.isSet(outputOption)) {
        const SpeechAudio audio = engine.synthesize(text);
        QFile file(parser.value(outputOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(wavFile(audio)) < 0 || !file.flush()) {
            err << "pipora-say: cannot write " << file.fileName() << ": " << file.errorString() << Qt::endl;
            return 1;
        }
        return engine.canSpeak() ? 0 : 1;
    }

    // Played while it is made, as the character plays it: the vocoder on a thread of its own.
    std::unique_ptr<SpeechEngine::Utterance> utterance = engine.prepare(text);
    auto stream =
        std::make_shared<SpeechStream>(engine.sampleRate(), utterance ? utterance->sampleCount() : 0);
    std::thread vocoder([&] {
        std::vector<qint16> samples;
        while (utterance && !utterance->atEnd()) {
            samples.clear();
            utterance->vocode(16, samples);
            stream->append(samples.data(), samples.size());
        }
        stream->finish();
    });
    AudioPlayer player;
    QObject::connect(&player, &AudioPlayer::finished, &app, &QCoreApplication::quit);
    player.play(stream);
    if (player.isPlaying())
        app.exec();
    vocoder.join();
    // The output is opened while the clip is handed over; without one the clip has played on the clock.
    if (stream->sampleCount() > 0 && !PcmOutput::instance().available())
        err << "pipora-say: no audio output device; nothing played" << Qt::endl;
    return engine.canSpeak() ? 0 : 1;
}
