#pragma once

// The report, for the adult (reached from 設定): per child, the attempts per day and the share right on the
// first try, the level over time (charts drawn by a module of their own, report_charts.h), the mistakes that
// come back and the last twenty attempts; and the class overview, one row a child. It prints on the default
// printer (or, with none, saves a PDF), saves a PDF, and exports every attempt as CSV (UTF-8 with a BOM, for
// a spreadsheet in Japan) into the documents folder, as the receipt saves its PDF. Only adults see these
// figures: the child's own screens show none.

#include "printing.h"
#include "records_store.h"

#include <QDialog>
#include <QDir>

class Dialogs;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The figures a report shows, read at once so that the screen and the printout show the same.
struct ReportData
{
    QList<Records::Child> children; // the guest first, then the shop's children
    Records::ChildReport child;
    QList<Records::OverviewRow> overview;
};

namespace ReportTexts {
// "2025-04-01 17:30" in local time.
QString when(const QDateTime& utc);
// The lesson as an adult reads it (Records::lessonName): おつり, おきゃくさん, おかいもの.
QString lesson(const QString& id);
// The mistakes, a line each.
QStringList mistakes(const Records::Mistakes& m);
// The columns and rows of the last attempts and of the class overview.
QStringList recentHeader();
QStringList recentRow(const Records::Attempt& a);
QStringList overviewHeader();
QStringList overviewRow(const Records::OverviewRow& row);
} // namespace ReportTexts

// The report on paper: the child's page, then the class overview.
class ReportPrintout final : public Printout
{
public:
    explicit ReportPrintout(ReportData data) : m_data(std::move(data)) {}
    QString title() const override;
    int pageCount(const PageArea& area) const override;
    void paintPage(QPainter& painter, const PageArea& area, int page) const override;

private:
    ReportData m_data;
};

class ReportScreen final : public QDialog
{
    Q_OBJECT

public:
    ReportScreen(QDir folder, Dialogs& dialogs, QWidget* parent = nullptr);

    struct Controls
    {
        QComboBox* childBox = nullptr; // the guest, then the children; data: the child's id
        QTabWidget* tabs = nullptr;
        QWidget* charts = nullptr; // the three charts (report_charts.h); none when their module is missing
        QLabel* mistakes = nullptr;
        QTableWidget* recent = nullptr;
        QTableWidget* overview = nullptr;
        QPushButton* printButton = nullptr;
        QPushButton* pdfButton = nullptr;
        QPushButton* csvButton = nullptr;
        QPushButton* closeButton = nullptr;
    };
    const Controls& controls() const { return m_controls; }
    const ReportData& data() const { return m_data; }

    // Shows child `id`'s report (the guest's for Records::Guest).
    void showChild(qint64 id);
    // Saves every attempt as CSV in `folder`, answering the file written; refused when the records cannot
    // be read or the file cannot be written (no file is left behind then).
    Outcome<QString> exportCsv(const QString& folder);
    // The buttons: the outcome is told in a message box.
    void print();
    void savePdf();
    void saveCsv();

private:
    bool load(qint64 child);
    void showCharts();
    void showTables();

    QDir m_folder;
    Dialogs& m_dialogs;
    Controls m_controls;
    ReportData m_data;
};
