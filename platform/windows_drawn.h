#pragma once

#include <functional>

class QObject;

// Runs `work` once, from the event loop, as soon as every visible top-level window has been drawn for the
// first time, or after three seconds should one never be. Start-up uses it to do whatever the first paint
// does not need (the window icon, the speaking character's warm-up) right after that paint. Nothing runs if
// `context` is destroyed first.
void whenEveryWindowDrawn(QObject* context, std::function<void()> work);
