#pragma once

// PulseSink: a PulseAudio server of a test's own, with one null sink that is the default, recorded from its
// monitor. It runs in a runtime folder of its own, so it neither needs nor disturbs any other server on the
// machine, and ends with the object (or by itself once idle, should the test die first).
//
//     PulseSink sink;
//     if (const QString missing = sink.start(22050); !missing.isEmpty()) QSKIP(qPrintable(missing));
//     qputenv("PULSE_SERVER", sink.server().toUtf8());   // before the program opens its audio output
//     sink.startRecording(); ... sink.catchUp(); sink.stopRecording()    // the samples the sink played
//
// The monitor is recorded from the first startRecording() to the end, by one recorder: each recording after
// that is the part from its startRecording() on, and costs no recorder's start-up.

#include "stop_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <vector>

class PulseSink
{
public:
    ~PulseSink()
    {
        stopProcess(m_recorder);
        stopProcess(m_server);
    }

    // Starts the server with a mono 16-bit sink at `rate`; an empty string, or why it could not.
    QString start(int rate)
    {
        m_rate = rate;
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        m_pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
        m_parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
        if (pulseaudio.isEmpty() || m_pactl.isEmpty() || m_parec.isEmpty())
            return QStringLiteral(
                "needs pulseaudio, pactl and parec (packages pulseaudio, pulseaudio-utils)");
        if (!m_runtime.isValid() ||
            !QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return QStringLiteral("no runtime folder");
        const QString socket = m_runtime.filePath(QStringLiteral("native"));
        m_address = QStringLiteral("unix:") + socket;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            env.insert(QString::fromLatin1(name), m_runtime.path());
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(m_runtime.filePath(QStringLiteral("pulseaudio.log")));
        // -n: only the modules named here. Without rewinds the sink never takes back what it has already put
        // on its monitor when a stream joins in, so the monitor holds every sample played.
        m_server.start(
            pulseaudio,
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=20"),
             QStringLiteral("--use-pid-file=no"), QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=%1 rate=%2 channels=1 format=s16le norewinds=1")
                 .arg(sinkName())
                 .arg(rate),
             QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket)});
        if (!m_server.waitForStarted(10000))
            return m_server.errorString();
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
            if (QFile::exists(socket) && pactl({QStringLiteral("info")}))
                return {};
            if (m_server.state() == QProcess::NotRunning)
                break;
            QTest::qWait(100);
        }
        return QStringLiteral("the test's PulseAudio server did not come up; see ") +
               m_runtime.filePath(QStringLiteral("pulseaudio.log"));
    }

    QString server() const { return m_address; }
    static QString sinkName() { return QStringLiteral("pipora_test"); }

    // From here on, what the sink plays is recorded until stopRecording(); false if recording did not start.
    // The recorder starts with the first recording and goes on to the end.
    bool startRecording()
    {
        if (m_recorder.state() == QProcess::NotRunning && !startRecorder())
            return false;
        // What the sink played before this is in the recording already (catchUp() at the end of the last
        // one): whatever comes after this point was played from now on.
        m_from = recordedBytes();
        return true;
    }

    // Waits until what the sink has played is in the recording: on its way to the recorder (whose latency
    // is 10 ms), it is there once as much again has been recorded after it. False if the recorder stopped.
    bool catchUp() { return recordedFor(recordedMs() + kCatchUpMs); }

    // The samples recorded since startRecording(), up to now.
    std::vector<qint16> stopRecording()
    {
        QFile file(recording());
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_from))
            return {};
        const QByteArray bytes = file.read(recordedBytes() - m_from);
        std::vector<qint16> samples(size_t(bytes.size() / 2));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        return samples;
    }

private:
    // More than the recorder's latency and the sink's period together.
    static constexpr qint64 kCatchUpMs = 60;
    QString recording() const { return m_runtime.filePath(QStringLiteral("monitor.raw")); }
    // Whole samples only: the recorder may be half way through writing one.
    qint64 recordedBytes() const { return QFileInfo(recording()).size() / 2 * 2; }
    qint64 recordedMs() const { return recordedBytes() / 2 * 1000 / m_rate; }
    bool startRecorder()
    {
        const QString file = recording();
        QFile::remove(file);
        m_recorder.setStandardOutputFile(file);
        m_recorder.start(m_parec, {QStringLiteral("--server=") + m_address,
                                   QStringLiteral("--device=%1.monitor").arg(sinkName()),
                                   QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(m_rate),
                                   QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10"),
                                   QStringLiteral("--raw")});
        if (!m_recorder.waitForStarted(10000))
            return false;
        // Recording has begun once the recorder writes what the monitor gives: the null sink plays silence
        // while no stream plays, so samples come at once.
        return recordedFor(2 * kCatchUpMs);
    }
    // Waits until the recording is `ms` long; false if the recorder stopped first.
    bool recordedFor(qint64 ms) const
    {
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QTest::qWait(5)) {
            if (recordedMs() >= ms)
                return true;
            if (m_recorder.state() == QProcess::NotRunning)
                break;
        }
        return false;
    }
    bool pactl(const QStringList& arguments)
    {
        QProcess process;
        process.start(m_pactl, QStringList{QStringLiteral("--server=") + m_address} + arguments);
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    int m_rate = 22050;
    QTemporaryDir m_runtime;
    QString m_address;
    QString m_pactl;
    QString m_parec;
    QProcess m_server;
    QProcess m_recorder;
    qint64 m_from = 0; // where the recording since startRecording() begins in the recorder's file, in bytes
};
