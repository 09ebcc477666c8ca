#pragma once

// One pipora per shop folder.
//
// Two programs on one shop would each keep their own catalogue edits and save over each other, and a
// second start, from the menu or a double click, opened a second register exactly on top of the first. So
// the program that starts first in a shop holds that shop's lock for as long as it runs; a later start in
// the same folder finds the lock held, asks the first program to come forward and ends. A start in another
// folder takes that folder's own lock and runs as usual.
//
// The lock is a QLockFile in the user's runtime folder, named after the shop folder's real path (so a link
// or a relative path to the same folder is the same shop), never in the shop folder itself, which may be
// read-only or shared by two users. A program that crashed leaves its lock file behind; QLockFile sees that
// the process it names is gone and the next start takes the lock over. The request to come forward is a
// byte appended to a wake file beside the lock, which the first program watches (QFileSystemWatcher) once its
// windows are drawn: nothing of it costs start-up time, and both work wherever Qt Core does.

#include <QString>

#include <functional>
#include <memory>

class QFileSystemWatcher;
class QLockFile;

class ShopLock
{
public:
    enum class Claim
    {
        Ours,           // this program holds the shop: run
        AnotherProgram, // a running program holds it and has been asked to come forward: end
        Unguarded,      // no lock can be made (no writable runtime folder): run without one
    };

    // The lock of `shopFolder`, kept in `lockFolder`.
    ShopLock(const QString& shopFolder, const QString& lockFolder = runtimeFolder());
    ~ShopLock();
    ShopLock(const ShopLock&) = delete;
    ShopLock& operator=(const ShopLock&) = delete;

    Claim claim();

    // Once claimed (Ours): calls `comeForward` whenever a later start in the same shop asks for it, and at
    // once when one asked while this program was starting.
    void listen(std::function<void()> comeForward);

    QString lockFile() const { return m_lockPath; }

    // The user's runtime folder (XDG_RUNTIME_DIR on Linux).
    static QString runtimeFolder();

private:
    void woken();

    QString m_lockPath;
    QString m_wakePath;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::function<void()> m_comeForward;
};
