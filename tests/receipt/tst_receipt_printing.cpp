// The printed receipt: its PDF read back as text (the amounts, every item over as many pages as it takes,
// the thank-you line, no text cursor), the receipt at its designed size at the top centre of the page, the
// folder and name it is saved under, and a screen left as it was by printing.
//
// No printer is reachable here (the CUPS server is one that does not exist), so every receipt goes to a
// PDF file in the documents folder of a home of the test's own, as it does for a family without a printer.

#include "own_home.h"
#include "printed_receipt.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QTest>

namespace {

void settle()
{
    AppFixture::settle();
}

} // namespace

class TestReceiptPrinting : public QObject
{
    Q_OBJECT

    std::unique_ptr<OwnHome> m_home;
    std::unique_ptr<AppFixture> m_app;

    // The receipt of a finished sale, its items replaced by `lines` numbered ones: しなもの1 at 101円,
    // しなもの2 at 102円 …
    ReceiptScreen& receiptOf(int lines)
    {
        ReceiptScreen& receipt = finishedSale(*m_app);
        setNumberedLines(receipt, lines);
        receipt.setPayment(QStringLiteral(" 10000円"), QStringLiteral(" 1円"));
        return receipt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(havePdftotext(), "pdftotext (poppler-utils) is needed to read the printed receipt back");
        // A steady text cursor: what the screen shows does not depend on when the test looks.
        QApplication::setCursorFlashTime(0);
    }

    void init()
    {
        m_home = std::make_unique<OwnHome>();
        QVERIFY(m_home->isValid());
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
        m_app->start();
    }

    void cleanup()
    {
        m_app->stop();
        m_app.reset();
        m_home.reset();
    }

