/*
 * Wraps a character collection so that requests land in a shared text log before they go to an
 * optional inner collection. Load logs the request, loads the inner character and creates one
 * recorder per identifier; Item then hands out that recorder, whose methods log with the host name
 * in front and forward. With no inner collection or character, the log entry is the only effect.
 * The two factories differ only in whether they supply an inner collection.
 */
#include "recording_characters.h"

namespace {

class RecordingCharacter : public Character
{
public:
    // `inner` (may be null) is the character each request is passed on to.
    RecordingCharacter(const QString& hostName, RecordingCharacters::Log& log, Character* inner)
        : m_prefix(hostName + QStringLiteral(": ")), m_log(log), m_inner(inner)
    {}

    void setTTSModeID(const QString& modeId) override
    {
        m_modeId = modeId;
        m_log.record(m_prefix + QStringLiteral("TTSModeID ") + modeId);
        if (m_inner)
            m_inner->setTTSModeID(modeId);
    }
    // Answered from the last mode set here, empty before that; the inner character is not asked.
    QString TTSModeID() const override { return m_modeId; }
    void MoveTo(int x, int y) override
    {
        m_log.record(m_prefix + QStringLiteral("MoveTo %1 %2").arg(x).arg(y));
        if (m_inner)
            m_inner->MoveTo(x, y);
    }
    void Show() override
    {
        m_log.record(m_prefix + QStringLiteral("Show"));
        if (m_inner)
            m_inner->Show();
    }
    void Speak(const QString& text) override
    {
        m_log.record(m_prefix + QStringLiteral("Speak ") + text);
        if (m_inner)
            m_inner->Speak(text);
    }
    void Speak(const QString& text, const QString& spoken) override
    {
        // Speech that adds nothing to the text takes the one-argument path, so it is logged once
        // and without the "(say ...)" part: "120円" spoken as "120円" gives "Speak 120円".
        if (spoken.isEmpty() || spoken == text) {
            Speak(text);
            return;
        }
        m_log.record(m_prefix + QStringLiteral("Speak ") + text + QStringLiteral(" (say ") + spoken + u')');
        if (m_inner)
            m_inner->Speak(text, spoken);
    }
    void Hide() override
    {
        m_log.record(m_prefix + QStringLiteral("Hide"));
        if (m_inner)
            m_inner->Hide();
    }

private:
    QString m_prefix;
    RecordingCharacters::Log& m_log;
    Character* m_inner;
    QString m_modeId;
};

} // namespace

RecordingCharacters::RecordingCharacters(const QString& hostName, Log& log, std::unique_ptr<Characters> inner)
    : m_hostName(hostName), m_log(log), m_inner(std::move(inner))
{}

RecordingCharacters::~RecordingCharacters() = default;

void RecordingCharacters::standBeside(QWidget* screen, const QList<QWidget*>& keepClear)
{
    if (m_inner)
        m_inner->standBeside(screen, keepClear);
}

void RecordingCharacters::Load(const QString& id, const QString& file)
{
    m_log.record(m_hostName + QStringLiteral(": Load ") + id + u' ' + file);
    if (m_inner)
        m_inner->Load(id, file);
    // A repeated Load is logged and forwarded again but keeps the first recorder, so pointers from
    // Item() stay valid. The inner Item() is asked only after the inner Load, when the character
    // can exist.
    if (!m_characters.count(id))
        m_characters.emplace(id, std::make_unique<RecordingCharacter>(m_hostName, m_log,
                                                                      m_inner ? m_inner->Item(id) : nullptr));
}

Character* RecordingCharacters::Item(const QString& id)
{
    // find() rather than operator[], which would insert a null entry and make a later Load skip
    // creating the recorder.
    const auto found = m_characters.find(id);
    return found == m_characters.end() ? nullptr : found->second.get();
}

Agent::Factory RecordingCharacters::factory(Log& log)
{
    return [&log](const QString& hostName) { return std::make_unique<RecordingCharacters>(hostName, log); };
}

Agent::Factory RecordingCharacters::around(Agent::Factory inner, Log& log)
{
    // The closure owns the inner factory but only refers to the log.
    return [inner = std::move(inner), &log](const QString& hostName) {
        return std::make_unique<RecordingCharacters>(hostName, log, inner(hostName));
    };
}
