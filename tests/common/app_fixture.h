#pragma once

// AppFixture: the whole program started for a shop directory of its own, through a Program of its own made
// with recording characters and dialogs answered by FakeDialogs. start() runs the register's start-up;
// stop() ends the program's screens. The process's current directory is never touched: the program is
// handed its shop folder, as main() hands it the one of the command line.

#include "fake_dialogs.h"
#include "form.h"
#include "program.h"
#include "recording_characters.h"
#include "registration_screen.h"
#include "screen_registry.h"
#include "shop_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

struct AppFixture
{
    QTemporaryDir shop;
    // The shop folder the program is started for: the temporary shop unless a test chooses another.
    QString folder = shop.path();
    RecordingCharacters::Log characters;
    std::unique_ptr<Program> program;
    // The program's screens and dialogs, while it runs.
    ScreenRegistry* registry = nullptr;
    FakeDialogs* dialogs = nullptr;

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The shop directory before the program starts in it, for a test to lay files into.
    QString path(const QString& file = {}) const
    {
        return file.isEmpty() ? shop.path() : shop.filePath(file);
    }

    // The program's shop state, while it runs.
    ShopState& state() { return program->shop(); }

    // Starts with the recording characters, which write to `characters`.
    void start() { start(RecordingCharacters::factory(characters)); }
    // Starts with the characters that `factory` makes (the real ones, say).
    void start(Agent::Factory factory)
    {
        form::installFontSubstitutions();
        characters.clear();
        auto fakeDialogs = std::make_unique<FakeDialogs>();
        dialogs = fakeDialogs.get();
        program = std::make_unique<Program>(QDir(folder), std::move(fakeDialogs), std::move(factory));
        registry = &program->screens();
        program->start();
    }

    void stop()
    {
        registry = nullptr;
        dialogs = nullptr;
        program.reset();
        settle();
    }

    // The lessons' tests' six products, confirmed on the registration screen: 120, 150, 350, 252, 1000 and
    // 80 yen, whose sums make their cases. False when the screen refused them.
    bool registerLessonShop()
    {
        RegistrationScreen& list = registry->registrationScreen();
        const std::pair<const char*, const char*> products[] = {{"りんご", "120"},   {"バナナ", "150"},
                                                                {"べんとう", "350"}, {"ケーキ", "252"},
                                                                {"ほん", "1000"},    {"あめ", "80"}};
        for (int k = 1; k <= 6; ++k) {
            list.controls().nameBox(k)->setText(QString::fromUtf8(products[k - 1].first));
            list.controls().priceBox(k)->setText(QString::fromUtf8(products[k - 1].second));
        }
        const bool confirmed = list.confirm();
        settle();
        return confirmed;
    }

    // The log entries of one screen's character, without the screen's name.
    QStringList characterLog(const QString& host) const
    {
        QStringList entries;
        for (const QString& entry : characters.entries())
            if (entry.startsWith(host + QStringLiteral(": ")))
                entries << entry.mid(host.size() + 2);
        return entries;
    }
};
