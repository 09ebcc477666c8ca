/*
 * Reaches the report's charts through a library opened at run time, so the program works without
 * it. Both functions go through entries(), which looks the library up on the first call and keeps
 * the two pointers; when loading failed, make() answers null and show() does nothing.
 */
#include "report_charts.h"

#include "program_module.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcReport, "pipora.report")

constexpr const char* FileName = "libpipora-report-charts.so";

struct Entries
{
    ReportCharts::Make make = nullptr;
    ReportCharts::Show show = nullptr;
};

const Entries& entries()
{
    // Process-wide: opened at the first report and never unloaded; a failure is logged once, not retried.
    static const Entries found = [] {
        QStringList files = ProgramModule::installed(FileName);
#ifdef PIPORA_REPORT_CHARTS_IN_BUILD
        files << QStringLiteral(PIPORA_REPORT_CHARTS_IN_BUILD);
#endif
        QStringList failures;
        // The addresses come in the order of the names, make at 0 and show at 1; the casts check
        // nothing, so both orders must change together.
        if (const auto entries =
                ProgramModule::open(files, {PIPORA_REPORT_CHARTS_MAKE, PIPORA_REPORT_CHARTS_SHOW}, failures))
            return Entries{reinterpret_cast<ReportCharts::Make>(entries->at(0)),
                           reinterpret_cast<ReportCharts::Show>(entries->at(1))};
        qCWarning(lcReport).noquote() << "report charts not loaded; the report shows its tables alone:"
                                      << failures.join(QStringLiteral("; "));
        return Entries{};
    }();
    return found;
}

} // namespace

namespace ReportCharts {

QWidget* make(QWidget* parent)
{
    return entries().make ? entries().make(parent) : nullptr;
}

void show(QWidget* charts, const Figures& figures)
{
    if (charts && entries().show)
        entries().show(charts, figures);
}

} // namespace ReportCharts
