#include "report_charts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include <optional>

namespace {

Q_LOGGING_CATEGORY(lcReport, "pipora.report")

constexpr const char* FileName = "libpipora-report-charts.so";

struct Entries
{
    ReportCharts::Make make = nullptr;
    ReportCharts::Show show = nullptr;
};

// Installed in lib/pipora/ beside the program's bin/, or in the build tree when run from there.
QStringList candidates()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/pipora/") +
                                 QLatin1String(FileName));
#ifdef PIPORA_REPORT_CHARTS_IN_BUILD
    files << QStringLiteral(PIPORA_REPORT_CHARTS_IN_BUILD);
#endif
    return files;
}

const Entries& entries()
{
    // Process-wide: opened at the first report and never unloaded; a failure is logged once, not retried.
    static const Entries found = [] {
        QStringList failures;
        for (const QString& file : candidates()) {
            QLibrary library(file);
            if (!library.load()) {
                failures << library.errorString();
                continue;
            }
            Entries e{reinterpret_cast<ReportCharts::Make>(library.resolve(PIPORA_REPORT_CHARTS_MAKE)),
                      reinterpret_cast<ReportCharts::Show>(library.resolve(PIPORA_REPORT_CHARTS_SHOW))};
            if (e.make && e.show)
                return e;
            failures << file + QStringLiteral(": no entry points");
            library.unload();
        }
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
