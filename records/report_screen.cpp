/*
 * Builds the report dialog, fills it from the records, and prints or exports what they hold.
 * load() is the centre: it reads one child's report and the class overview into m_data, then has
 * showCharts() and showTables() redraw the controls from it. The constructor calls it for the
 * child chosen in the store, and a change in the child box calls it again. Printing and saving a
 * PDF work on a copy of m_data, while the CSV export reads the store afresh. The cell texts come
 * from ReportTexts, shared by screen and paper, so a change there shows in both.
 */
#include "report_screen.h"

#include "dialogs.h"
#include "report_charts.h"
#include "stickers.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("きろく");
// The charts show the latest days with attempts; older ones stay in the CSV.
constexpr int ChartDays = 14;

QString yen(int amount)
{
    return QStringLiteral("%1円").arg(amount);
}

// Takes a share from 0 to 1 and rounds to the nearest whole percent: 2 of 3 right gives 67%.
QString percent(double share)
{
    return QStringLiteral("%1%").arg(qRound(share * 100));
}

// Names the first `most` entries in the order given and drops the rest; nothing is sorted here, so
// the list must arrive with the entries that matter first. A value of 10 counted 3 times in 円
// reads 10円（3回）.
QString tallies(const QList<Records::Tally>& list, const QString& unit, int most = 3)
{
    QStringList parts;
    for (qsizetype i = 0; i < list.size() && i < most; ++i)
        parts << QStringLiteral("%1%2（%3回）").arg(list.at(i).value).arg(unit).arg(list.at(i).count);
    return parts.join(QStringLiteral("、"));
}

// Keeps the tail of the list, so the days have to run from oldest to newest. Of 20 days it skips
// the first 6; with 14 or fewer the qMax holds the start at 0 and the whole list stays.
QList<Records::DayFigures> lastDays(const QList<Records::DayFigures>& days)
{
    return days.mid(qMax<qsizetype>(0, days.size() - ChartDays));
}

QStringList dayNames(const QList<Records::DayFigures>& days)
{
    QStringList names;
    for (const Records::DayFigures& d : days)
        names << d.day.toString(QStringLiteral("M/d"));
    return names;
}

// Rebuilds the whole table, so nothing from the child shown before survives. The row and column
// counts must be set before the cells, because setItem() ignores a position outside them. The
// table owns the items, and clear() deletes the old ones.
void fillTable(QTableWidget* table, const QStringList& header, const QList<QStringList>& rows)
{
    table->clear();
    table->setColumnCount(int(header.size()));
    table->setHorizontalHeaderLabels(header);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int col = 0; col < rows.at(r).size(); ++col) {
            auto* item = new QTableWidgetItem(rows.at(r).at(col));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            table->setItem(r, col, item);
        }
    table->resizeColumnsToContents();
}

QTableWidget* newTable(const char* name)
{
    auto* table = new QTableWidget;
    table->setObjectName(QString::fromLatin1(name));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// A file name in `folder` that is not taken: "name.ext", else "name (2).ext", (3) …
QString freeName(const QString& folder, const QString& name, const QString& ext)
{
    const QDir dir(folder);
    QString file = dir.filePath(name + ext);
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = dir.filePath(QStringLiteral("%1 (%2)%3").arg(name).arg(n).arg(ext));
    return file;
}

} // namespace

