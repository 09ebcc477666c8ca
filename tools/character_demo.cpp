// pipora-character-demo [--loop] [TEXT]
//
// Shows the built-in character beside a plain window standing in for a screen and lets it say TEXT
// (default: a price announcement), then quits. With --loop it keeps talking, for screenshots and for
// checking new artwork.

#include "character.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the speaking character."));
    parser.addHelpOption();
    const QCommandLineOption loopOption(QStringLiteral("loop"), QStringLiteral("Keep talking until closed."));
    parser.addOption(loopOption);
    parser.addPositionalArgument(QStringLiteral("text"), QStringLiteral("What the character says."));
    parser.process(app);
    const QString text = parser.positionalArguments().isEmpty() ? QStringLiteral("りんご 120円")
                                                                : parser.positionalArguments().join(u' ');

    QLabel screen;
    screen.setWindowTitle(QStringLiteral("pipora"));
    screen.setStyleSheet(QStringLiteral("background: #dfe9f3;"));
    screen.setGeometry(60, 60, 640, 420);
    screen.show();

    std::unique_ptr<Characters> characters = Agent::realCharacters()(QStringLiteral("demo"));
    characters->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    Character* character = characters->Item(Agent::ShopCharacterId);
    character->setTTSModeID(Agent::JapaneseSpeechMode);

    // One announcement as the register makes it: move beside the screen, show, speak, hide.
    auto announce = [&] {
        character->MoveTo(screen.x() + 5, screen.y() + 56);
        character->Show();
        character->Speak(text);
        if (!parser.isSet(loopOption))
            character->Hide();
    };
    QTimer::singleShot(300, &app, announce);
    QTimer repeat;
    QObject::connect(&repeat, &QTimer::timeout, &app, [&] { character->Speak(text); });
    if (parser.isSet(loopOption))
        repeat.start(2500);
    else
        QTimer::singleShot(300 + 6000, &app, &QApplication::quit);
    return app.exec();
}