    // The PDF holds the receipt as text: searchable, with every amount and item, and nothing else.
    void printedText()
    {
        ReceiptScreen& receipt = finishedSale(*m_app);
        QVERIFY(receipt.isVisible());
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        QCOMPARE(printed->pages, 1);
        QVERIFY2(QFileInfo(printed->pdfFile)
                     .fileName()
                     .contains(QRegularExpression(QStringLiteral(
                         "^ピポラのおみせ レシート \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.pdf$"))),
                 qPrintable(printed->pdfFile));
        QCOMPARE(m_app->dialogs->messages.size(), 1);
        QVERIFY(m_app->dialogs->messages.first().text.endsWith(u'\n' + printed->pdfFile));

        const QString text = pdfText(printed->pdfFile);
        QString flat = text; // pdftotext parts "領　収　書" at its ideographic spaces
        flat.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char* expected :
             {"領収書", "ピポラのおみせ", "ありがとうございました", "りんご", "バナナ", "120円", "150円",
              "ごうけい", "270円", "あずかり", "500円", "つりせん", "230円"})
            QVERIFY2(flat.contains(QString::fromUtf8(expected)), qPrintable(expected + (" not in: " + text)));
        QVERIFY2(!text.contains(u'|'), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("いんさつ")) && !text.contains(QStringLiteral("とじる")),
                 qPrintable(text));
    }

    // The receipt is 8295 x 5835 twips, 414.75 x 291.75 points: on paper its texts stand as far apart as
    // their places in twips say (20 twips a point), and all of it is on the page.
    void designedSizeOnPage()
    {
        ReceiptScreen& receipt = finishedSale(*m_app);
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        const PdfPage page = readPdf(printed->pdfFile);
        QVERIFY(!page.size.isEmpty());

        const QRectF total = page.find(QStringLiteral("ごうけい"));  // totalHeading at 4320, 4680
        const QRectF handed = page.find(QStringLiteral("あずかり")); // tenderedHeading at 4320, 4920
        const QRectF change = page.find(QStringLiteral("つりせん")); // changeHeading at 4320, 5160
        const QRectF amount = page.find(QStringLiteral("270円")); // totalDisplay, right-aligned, ends at 7320
        const QRectF title =
            page.find(QStringLiteral("収")); // of titleLabel "領　収　書" at 4320, 480, centred in 2895
        QVERIFY(!total.isNull() && !handed.isNull() && !change.isNull() && !amount.isNull() &&
                !title.isNull());

        QCOMPARE(handed.left(), total.left());
        QVERIFY2(qAbs(change.top() - total.top() - 24.0) < 0.25, qPrintable(QString::number(change.top())));
        QVERIFY2(qAbs(handed.top() - total.top() - 12.0) < 0.25, qPrintable(QString::number(handed.top())));
        // Across: the total's right edge 150 points right of "ごうけい", "収" centred 72.4 points right.
        QVERIFY2(qAbs(amount.right() - total.left() - 150.0) < 1.5,
                 qPrintable(QString::number(amount.right())));
        QVERIFY2(qAbs(title.center().x() - total.left() - 72.4) < 1.5,
                 qPrintable(QString::number(title.center().x())));
        // Down: "収" 4200 twips above "ごうけい", its 15.75-point glyphs about as tall as their size.
        QVERIFY2(qAbs(total.top() - title.top() - 210.0) < 3.0, qPrintable(QString::number(title.top())));
        QVERIFY2(title.height() > 12.0 && title.height() < 20.0, qPrintable(QString::number(title.height())));

        const QRectF onPage(QPointF(0, 0), page.size);
        for (const PdfWord& w : page.words)
            QVERIFY2(onPage.contains(w.box), qPrintable(w.text));
    }

    // However many items the sale has, every one is printed, in order, on as many pages as it takes. Each
    // page carries the title and the shop's name; a page that goes on says so below its last item, the page
    // after it says つづき above its first; the totals stand once, after the last item. No text is smaller
    // than 9 points, and the receipt stands at the top of the page, centred across it.
    void everyItemPrinted_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("one item") << 1 << 1;
        QTest::newRow("ten items, the box full") << 10 << 1;
        QTest::newRow("eleven items, more than the box shows") << 11 << 1;
        QTest::newRow("sixty items") << 60 << 2;
    }

    void everyItemPrinted()
    {
        QFETCH(int, lines);
        QFETCH(int, pages);
        ReceiptScreen& receipt = receiptOf(lines);
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        QCOMPARE(printed->pages, pages);
        const QList<PdfPage> paper = readPdfPages(printed->pdfFile);
        QCOMPARE(paper.size(), pages);

        int next = 1; // the item expected next
        for (int n = 0; n < pages; ++n) {
            const PdfPage& page = paper[n];
            const QString where = QStringLiteral("page %1: ").arg(n + 1);
            QVERIFY2(page.text().contains(QStringLiteral("ピポラのおみせ")),
                     qPrintable(where + "no shop name"));
            QVERIFY2(!page.find(QStringLiteral("収")).isNull(), qPrintable(where + "no title"));

            // The items of this page, in order, each beside its price.
            qreal firstItem = -1, lastItem = -1;
            for (const PdfWord& w : page.words) {
                if (!w.text.startsWith(QStringLiteral("しなもの")))
                    continue;
                QCOMPARE(w.text, QStringLiteral("しなもの%1").arg(next));
                const QRectF price = page.find(QStringLiteral("%1円").arg(100 + next));
                QVERIFY2(!price.isNull() && qAbs(price.center().y() - w.box.center().y()) < 1,
                         qPrintable(where + w.text));
                QVERIFY(w.box.top() > lastItem);
                if (firstItem < 0)
                    firstItem = w.box.top();
                lastItem = w.box.top();
                ++next;
            }
            QVERIFY2(lastItem >= 0, qPrintable(where + "no item"));

            QList<qreal> continued; // where つづき stands on the page
            for (const PdfWord& w : page.words)
                if (w.text.contains(QStringLiteral("つづき")) || w.text.contains(QStringLiteral("つづく")))
                    continued << w.box.top();
            const bool last = n + 1 == pages;
            const QRectF total = page.find(QStringLiteral("ごうけい"));
            if (last) {
                QVERIFY2(!total.isNull() && total.top() > lastItem,
                         qPrintable(where + "no totals below the items"));
                for (const char* amount : {"ごうけい", "あずかり", "つりせん", "9999円", "10000円", "1円"})
                    QVERIFY2(!page.find(QString::fromUtf8(amount)).isNull(), amount);
            } else {
                QVERIFY2(total.isNull(), qPrintable(where + "totals before the last item"));
                QVERIFY2(
                    std::any_of(continued.begin(), continued.end(), [&](qreal y) { return y > lastItem; }),
                    qPrintable(where + "does not say it goes on"));
            }
            if (n > 0)
                QVERIFY2(
                    std::any_of(continued.begin(), continued.end(), [&](qreal y) { return y < firstItem; }),
                    qPrintable(where + "does not say it is continued"));
            if (pages == 1)
                QVERIFY(continued.isEmpty());

            // Readable, on the page, at its top and across its middle.
            qreal leftmost = page.size.width(), rightmost = 0, top = page.size.height();
            for (const PdfWord& w : page.words) {
                QVERIFY2(w.box.height() >= 9.0,
                         qPrintable(where + w.text + u' ' + QString::number(w.box.height())));
                QVERIFY2(QRectF(QPointF(0, 0), page.size).contains(w.box), qPrintable(where + w.text));
                leftmost = std::min(leftmost, w.box.left());
                rightmost = std::max(rightmost, w.box.right());
                top = std::min(top, w.box.top());
            }
            QVERIFY2(qAbs((leftmost + rightmost) / 2 - page.size.width() / 2) < 15,
                     qPrintable(where + QStringLiteral("%1..%2").arg(leftmost).arg(rightmost)));
            QVERIFY2(top < 60, qPrintable(where + QString::number(top)));
        }
        QCOMPARE(next, lines + 1);
    }

    // With no printer the receipt goes where a family looks for it: the documents folder the desktop names,
    // or Documents in the home folder; the home folder itself when there is none. The message names the
    // folder in plain words and gives the file's path.
    void savedWhereTheFamilyFindsIt_data()
    {
        QTest::addColumn<QString>("userDirs"); // XDG_DOCUMENTS_DIR in user-dirs.dirs; empty: no such file
        QTest::addColumn<QString>("made");     // a folder made in the home folder first
        QTest::addColumn<QString>("folder");   // where the receipt goes, in the home folder
        QTest::addColumn<QString>("words");
        QTest::newRow("the desktop's documents folder") << "$HOME/ぶんしょ"
                                                        << "ぶんしょ"
                                                        << "ぶんしょ"
                                                        << "ドキュメント フォルダ";
        QTest::newRow("Documents, named nowhere") << QString() << "Documents"
                                                  << "Documents"
                                                  << "ドキュメント フォルダ";
        QTest::newRow("no documents folder") << QString() << QString() << QString() << "ホーム フォルダ";
        QTest::newRow("a documents folder named but missing")
            << "$HOME/ぶんしょ" << QString() << QString() << "ホーム フォルダ";
        QTest::newRow("documents set to the home folder") << "$HOME"
                                                          << "Documents" << QString() << "ホーム フォルダ";
    }

    void savedWhereTheFamilyFindsIt()
    {
        QFETCH(QString, userDirs);
        QFETCH(QString, made);
        QFETCH(QString, folder);
        QFETCH(QString, words);
        if (!userDirs.isEmpty())
            QVERIFY(m_home->setDocuments(userDirs));
        if (!made.isEmpty())
            QVERIFY(QDir(m_home->path()).mkpath(made));
        ReceiptScreen& receipt = finishedSale(*m_app);
        m_app->dialogs->messages.clear();
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        QCOMPARE(QFileInfo(printed->pdfFile).absolutePath(), QDir::cleanPath(m_home->path(folder)));
        QCOMPARE(m_app->dialogs->messages.size(), 1);
        const FakeDialogs::Message& told = m_app->dialogs->messages.first();
        QVERIFY(!told.stop);
        QCOMPARE(told.title, "いんさつ");
        QCOMPARE(told.text, QStringLiteral("プリンターが ないので、レシートを %1に ほぞんしました。\n%2")
                                .arg(words, printed->pdfFile));
        QVERIFY(QFileInfo(printed->pdfFile).size() > 0);
        // Nothing else is left there, and nothing in the shop's folder.
        QCOMPARE(QDir(QFileInfo(printed->pdfFile).absolutePath())
                     .entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(printed->pdfFile).fileName()});
        QVERIFY(
            QDir(m_app->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // A saved receipt never replaces a file: the same name a second time gets a number, the first stays
    // byte for byte, and no half-written file is left beside them.
    void neverOverwrites()
    {
        ReceiptScreen& receipt = finishedSale(*m_app);
        const QString first = m_home->path(QStringLiteral("レシート.pdf"));
        {
            QFile earlier(first);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("an earlier receipt");
        }
        const Outcome<Printed> second =
            PrintToPdf(receipt.printout(), m_home->path(), QStringLiteral("レシート"));
        const Outcome<Printed> third =
            PrintToPdf(receipt.printout(), m_home->path(), QStringLiteral("レシート"));
        QVERIFY(second && third);
        QCOMPARE(second->pdfFile, m_home->path(QStringLiteral("レシート (2).pdf")));
        QCOMPARE(third->pdfFile, m_home->path(QStringLiteral("レシート (3).pdf")));
        QFile earlier(first);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), "an earlier receipt");
        QCOMPARE(QDir(m_home->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    // A shop's name becomes part of a file's name: what a file system refuses or treats as a path is taken
    // out, so the receipt lands in the folder the message names, under a name every system accepts.
    void safeFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "ピポラのおみせ レシート"
                               << "ピポラのおみせ レシート";
        QTest::newRow("path separators") << "../../etc/おみせ"
                                         << "etc おみせ";
        QTest::newRow("backslashes and a drive") << "C:\\おみせ\\"
                                                 << "C おみせ";
        QTest::newRow("characters Windows refuses") << "a*b?c\"d<e>f|g"
                                                    << "a b c d e f g";
        QTest::newRow("control characters") << "お\nみ\tせ\x01"
                                            << "お み せ";
        QTest::newRow("a hidden file") << ".おみせ"
                                       << "おみせ";
        QTest::newRow("trailing dots and blanks") << "おみせ. . "
                                                  << "おみせ";
        QTest::newRow("nothing left") << "/// ..."
                                      << "";
    }

    void safeFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(SafeFileName(name), safe);
    }

    // Wherever the focus is when いんさつ is pressed, the page shows no text cursor or focus frame, and the
    // screen shows afterwards exactly what it showed before: the same focus, buttons and frame.
    void noCaretOrFocusOnPaper_data()
    {
        QTest::addColumn<QByteArray>("focus");
        QTest::newRow("on いんさつ, pressed") << QByteArray("print");
        QTest::newRow("in the prices box") << QByteArray("prices");
        QTest::newRow("in the names box") << QByteArray("names");
        QTest::newRow("on とじる") << QByteArray("close");
        QTest::newRow("nowhere") << QByteArray();
    }

    void noCaretOrFocusOnPaper()
    {
        QFETCH(QByteArray, focus);
        ReceiptScreen& receipt = finishedSale(*m_app);
        receipt.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&receipt));

        // The page as it comes when nothing has the focus.
        if (QWidget* had = receipt.focusWidget())
            had->clearFocus();
        settle();
        // What the page shows, word by word and where.
        const auto onPaper = [](const Outcome<Printed>& printed) {
            QStringList words;
            if (printed)
                for (const PdfWord& w : readPdf(printed->pdfFile).words)
                    words << QStringLiteral("%1 %2,%3").arg(w.text).arg(w.box.left()).arg(w.box.top());
            return words;
        };
        const QStringList clean = onPaper(receipt.print());
        QVERIFY(!clean.isEmpty());

        const ReceiptControls& c = receipt.controls();
        QWidget* const focused = focus == "print"    ? static_cast<QWidget*>(c.printButton)
                                 : focus == "prices" ? static_cast<QWidget*>(c.pricesList)
                                 : focus == "names"  ? static_cast<QWidget*>(c.namesList)
                                 : focus == "close"  ? static_cast<QWidget*>(c.closeButton)
                                                     : nullptr;
        if (focused) {
            focused->setFocus(Qt::TabFocusReason);
            QVERIFY(focused->hasFocus());
        }
        settle();
        const QImage before = receipt.grab().toImage();
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        QCOMPARE(onPaper(printed), clean);
        QCOMPARE(QApplication::focusWidget(), focused);
        settle();
        QVERIFY(receipt.controls().printButton->isVisible() && receipt.controls().closeButton->isVisible());
        QVERIFY(receipt.controls().border->isVisible());
        QVERIFY(receipt.grab().toImage() == before);
    }
};

int main(int argc, char** argv)
{
    // No printer: a CUPS server that cannot be reached, whatever this machine runs.
    qputenv("CUPS_SERVER", "/nonexistent/pipora-no-cups.sock");
    QApplication app(argc, argv);
    TestReceiptPrinting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_receipt_printing.moc"
