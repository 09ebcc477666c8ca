#include "wav_file.h"

#include <QtEndian>

namespace {

void put32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray wavFile(const SpeechAudio& audio)
{
    const quint32 dataBytes = quint32(audio.samples.size() * 2);
    const quint32 rate = quint32(audio.sampleRate);
    QByteArray out;
    out.reserve(44 + qsizetype(dataBytes));
    out.append("RIFF");
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    put32(out, 16);       // size of the format chunk
    put16(out, 1);        // PCM
    put16(out, 1);        // mono
    put32(out, rate);     // samples a second
    put32(out, rate * 2); // bytes a second
    put16(out, 2);        // bytes a frame
    put16(out, 16);       // bits a sample
    out.append("data");
    put32(out, dataBytes);
    for (qint16 sample : audio.samples)
        put16(out, quint16(sample));
    return out;
}
