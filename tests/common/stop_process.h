#pragma once

// Ends a helper process a test started (a sound server, a recorder, a compositor, a print server): asks it to
// stop, and kills it if it has not within ten seconds.

#include <QProcess>

inline void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
