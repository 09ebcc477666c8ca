// pipora-say TEXT [-o FILE.wav] [--style happy|normal] [--reading KANA]
//
// Says TEXT with the character's speech pipeline: prints the reading Open JTalk gives it, each accent phrase
// with its accent type and length in morae ("リンゴ[0/3] …"), then writes the audio as a 16-bit mono WAV
// file, or plays it on the default audio output as it is made when no file is given. With --reading, TEXT's
// first word (a product's name) is said as that reading, as the character says a product whose reading a
// parent gave on the registration screen ("特売品 120円" --reading とくばいひん: トクバイヒン 120円).

#include "audio_player.h"
#include "pcm_output.h"
#include "product_reading.h"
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
        QStringLiteral("style"),
        QStringLiteral("Say everything in one style of the voice: happy or normal. Without it, as the "
                       "character: corrections (…たりないよ, …おおいよ) normal, the rest happy."),
        QStringLiteral("style"), QStringLiteral("happy"));
    const QCommandLineOption readingOption(
        QStringLiteral("reading"),
        QStringLiteral("Say TEXT's first word (a product's name) as <kana> (hiragana or katakana), as the "
                       "character says a product whose reading a parent gave."),
        QStringLiteral("kana"));
    parser.addOption(outputOption);
    parser.addOption(styleOption);
    parser.addOption(readingOption);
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
    QString text = words.join(u' ');
    if (parser.isSet(readingOption)) {
        const ProductReading::ReadingCheck reading = ProductReading::check(parser.value(readingOption));
        if (reading.problem != ProductReading::Problem::None) {
            err << "pipora-say: a reading is kana only (hiragana, katakana, the long-vowel mark, blanks), at "
                   "most "
                << ProductReading::Limit << " characters" << Qt::endl;
            return 2;
        }
        // The name is the text up to its first blank; the price after it stays as it was written.
        const qsizetype blank = text.indexOf(u' ');
        if (!reading.cleaned.isEmpty())
            text = ProductReading::spokenForm(reading.cleaned) + (blank < 0 ? QString() : text.mid(blank));
    }

    SpeechEngine::Options options;
    options.style =
        style == QLatin1String("normal") ? SpeechEngine::Style::Normal : SpeechEngine::Style::Happy;
    // Without --style, as the character says it: a gentle correction in the normal voice, the rest happy.
    options.normalForCorrections = !parser.isSet(styleOption);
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
