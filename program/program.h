#pragma once

// Program: the one owner of what pipora's screens share.
//
// main() makes one for the shop folder the command line chose; it holds the shop's state (with that folder),
// the dialogs and the screen registry, which keeps the character factory and hands each screen, in its
// constructor, what that screen needs of these three and itself as the screens' navigator. Nothing of it is
// reachable from anywhere else: a test makes a Program of its own with fake dialogs and recording characters,
// and two Programs in one process share nothing.

#include "character.h"
#include "dialogs.h"
#include "screen_registry.h"
#include "shop_state.h"

#include <QDir>

#include <memory>

class Program
{
public:
    // The shop in `shopFolder`, with the real dialogs and characters.
    explicit Program(const QDir& shopFolder);
    Program(const QDir& shopFolder, std::unique_ptr<Dialogs> dialogs, Agent::Factory characters);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Opens the register, the start-up screen; its load handler shows the registration screen in front. The
    // register is then filled from the saved catalogue, without waiting for the registration's confirm.
    void start();
    // Brings the register to the front, out of the task bar if it was minimised: what a second start in
    // the same shop asks of this program.
    void comeForward();

    ShopState& shop() { return m_shop; }
    Dialogs& dialogs() { return *m_dialogs; }
    ScreenRegistry& screens() { return m_screens; }

private:
    ShopState m_shop;
    std::unique_ptr<Dialogs> m_dialogs;
    // Declared last: its screens go before the state and the dialogs they hold references to.
    ScreenRegistry m_screens;
};
