#include "recording_characters.h"

namespace {

QStringList& sharedLog()
{
    static QStringList log;
    return log;
}

class RecordingCharacter : public Character
{
public:
    explicit RecordingCharacter(const QString& hostName) : m_prefix(hostName + QStringLiteral(": ")) {}

    void setTTSModeID(const QString& modeId) override
    {
        m_modeId = modeId;
        RecordingCharacters::record(m_prefix + QStringLiteral("TTSModeID ") + modeId);
    }
    QString TTSModeID() const override { return m_modeId; }
    void MoveTo(int x, int y) override
    {
        RecordingCharacters::record(m_prefix + QStringLiteral("MoveTo %1 %2").arg(x).arg(y));
    }
    void Show() override { RecordingCharacters::record(m_prefix + QStringLiteral("Show")); }
    void Speak(const QString& text) override
    {
        RecordingCharacters::record(m_prefix + QStringLiteral("Speak ") + text);
    }
    void Hide() override { RecordingCharacters::record(m_prefix + QStringLiteral("Hide")); }

private:
    QString m_prefix;
    QString m_modeId;
};

} // namespace

RecordingCharacters::RecordingCharacters(const QString& hostName) : m_hostName(hostName) {}

RecordingCharacters::~RecordingCharacters() = default;

void RecordingCharacters::Load(const QString& id, const QString& file)
{
    record(m_hostName + QStringLiteral(": Load ") + id + u' ' + file);
    if (!m_characters.count(id))
        m_characters.emplace(id, std::make_unique<RecordingCharacter>(m_hostName));
}

Character* RecordingCharacters::Item(const QString& id)
{
    const auto found = m_characters.find(id);
    return found == m_characters.end() ? nullptr : found->second.get();
}

void RecordingCharacters::install()
{
    Agent::setFactory(
        [](const QString& hostName) { return std::make_unique<RecordingCharacters>(hostName); });
}

void RecordingCharacters::uninstall()
{
    Agent::setFactory({});
}

QStringList RecordingCharacters::log()
{
    return sharedLog();
}

void RecordingCharacters::clearLog()
{
    sharedLog().clear();
}

void RecordingCharacters::record(const QString& entry)
{
    sharedLog().append(entry);
}
