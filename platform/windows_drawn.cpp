#include "windows_drawn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How often the windows are looked at, and how long they are waited for at most.
constexpr int kPollMs = 20;
constexpr int kPatienceMs = 3000;

bool everyWindowDrawn()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::all_of(windows.cbegin(), windows.cend(), [](const QWidget* w) {
        // A window is drawn in the same turn of the event loop that reports it exposed.
        return !w->isVisible() || (w->windowHandle() && w->windowHandle()->isExposed());
    });
}

} // namespace

void whenEveryWindowDrawn(QObject* context, std::function<void()> work)
{
    auto* poll = new QTimer(context);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, work = std::move(work)] {
        if (!everyWindowDrawn() && !waited.hasExpired(kPatienceMs))
            return;
        poll->stop();
        poll->deleteLater();
        work();
    });
    poll->start(kPollMs);
}
