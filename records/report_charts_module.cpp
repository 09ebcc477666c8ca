// libpipora-report-charts.so: the report's charts (report_charts.h), the only code of the program that uses
// Qt Charts. Only its two entry points are exported.

#include "report_charts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QWidget>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace {

// The legend starts hidden; the level chart turns it back on when it has several lines to tell
// apart.
QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

// An axis of counts from 0 to `most` ticks at whole numbers only: "1, 1, 2" never shows.
void wholeTicks(QValueAxis* axis, int most)
{
    // The step grows by 5 while more than 40 steps would fit, else by 2, until at most 8 whole
    // steps fit. For 14 it becomes 2, with ticks at 0, 2 … 14; for 100 it goes 5, 10, 20 and gives
    // 6 ticks. `most` has to be at least 1, which the defaults in Figures provide.
    int step = 1;
    while (most / step > 8)
        step *= most / step > 40 ? 5 : 2;
    // Rounded up to a multiple of the step so that the highest value stays inside: 17 with step 2
    // gives 18, and 18 / 2 + 1 = 10 ticks.
    const int top = (most + step - 1) / step * step;
    axis->setRange(0, top);
    axis->setTickCount(top / step + 1);
}

} // namespace

extern "C" __attribute__((visibility("default"))) QWidget* pipora_report_charts_make(QWidget* parent)
{
    auto* charts = new QWidget(parent);
    charts->setObjectName(QStringLiteral("reportCharts"));
    auto* layout = new QHBoxLayout(charts);
    layout->setContentsMargins(0, 0, 0, 0);
    // pipora_report_charts_show finds the views by these object names, so both places must change
    // together. The list order is the order from left to right.
    for (const char* name : {"attemptsChart", "shareChart", "levelChart"}) {
        auto* view = new QChartView;
        view->setObjectName(QLatin1String(name));
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(260, 200);
        layout->addWidget(view);
    }
    return charts;
}

extern "C" __attribute__((visibility("default"))) void
pipora_report_charts_show(QWidget* charts, const ReportCharts::Figures& f)
{
    QChart* attempts = newChart(QStringLiteral("1日の回数"));
    auto* set = new QBarSet(QStringLiteral("回数"));
    set->setColor(QColor(0x3f6fb0));
    for (int n : f.attempts)
        *set << n;
    auto* bars = new QBarSeries;
    bars->append(set);
    // The series and the axes have to be in the chart before attachAxis() can join them; the chart
    // owns them from then on.
    attempts->addSeries(bars);
    auto* dayAxis = new QBarCategoryAxis;
    dayAxis->append(f.days);
    auto* countAxis = new QValueAxis;
    countAxis->setRange(0, f.mostAttempts);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    wholeTicks(countAxis, f.mostAttempts);
    attempts->addAxis(dayAxis, Qt::AlignBottom);
    attempts->addAxis(countAxis, Qt::AlignLeft);
    bars->attachAxis(dayAxis);
    bars->attachAxis(countAxis);

    QChart* share = newChart(QStringLiteral("1回目で正解 (%)"));
    auto* shareLine = new QLineSeries;
    shareLine->setColor(QColor(0x2e9b4f));
    shareLine->setPointsVisible(true);
    // A bar category axis centres category i on x = i, so the index into firstTry puts the point
    // over the day with the same index in f.days.
    for (qsizetype i = 0; i < f.firstTry.size(); ++i)
        shareLine->append(qreal(i), f.firstTry.at(i));
    share->addSeries(shareLine);
    auto* shareDays = new QBarCategoryAxis;
    shareDays->append(f.days);
    auto* shareAxis = new QValueAxis;
    shareAxis->setRange(0, 100);
    shareAxis->setLabelFormat(QStringLiteral("%d"));
    share->addAxis(shareDays, Qt::AlignBottom);
    share->addAxis(shareAxis, Qt::AlignLeft);
    shareLine->attachAxis(shareDays);
    shareLine->attachAxis(shareAxis);

    QChart* level = newChart(QStringLiteral("段階の移り変わり"));
    auto* levelAxis = new QValueAxis;
    auto* levelDays = new QBarCategoryAxis;
    levelDays->append(f.levelDays);
    levelAxis->setRange(0, f.highestLevel);
    levelAxis->setLabelFormat(QStringLiteral("%d"));
    wholeTicks(levelAxis, f.highestLevel);
    level->addAxis(levelDays, Qt::AlignBottom);
    level->addAxis(levelAxis, Qt::AlignLeft);
    for (const ReportCharts::Figures::Line& l : f.levels) {
        auto* line = new QLineSeries;
        line->setName(l.name);
        line->setPointsVisible(true);
        level->addSeries(line);
        line->attachAxis(levelDays);
        line->attachAxis(levelAxis);
        line->append(l.steps);
    }
    if (f.levels.size() > 1)
        level->legend()->show();

    const QList<QChartView*> views = charts->findChildren<QChartView*>();
    for (QChart* chart : {attempts, share, level}) {
        const char* name = chart == attempts ? "attemptsChart" : chart == share ? "shareChart" : "levelChart";
        QChartView* view = nullptr;
        for (QChartView* v : views)
            if (v->objectName() == QLatin1String(name))
                view = v;
        // The new chart has no owner until a view takes it, so it is deleted when its view is not
        // found.
        if (!view) {
            delete chart;
            continue;
        }
        // setChart() hands the new chart to the view and releases the previous one to the caller;
        // without the delete, the old charts would pile up with every child shown.
        QChart* old = view->chart();
        view->setChart(chart);
        delete old;
    }
}
