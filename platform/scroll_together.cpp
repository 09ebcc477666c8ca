/*
 * Signal connections alone keep the lists level: each list's bar drives the others, and the
 * optional shared bar drives the first list. The circle comes to rest because setting a bar to the
 * value it already has emits nothing.
 */
#include "scroll_together.h"

#include <QList>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace form {

void scrollTogether(std::initializer_list<QPlainTextEdit*> lists, QScrollBar* bar)
{
    const QList<QPlainTextEdit*> all(lists);
    for (QPlainTextEdit* from : all)
        for (QPlainTextEdit* to : all) {
            if (to == from)
                continue;
            QObject::connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to->verticalScrollBar(),
                             &QScrollBar::setValue);
            // Scrolling to keep the text cursor in view moves the bar without its signal.
            QObject::connect(from, &QPlainTextEdit::updateRequest, to, [from, to](const QRect&, int dy) {
                // dy is 0 for a mere repaint; only a real scroll is passed on.
                if (dy != 0)
                    to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
            });
        }
    if (!bar || all.isEmpty())
        return;

    QScrollBar* const first = all.first()->verticalScrollBar();
    const auto follow = [bar, all, first] {
        // The longest list sets the range: maxima of 4 and 7 give a bar from 0 to 7.
        int maximum = 0;
        for (const QPlainTextEdit* list : all)
            maximum = std::max(maximum, list->verticalScrollBar()->maximum());
        // Changing the range can clamp the bar's value, and that signal would scroll the first
        // list.
        const QSignalBlocker quiet(bar);
        bar->setRange(0, maximum);
        bar->setPageStep(first->pageStep());
        bar->setSingleStep(1);
        bar->setValue(first->value());
        bar->setVisible(maximum > 0);
    };
    for (const QPlainTextEdit* list : all) {
        QObject::connect(list->verticalScrollBar(), &QScrollBar::rangeChanged, bar, follow);
        QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, bar, follow);
    }
    // The first list takes the others along.
    QObject::connect(bar, &QScrollBar::valueChanged, first, &QScrollBar::setValue);
    // Sets the bar up now, as no signal may come before the first change.
    follow();
}

} // namespace form