namespace ReportTexts {

// An invalid time gives a dash instead of an empty cell.
QString when(const QDateTime& utc)
{
    return utc.isValid() ? utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                         : QStringLiteral("—");
}

QString lesson(const QString& id)
{
    return Records::lessonName(id);
}

// The counts line comes first, and a detail line follows for each tally list that has entries,
// with at most three amounts in it. When `wrong` is 0 the other fields are not looked at.
QStringList mistakes(const Records::Mistakes& m)
{
    if (m.wrong == 0)
        return {QStringLiteral("最初の答えのまちがい: なし")};
    QStringList lines = {QStringLiteral("最初の答えのまちがい: %1回（足りない %2回、多すぎる %3回）")
                             .arg(m.wrong)
                             .arg(m.tooLittle)
                             .arg(m.tooMuch)};
    if (!m.shortBy.isEmpty())
        lines << QStringLiteral("足りなかった額: ") + tallies(m.shortBy, QStringLiteral("円"));
    if (!m.overBy.isEmpty())
        lines << QStringLiteral("多すぎた額: ") + tallies(m.overBy, QStringLiteral("円"));
    if (!m.missingPieces.isEmpty())
        lines << QStringLiteral("よく抜けたお金: ") + tallies(m.missingPieces, QStringLiteral("円"));
    if (!m.extraPieces.isEmpty())
        lines << QStringLiteral("よく余分だったお金: ") + tallies(m.extraPieces, QStringLiteral("円"));
    return lines;
}

QStringList recentHeader()
{
    return {QStringLiteral("日時"),       QStringLiteral("練習"),   QStringLiteral("段階"),
            QStringLiteral("代金"),       QStringLiteral("預かり"), QStringLiteral("おつり"),
            QStringLiteral("並べたお金"), QStringLiteral("正解"),   QStringLiteral("時間")};
}

// The nine cells must keep the order of recentHeader() and of the nine column shares in
// paintPage(), since they are matched by position alone.
QStringList recentRow(const Records::Attempt& a)
{
    // A shown answer comes before the number of tries: an attempt with answerShown set and tries
    // at 1 must not read as right the first time.
    const QString right = a.answerShown  ? QStringLiteral("答えを見た")
                          : a.tries == 1 ? QStringLiteral("1回目")
                                         : QStringLiteral("%1回目").arg(a.tries);
    QStringList pieces;
    for (int piece : a.laidOut)
        pieces << QString::number(piece);
    // Adding 500 before the integer division rounds to the nearest second: 1499 ms gives 1秒, 1500
    // ms gives 2秒.
    return {when(a.when),
            lesson(a.lesson),
            QString::number(a.level),
            yen(a.total),
            yen(a.tendered),
            yen(a.rightChange),
            pieces.isEmpty() ? QStringLiteral("—") : pieces.join(QStringLiteral("+")),
            right,
            QStringLiteral("%1秒").arg((a.durationMs + 500) / 1000)};
}

QStringList overviewHeader()
{
    return {QStringLiteral("名前"), QStringLiteral("回数"), QStringLiteral("1回目で正解"),
            QStringLiteral("段階"), QStringLiteral("最後に遊んだ日")};
}

// With no attempts the share is a dash, since 0% would read as if the child had got everything
// wrong. The five cells follow overviewHeader() by position.
QStringList overviewRow(const Records::OverviewRow& row)
{
    return {row.child.name, QString::number(row.attempts),
            row.attempts ? percent(row.firstTryShare()) : QStringLiteral("—"), QString::number(row.level),
            when(row.lastPlayed)};
}

} // namespace ReportTexts

