#include "windows_drawn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How long the windows are waited for at most.
constexpr int kPatienceMs = 3000;

bool everyWindowDrawn()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::all_of(windows.cbegin(), windows.cend(), [](const QWidget* w) {
        // A window is drawn in the same turn of the event loop that reports it exposed.
        return !w->isVisible() || (w->windowHandle() && w->windowHandle()->isExposed());
    });
}

// Watches the application's windows being exposed (or shown) and looks again once each such event has
// been handled; runs the work the first time every visible window is drawn, or at the deadline.
class DrawnWatch final : public QObject
{
public:
    DrawnWatch(QObject* context, std::function<void()> work) : QObject(context), m_work(std::move(work))
    {
        qApp->installEventFilter(this);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &DrawnWatch::done);
        m_deadline.start(kPatienceMs);
        lookSoon(); // the windows may all be drawn already
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Expose:
        case QEvent::Show:
        case QEvent::Hide:
            if (watched->isWindowType() || watched->isWidgetType())
                lookSoon();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void lookSoon()
    {
        if (m_looking || m_finished)
            return;
        m_looking = true;
        // After the event has been handled: a window is drawn in the turn that reports it exposed.
        QTimer::singleShot(0, this, [this] {
            m_looking = false;
            if (everyWindowDrawn())
                done();
        });
    }

    void done()
    {
        if (m_finished)
            return;
        m_finished = true;
        qApp->removeEventFilter(this);
        m_deadline.stop();
        deleteLater();
        m_work();
    }

    std::function<void()> m_work;
    QTimer m_deadline;
    bool m_looking = false;
    bool m_finished = false;
};

} // namespace

void whenEveryWindowDrawn(QObject* context, std::function<void()> work)
{
    new DrawnWatch(context, std::move(work));
}
