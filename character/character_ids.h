#pragma once

// The identifiers of the shop's speaking character, the one home of each: the screens load the character
// and choose its voice with them, the speech engine knows its voice by the mode, and the tests use them.

#include <QString>

namespace Agent {

// The character the register and the change screen load: its identifier, the character file named for it,
// and the speech mode of its Japanese voice.
inline const QString ShopCharacterId = QStringLiteral("mic");
inline const QString ShopCharacterFile = QStringLiteral("c:\\windows\\msagent\\mic.acs");
inline const QString JapaneseSpeechMode = QStringLiteral("{a778e060-a936-11d1-B17B-0020AFED142E}");

} // namespace Agent