ReportScreen::ReportScreen(QDir folder, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_folder(std::move(folder)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("reportScreen"));
    setWindowTitle(QStringLiteral("きろく (大人の方へ)"));
    Controls& c = m_controls;
    c.childBox = new QComboBox;
    c.childBox->setObjectName(QStringLiteral("reportChild"));
    c.childBox->setIconSize(QSize(24, 24));
    c.printButton = new QPushButton(QStringLiteral("印刷"));
    c.pdfButton = new QPushButton(QStringLiteral("PDFで保存"));
    c.csvButton = new QPushButton(QStringLiteral("CSVで書き出す"));
    c.closeButton = new QPushButton(QStringLiteral("閉じる"));
    c.csvButton->setObjectName(QStringLiteral("csvButton"));

    // The charts come from a module of their own, loaded now, at the first report (report_charts.h).
    c.charts = ReportCharts::make();
    c.mistakes = new QLabel;
    c.mistakes->setObjectName(QStringLiteral("reportMistakes"));
    c.mistakes->setWordWrap(true);
    c.mistakes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c.recent = newTable("reportRecent");
    c.overview = newTable("reportOverview");

    auto* childPage = new QWidget;
    auto* childLayout = new QVBoxLayout(childPage);
    // Without the charts module the page simply lacks this widget, and the label and table take up
    // the room. The stretch factors 3 and 2 share the spare height between charts and table.
    if (c.charts)
        childLayout->addWidget(c.charts, 3);
    childLayout->addWidget(c.mistakes);
    childLayout->addWidget(new QLabel(QStringLiteral("最近の%1回").arg(Records::RecentCount)));
    childLayout->addWidget(c.recent, 2);
    c.tabs = new QTabWidget;
    c.tabs->addTab(childPage, QStringLiteral("子ども"));
    c.tabs->addTab(c.overview, QStringLiteral("クラス全体"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("子ども:")));
    top->addWidget(c.childBox);
    top->addStretch();
    top->addWidget(c.printButton);
    top->addWidget(c.pdfButton);
    top->addWidget(c.csvButton);
    top->addWidget(c.closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(c.tabs, 1);

    connect(c.printButton, &QPushButton::clicked, this, &ReportScreen::print);
    connect(c.pdfButton, &QPushButton::clicked, this, &ReportScreen::savePdf);
    connect(c.csvButton, &QPushButton::clicked, this, &ReportScreen::saveCsv);
    connect(c.closeButton, &QPushButton::clicked, this, &QDialog::close);

    // This store is opened just to learn which child to start with. A failure here is passed over
    // and the guest is used; load() opens the store again and reports the problem if it persists.
    RecordsStore store;
    qint64 first = Records::Guest;
    if (store.open(m_folder))
        if (const Outcome<qint64> chosen = store.chosenChild(); chosen)
            first = *chosen;
    // load() has to run first because it fills m_data.children, from which the box is built. If it
    // is refused, the box stays empty.
    if (load(first)) {
        for (const Records::Child& child : m_data.children)
            c.childBox->addItem(Stickers::badgeIcon(child, 24), child.name, child.id);
        // findData() answers -1 for an id that is not in the box; qMax turns that into 0, the
        // guest's entry.
        c.childBox->setCurrentIndex(qMax(0, c.childBox->findData(first)));
    }
    // Connected after the box is filled and its index set: both change the current index, and each
    // change would otherwise read the records and redraw the report again.
    connect(c.childBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { showChild(m_controls.childBox->itemData(i).toLongLong()); });
    resize(1100, 720);
}

// Replaces the report only as a whole. All three results are read and checked before m_data is
// touched, so after a refusal the previous report stays on screen and in m_data, and the user has
// already been told why.
bool ReportScreen::load(qint64 child)
{
    RecordsStore store;
    Outcome<void> opened = store.open(m_folder);
    if (!opened) {
        m_dialogs.stopMessage(this, opened.refusal().message, opened.refusal().title);
        return false;
    }
    const Outcome<QList<Records::Child>> children = store.children();
    const Outcome<Records::ChildReport> report = store.report(child);
    const Outcome<QList<Records::OverviewRow>> overview = store.overview();
    // Collects a pointer to the refusal of each failed read, or nullptr for one that succeeded,
    // and tells just the first. The pointers stay valid because the outcomes live until the
    // function returns.
    for (const Refusal* r : {children ? nullptr : &children.refusal(), report ? nullptr : &report.refusal(),
                             overview ? nullptr : &overview.refusal()})
        if (r) {
            m_dialogs.stopMessage(this, r->message, r->title);
            return false;
        }
    // The guest is added by hand at the front, ahead of the children from the store; the child box
    // takes its order from this list.
    m_data.children = {Records::Child{Records::Guest, Records::GuestName, 0, {}}};
    m_data.children << *children;
    m_data.child = *report;
    m_data.overview = *overview;
    showCharts();
    showTables();
    return true;
}

// The result of load() can be ignored because a refusal has already been shown in a message. The
// child box is not moved from here.
void ReportScreen::showChild(qint64 id)
{
    load(id);
}

// Turns m_data into plain figures for the charts module, which does no working out of its own
// beyond rounding the axes. Without the module there is nothing to do.
void ReportScreen::showCharts()
{
    if (!m_controls.charts)
        return;
    ReportCharts::Figures f;
    const QList<Records::DayFigures> days = lastDays(m_data.child.days);
    f.days = dayNames(days);
    // The lists get one entry a day in the same order as f.days, because the module matches them
    // by index. mostAttempts starts at 1, so the count axis keeps a height even when there are no
    // days.
    for (const Records::DayFigures& d : days) {
        f.attempts << d.attempts;
        f.mostAttempts = qMax(f.mostAttempts, d.attempts);
        f.firstTry << d.firstTryShare() * 100;
    }
    // Maps a lesson's id to the index of its line in f.levels. An index stays right when appending
    // moves the lines in memory, which a pointer would not.
    QMap<QString, qsizetype> lineOf;
    // The first pass gathers the distinct days and the highest level, so that the second can look
    // up each day's position. Points on 4/1, 4/1 and 4/3 give the days 4/1 and 4/3, and so the x
    // values 0, 0 and 1.
    for (const Records::LevelPoint& p : m_data.child.levels) {
        const QString day = p.day.toString(QStringLiteral("M/d"));
        if (!f.levelDays.contains(day))
            f.levelDays << day;
        f.highestLevel = qMax(f.highestLevel, p.level);
    }
    for (const Records::LevelPoint& p : m_data.child.levels) {
        auto line = lineOf.find(p.lesson);
        if (line == lineOf.end()) {
            // The size before the append is the index the new line is about to get, so this insert
            // has to come first.
            line = lineOf.insert(p.lesson, f.levels.size());
            f.levels.append({ReportTexts::lesson(p.lesson), {}});
        }
        f.levels[*line].steps.append(
            QPointF(qreal(f.levelDays.indexOf(p.day.toString(QStringLiteral("M/d")))), p.level));
    }
    ReportCharts::show(m_controls.charts, f);
}

void ReportScreen::showTables()
{
    m_controls.mistakes->setText(ReportTexts::mistakes(m_data.child.mistakes).join(QLatin1Char('\n')));
    QList<QStringList> recent;
    for (const Records::Attempt& a : m_data.child.recent)
        recent << ReportTexts::recentRow(a);
    fillTable(m_controls.recent, ReportTexts::recentHeader(), recent);
    QList<QStringList> overview;
    for (const Records::OverviewRow& row : m_data.overview)
        overview << ReportTexts::overviewRow(row);
    fillTable(m_controls.overview, ReportTexts::overviewHeader(), overview);
}

// Reads from the store and not from m_data, which holds the recent attempts of a single child.
// Shows no message itself: the caller gets the file name or the refusal.
Outcome<QString> ReportScreen::exportCsv(const QString& folder)
{
    RecordsStore store;
    if (Outcome<void> opened = store.open(m_folder); !opened)
        return opened.refusal();
    const Outcome<QByteArray> csv = store.exportCsv();
    if (!csv)
        return csv.refusal();
    // The name carries today's date, and freeName() adds a number when it is taken, so a second
    // export on the same day does not overwrite the first.
    const QString name =
        freeName(folder, QStringLiteral("ピポラのきろく %1").arg(QDate::currentDate().toString(Qt::ISODate)),
                 QStringLiteral(".csv"));
    QSaveFile file(name);
    // QSaveFile writes to a temporary file and puts it in place at commit(). The checks stop at
    // the first failure, so after a short write commit() is not reached and the unfinished file is
    // discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(*csv) != csv->size() || !file.commit())
        return Refusal{Refusal::Kind::CatalogueWriteFailed,
                       QStringLiteral("CSV ファイル %1 を書けませんでした: %2")
                           .arg(QDir::toNativeSeparators(name), file.errorString()),
                       Title};
    return name;
}

void ReportScreen::saveCsv()
{
    const UserFolder folder = DocumentsFolder();
    const Outcome<QString> written = exportCsv(folder.path);
    if (!written) {
        m_dialogs.stopMessage(this, written.refusal().message, written.refusal().title);
        return;
    }
    m_dialogs.infoMessage(this, QStringLiteral("%1 に保存しました。").arg(QDir::toNativeSeparators(*written)),
                          Title);
}

// Prints what is on screen, without reading the records again.
void ReportScreen::print()
{
    const UserFolder folder = DocumentsFolder();
    const ReportPrintout printout(m_data);
    const Outcome<Printed> done = Print(printout, folder.path, printout.title());
    if (!done) {
        m_dialogs.stopMessage(this, done.refusal().message, done.refusal().title);
        return;
    }
    // A file name in the result means that a PDF was written in place of printing, and the user
    // has to learn where it is. After real printing no message appears.
    if (!done->pdfFile.isEmpty())
        m_dialogs.infoMessage(this,
                              QStringLiteral("プリンターがないので、%1 に PDF で保存しました。")
                                  .arg(QDir::toNativeSeparators(done->pdfFile)),
                              PrintTitle);
}

void ReportScreen::savePdf()
{
    const UserFolder folder = DocumentsFolder();
    const ReportPrintout printout(m_data);
    const Outcome<Printed> done = PrintToPdf(printout, folder.path, printout.title());
    if (!done) {
        m_dialogs.stopMessage(this, done.refusal().message, done.refusal().title);
        return;
    }
    m_dialogs.infoMessage(
        this, QStringLiteral("%1 に保存しました。").arg(QDir::toNativeSeparators(done->pdfFile)), PrintTitle);
}

// ---- The printout ---------------------------------------------------------------------------------------

QString ReportPrintout::title() const
{
    // Goes through SafeFileName because print() and savePdf() pass the title on beside the folder,
    // and it contains the child's name as entered.
    return SafeFileName(QStringLiteral("ピポラのきろく %1").arg(m_data.child.child.name));
}

// Must agree with paintPage(), which draws the class overview for page 1 and the child's page
// otherwise.
int ReportPrintout::pageCount(const PageArea&) const
{
    return 2;
}

namespace {

// Draws `rows` under `header` as columns of the given shares of `width`, from `top`; answers the y below.
qreal drawTable(QPainter& p, qreal top, qreal width, qreal line, const QStringList& header,
                const QList<QStringList>& rows, const QList<qreal>& shares)
{
    // Each column starts where the shares before it end: with a width of 500 and shares 0.3 and
    // 0.12, the third starts at 210. The text box is 0.3 of a line narrower than its column, which
    // keeps a gap, and longer text is cut off there. Cells without a share are not drawn.
    auto drawRow = [&](const QStringList& cells, qreal y, bool bold) {
        QFont f = p.font();
        f.setBold(bold);
        p.setFont(f);
        qreal x = 0;
        for (int i = 0; i < cells.size() && i < shares.size(); ++i) {
            const qreal w = width * shares.at(i);
            p.drawText(QRectF(x, y, w - line * 0.3, line), Qt::AlignLeft | Qt::AlignVCenter, cells.at(i));
            x += w;
        }
    };
    drawRow(header, top, true);
    qreal y = top + line;
    p.drawLine(QPointF(0, y), QPointF(width, y));
    for (const QStringList& r : rows) {
        drawRow(r, y, false);
        y += line;
    }
    return y;
}

} // namespace

// Lengths are given in points and multiplied by perPoint to reach the painter's units. Font sizes
// are not multiplied, as setPointSizeF() already takes points. Headings take 28 points and the
// content starts at 34.
void ReportPrintout::paintPage(QPainter& p, const PageArea& area, int page) const
{
    const qreal width = area.printable.width();
    const qreal pt = area.perPoint;
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSizeF(9);
    p.setFont(font);
    const qreal line = 14 * pt;
    QFont heading = font;
    heading.setPointSizeF(16);
    heading.setBold(true);
    p.setFont(heading);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

    if (page == 1) {
        p.drawText(QRectF(0, 0, width, 28 * pt), Qt::AlignLeft, QStringLiteral("クラス全体  ") + today);
        p.setFont(font);
        QList<QStringList> rows;
        for (const Records::OverviewRow& r : m_data.overview)
            rows << ReportTexts::overviewRow(r);
        // One share for each of the five columns of overviewHeader(); together they make 1, the
        // full width.
        drawTable(p, 34 * pt, width, line, ReportTexts::overviewHeader(), rows, {0.3, 0.12, 0.18, 0.1, 0.3});
        return;
    }

    p.drawText(QRectF(0, 0, width, 28 * pt), Qt::AlignLeft,
               QStringLiteral("%1 のきろく  %2").arg(m_data.child.child.name, today));
    p.setFont(font);
    qreal y = 34 * pt;
    // The charts, drawn again for the paper: a bar a day of attempts, with the first-try share under it.
    const QList<Records::DayFigures> days = lastDays(m_data.child.days);
    const qreal chartHeight = 110 * pt;
    // With no days the division would be by zero; the full width stands in, the loops below draw
    // nothing, and just the base line is left.
    const qreal slot = days.isEmpty() ? width : width / days.size();
    // Starts at 1 because the bar heights are divided by it, and days could all have 0 attempts.
    int most = 1;
    for (const Records::DayFigures& d : days)
        most = qMax(most, d.attempts);
    p.drawText(QRectF(0, y, width, line), QStringLiteral("1日の回数（棒）と 1回目で正解の割合（下の数字）"));
    y += line;
    const qreal base = y + chartHeight;
    // Without a pen the bars have no outline. The black pen must come back before the base line
    // and the labels, since text is drawn with the pen as well.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < days.size(); ++i) {
        // The busiest day fills the 110 points, and a day with half as many attempts gets 55.
        // chartHeight comes first, so the sum is done in floating point and not cut to whole
        // numbers.
        const qreal h = chartHeight * days.at(i).attempts / most;
        p.setBrush(QColor(0x3f6fb0));
        p.drawRect(QRectF(i * slot + slot * 0.2, base - h, slot * 0.6, h));
    }
    p.setPen(Qt::black);
    p.drawLine(QPointF(0, base), QPointF(width, base));
    for (int i = 0; i < days.size(); ++i) {
        // Date and figures take two lines starting 2 points under the base, so they end at 30
        // points; the text after them starts at 3 lines, 42 points below the base.
        const QRectF cell(i * slot, base + 2 * pt, slot, line);
        p.drawText(cell, Qt::AlignCenter, days.at(i).day.toString(QStringLiteral("M/d")));
        p.drawText(
            cell.translated(0, line), Qt::AlignCenter,
            QStringLiteral("%1回 %2").arg(days.at(i).attempts).arg(percent(days.at(i).firstTryShare())));
    }
    y = base + 3 * line;
    // The levels wrap within a fixed box of two lines, and y moves on by both even if one is
    // enough. With no levels the space goes to what follows.
    if (!m_data.child.levels.isEmpty()) {
        QStringList levels;
        for (const Records::LevelPoint& l : m_data.child.levels)
            levels << QStringLiteral("%1 %2").arg(l.day.toString(QStringLiteral("M/d"))).arg(l.level);
        p.drawText(QRectF(0, y, width, 2 * line), Qt::TextWordWrap,
                   QStringLiteral("段階: ") + levels.join(QStringLiteral("、")));
        y += 2 * line;
    }
    for (const QString& m : ReportTexts::mistakes(m_data.child.mistakes)) {
        p.drawText(QRectF(0, y, width, line), Qt::AlignLeft | Qt::AlignVCenter, m);
        y += line;
    }
    y += line / 2;
    QList<QStringList> rows;
    for (const Records::Attempt& a : m_data.child.recent)
        rows << ReportTexts::recentRow(a);
    // Nine shares that add up to 1, in the order of recentHeader(). The widest, 0.25, is for the
    // coins and notes laid out, which can be a long sum such as 100+50+10.
    drawTable(p, y, width, line, ReportTexts::recentHeader(), rows,
              {0.17, 0.12, 0.05, 0.07, 0.07, 0.07, 0.25, 0.12, 0.08});
}
