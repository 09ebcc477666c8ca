#pragma once

// The report's three charts, drawn with Qt Charts by the module libpipora-report-charts.so. Qt Charts and the
// OpenGL libraries it brings cost every start of the program about 2 ms of loading and relocating, for a
// screen only an adult opens now and then: the report loads the module when it is first opened, and the
// program itself never links Qt Charts. The module only draws; the report works the figures out.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QWidget;

namespace ReportCharts {

// What the three charts show, worked out by the report from a child's records.
struct Figures
{
    QStringList days;       // the latest days with attempts, as "M/d", oldest first
    QList<int> attempts;    // per day
    int mostAttempts = 1;   // the top of the count axis
    QList<double> firstTry; // per day, the share right on the first try in percent
    QStringList levelDays;  // the days a level was reached on, as "M/d"
    int highestLevel = 1;
    struct Line
    {
        QString name;         // the lesson as an adult reads it
        QList<QPointF> steps; // (index into levelDays, level)
    };
    QList<Line> levels; // one line a lesson
};

// The module's entry points, as the report resolves them.
using Make = QWidget* (*)(QWidget* parent);
using Show = void (*)(QWidget* charts, const Figures& figures);
#define PIPORA_REPORT_CHARTS_MAKE "pipora_report_charts_make"
#define PIPORA_REPORT_CHARTS_SHOW "pipora_report_charts_show"

// The three charts side by side in one widget, or nullptr when the module cannot be loaded (the report then
// shows its tables alone). The module is loaded once and stays loaded.
QWidget* make(QWidget* parent = nullptr);
// Shows `figures` in a widget make() answered.
void show(QWidget* charts, const Figures& figures);

} // namespace ReportCharts
