#pragma once

// AppFixture: the whole program started in a shop directory of its own, with a recording character and
// dialogs answered by FakeDialogs. start() runs the register's start-up; stop() ends the program's screens.

#include "fake_dialogs.h"
#include "form.h"
#include "recording_characters.h"
#include "screen_registry.h"
#include "shop_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

struct AppFixture
{
    QTemporaryDir shop;
    QString previousDir = QDir::currentPath();
    std::unique_ptr<ScreenRegistry> registry;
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

    void start()
    {
        form::installFontSubstitutions();
        RecordingCharacters::install();
        RecordingCharacters::clearLog();
        QDir::setCurrent(shop.path());
        ShopState::global() = ShopState();
        dialogs = FakeDialogs::install();
        registry = std::make_unique<ScreenRegistry>();
        screens::setRegistry(registry.get());
        registry->registerScreen();
    }

    void stop()
    {
        registry.reset();
        screens::setRegistry(nullptr);
        settle();
        QDir::setCurrent(previousDir);
    }

    // The log entries of one screen's character, without the screen's name.
    static QStringList characterLog(const QString& host)
    {
        QStringList entries;
        for (const QString& entry : RecordingCharacters::log())
            if (entry.startsWith(host + QStringLiteral(": ")))
                entries << entry.mid(host.size() + 2);
        return entries;
    }
};
