/*
 * Turns each request made of a character or its collection into one line of text in a shared log,
 * so a test can compare the whole sequence; a character enters the collection through Load and is
 * then reached through Item, and both levels write to the same log, which keeps their requests in
 * one order.
 */
#include "recording_characters.h"

namespace {

class RecordingCharacter : public Character
{
public:
    RecordingCharacter(const QString& hostName, RecordingCharacters::Log& log)
        : m_prefix(hostName + QStringLiteral(": ")), m_log(log)
    {}

    void setTTSModeID(const QString& modeId) override
    {
        // Kept as well as logged, so that TTSModeID() can give it back; reading it leaves no
        // entry.
        m_modeId = modeId;
        m_log.record(m_prefix + QStringLiteral("TTSModeID ") + modeId);
    }
    QString TTSModeID() const override { return m_modeId; }
    void MoveTo(int x, int y) override
    {
        m_log.record(m_prefix + QStringLiteral("MoveTo %1 %2").arg(x).arg(y));
    }
    void Show() override { m_log.record(m_prefix + QStringLiteral("Show")); }
    void Speak(const QString& text) override { m_log.record(m_prefix + QStringLiteral("Speak ") + text); }
    void Hide() override { m_log.record(m_prefix + QStringLiteral("Hide")); }

private:
    QString m_prefix;
    RecordingCharacters::Log& m_log;
    QString m_modeId;
};

} // namespace

RecordingCharacters::RecordingCharacters(const QString& hostName, Log& log) : m_hostName(hostName), m_log(log)
{}

RecordingCharacters::~RecordingCharacters() = default;

void RecordingCharacters::Load(const QString& id, const QString& file)
{
    m_log.record(m_hostName + QStringLiteral(": Load ") + id + u' ' + file);
    // A repeated Load of an identifier is logged again but keeps the first character, with its
    // mode, so pointers already handed out by Item() stay valid.
    if (!m_characters.count(id))
        m_characters.emplace(id, std::make_unique<RecordingCharacter>(m_hostName, m_log));
}

Character* RecordingCharacters::Item(const QString& id)
{
    const auto found = m_characters.find(id);
    // The collection keeps ownership: the pointer is good only while the collection lives.
    return found == m_characters.end() ? nullptr : found->second.get();
}

Agent::Factory RecordingCharacters::factory(Log& log)
{
    return [&log](const QString& hostName) { return std::make_unique<RecordingCharacters>(hostName, log); };
}
