#pragma once

// Amounts never lose digits: a control showing an amount keeps its designed font while its text fits its
// box, and takes a smaller size of the same face, just small enough, when it does not (11000 handed over,
// -32768 on the receipt). Nothing about the box changes: not its size, not its alignment.
//
// TextFit::keep(control) remembers the control's current font as the designed one. One-line and multi-line
// text boxes follow their text by themselves; a label is fitted again by TextFit::refit(label) after its
// caption was written. Companions take the same font as the control, so a list of names stays line for line
// beside its list of prices; only the control's own text decides the size.

#include <QFont>
#include <QObject>

#include <initializer_list>

class QWidget;

namespace form {

class TextFit final : public QObject
{
    Q_OBJECT

public:
    // Below this size a text is left to the box's own handling rather than made unreadable.
    static constexpr qreal SmallestPoints = 6;

    static TextFit* keep(QWidget* control, std::initializer_list<QWidget*> companions = {});
    // Fits the control again (and its companions); a control not kept is left alone.
    static void refit(QWidget* control);

    // Whether every line of the control's text shows whole at `font`.
    static bool fits(const QWidget* control, const QFont& font);
    // The width one line of text has inside the control, in pixels.
    static qreal lineWidth(const QWidget* control);

    // The designed font at scale 1; the control shows it at its form's scale (form::scaleOf).
    QFont designedFont() const { return m_designed; }
    void refit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextFit(QWidget* control, std::initializer_list<QWidget*> companions);
    // The widest line of `text` at `font`, the designed font at the form's scale. The width of each line is
    // kept, so a text that changed only from some line on (a list's new line, its last taken back) measures
    // only the lines from there: a long list costs no more to fit than a short one.
    qreal widestKept(const QString& text, const QFont& font);

    QWidget* m_control;
    QList<QWidget*> m_companions;
    QFont m_designed;
    QFont m_measuredFont;
    QString m_measuredText;
    QList<qreal> m_lineWidths; // of m_measuredText at m_measuredFont, line by line
};

} // namespace form
