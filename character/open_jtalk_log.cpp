#define PIPORA_SPEECH_LOG_DEFINITIONS
#include "open_jtalk_log.h"

#include "speech_log.h"

#include <QByteArray>

namespace {

// A message may come in pieces ("Warning: ", then its text); it is logged once its line is complete.
// Per thread: each speech engine runs on a thread of its own.
thread_local QByteArray pending;

void logComplete()
{
    qsizetype end = 0;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        if (!line.isEmpty())
            qCWarning(lcSpeech).noquote() << "Open JTalk:" << QString::fromUtf8(line);
    }
}

} // namespace

void flushOpenJTalkLog()
{
    // Some of the front end's warnings end without a new line: what is left after a step is a message too.
    pending += '\n';
    logComplete();
}

extern "C" int pipora_speech_vfprintf(FILE* stream, const char* format, va_list args)
{
    if (stream != stderr)
        return vfprintf(stream, format, args);
    va_list copy;
    va_copy(copy, args);
    const int size = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0)
        return size;
    QByteArray text(size, '\0');
    vsnprintf(text.data(), size_t(size) + 1, format, args);
    pending += text;
    logComplete();
    return size;
}

extern "C" int pipora_speech_fprintf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int size = pipora_speech_vfprintf(stream, format, args);
    va_end(args);
    return size;
}
