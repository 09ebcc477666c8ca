/*
 * Checks the form toolkit against real Qt widgets: forms built from control tables, the multi-line
 * text box, pictures and how they fit, file filters and dialogs, message boxes and shape borders.
 * Most tests build a small form or dialog, act on it as a user would and read back geometry, text,
 * colours or drawn pixels. Expected values are worked out by hand from twips, at 15 to a pixel.
 * Dialogs that block are answered from a timer queued before they open. File lists are polled
 * until they match, since Qt's file dialog fills them in the background.
 */
#include "dialogs.h"
#include "form.h"
#include "twips.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using namespace form;

namespace {

// The table most form tests build from. Places and sizes are in twips and colours are 0xRRGGBB, so
// 0x0000FF is blue. A control is found again by its row number, so inserting or moving an entry
// changes the numbers: "printButton" is row 4, counted from 0, and the assertion below the table
// holds it there. Members not named keep their defaults, and those named have to follow the order
// in which Control declares them.
constexpr Control Sample[] = {
    {.name = "frame",
     .kind = Kind::Shape,
     .left = 0,
     .top = 0,
     .width = 3000,
     .height = 1500,
     .fore = 0x0000FF,
     .flags = InsideBorder,
     .borderWidth = 5},
    {.name = "title",
     .kind = Kind::Label,
     .caption = "ピポラ",
     .left = 6360,
     .top = 1440,
     .width = 4695,
     .height = 735,
     .font = {PGothic, 27.75, Bold | Italic},
     .fore = 0x0000FF,
     .flags = AlignCentre},
    {.name = "totalBox",
     .kind = Kind::TextBox,
     .caption = "0",
     .left = 11520,
     .top = 1200,
     .width = 2415,
     .height = 945,
     .font = {Gothic, 45, Bold},
     .fore = 0xFF8000,
     .back = 0x000000,
     .flags = AlignRight},
    {.name = "namesBox",
     .kind = Kind::TextBox,
     .left = 300,
     .top = 3000,
     .width = 2400,
     .height = 2775,
     .flags = MultiLine | ReadOnly | NoBorder,
     .tooltip = "なまえ"},
    {.name = "printButton",
     .kind = Kind::Button,
     .caption = "いんさつ",
     .left = 960,
     .top = 1320,
     .width = 2175,
     .height = 975,
     .back = 0xFFC0C0,
     .flags = Graphical},
    {.name = "picture",
     .kind = Kind::Image,
     .left = 240,
     .top = 2640,
     .width = 3195,
     .height = 2400,
     .flags = Clickable | Hidden},
};

// Rows are found while compiling; a name missing from the table would not compile.
static_assert(row(Sample, "printButton") == 4);

// Counts the pixels of `image` that have the colour `rgb`.
int pixelsOf(const QImage& image, QRgb rgb)
{
    // Adds one for each match, as a comparison counts as 0 or 1. The mask drops the alpha byte on
    // both sides, so only red, green and blue are compared. A fully transparent pixel with the
    // same three colour bytes would be counted too, which matters when counting black.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() once before
// them all. A slot whose name ends in _data is not a test itself: it fills the table for the slot
// of the same name, which then runs once for each row and takes its values with QFETCH or QTEST. A
// failed QCOMPARE or QVERIFY returns from the function it stands in, so later lines may rely on
// the earlier checks.
class TestForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Done before the first form is built, because controlsFollowTheirTable() checks the font
        // families that Qt really resolves, not merely the names asked for.
        installFontSubstitutions();
        // Qt's file dialog keeps its view and column widths in the user's settings from one run to the next:
        // each run here starts from none.
        QStandardPaths::setTestModeEnabled(true);
        // Test mode has to be on before this line: on an XDG desktop it moves the user's
        // configuration folder elsewhere, and QSettings takes its path from there. The other way
        // round, the removal would reach the real settings of whoever runs the tests. The
        // temporary object writes its change out as it is destroyed, at the end of the statement.
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
    }

    void controlsFollowTheirTable()
    {
        // 15120 x 10650 twips at 15 to a pixel make the 1008 x 710 client area checked below. The
        // title's left edge goes the same way: 6360 / 15 = 424.
        Form f(QStringLiteral("sample"), QStringLiteral("見本"), 15120, 10650, Form::Frame::Fixed);
        // The widget type asked of at() has to suit the row's kind and flags: a TextBox is a
        // QLineEdit, but with MultiLine it is a MultiLineBox.
        const Widgets built = f.build(Sample);
        auto* title = built.at<QLabel>(row(Sample, "title"));
        auto* total = built.at<QLineEdit>(row(Sample, "totalBox"));
        auto* names = built.at<MultiLineBox>(row(Sample, "namesBox"));
        auto* print = built.at<QPushButton>(row(Sample, "printButton"));
        // This order differs from the table's, where namesBox comes before printButton. The focus
        // checks at the end would therefore fail if Tab simply followed the order in which the
        // controls were made.
        f.setFocusOrder({total, print, names});

        QCOMPARE(f.client()->size(), QSize(1008, 710));
        QCOMPARE(title->geometry(), QRect(424, 96, 313, 49));
        QCOMPARE(total->geometry(), QRect(768, 80, 161, 63));

        // The font is checked twice: font() gives back what was asked for, size and style
        // included, while QFontInfo tells which installed family is used to draw it. The second
        // check needs the IPA fonts on the machine.
        const QFont titleFont = title->font();
        QCOMPARE(titleFont.pointSizeF(), 27.75);
        QVERIFY(titleFont.bold() && titleFont.italic());
        QCOMPARE(QFontInfo(titleFont).family(), "IPAPGothic");
        QCOMPARE(QFontInfo(total->font()).family(), "IPAGothic");

        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0x0000FF));
        QVERIFY(title->alignment() & Qt::AlignHCenter);
        QCOMPARE(total->palette().color(QPalette::Text), QColor(0xFF8000));
        QCOMPARE(total->palette().color(QPalette::Base), QColor(Qt::black));
        QVERIFY(total->alignment() & Qt::AlignRight);
        QVERIFY(!total->isReadOnly());
        QVERIFY(names->isReadOnly());
        QCOMPARE(names->toolTip(), "なまえ");
        QCOMPARE(print->accessibleName(), "いんさつ");
        QCOMPARE(print->objectName(), "printButton");

        // The form is not shown in this test, so isVisible() would be false for all its controls.
        // isHidden() tells apart the one that the Hidden flag hid from those merely waiting for
        // their window.
        QVERIFY(built.at<PictureBox>(row(Sample, "picture"))->isHidden());
        QVERIFY(!title->isHidden());

        // Tab walks the listed order.
        QCOMPARE(total->nextInFocusChain(), print);
        QCOMPARE(print->nextInFocusChain(), names);
    }

    void multiLineTextKeepsCrLf()
    {
        // The box takes and gives CR LF, while its document underneath counts a line end as one
        // LF. The two readings of the same content show that the conversion happens in text()
        // alone.
        MultiLineBox box;
        box.setText(QStringLiteral("りんご\r\nバナナ\r\n"));
        QCOMPARE(box.text(), "りんご\r\nバナナ\r\n");
        QCOMPARE(box.toPlainText(), "りんご\nバナナ\n");

        // setText() leaves the cursor at the start, so without this move the typed letters would
        // land before the first line. Return adds a line end that must read back as CR LF, like
        // those that were set.
        box.moveCursor(QTextCursor::End);
        QTest::keyClicks(&box, QStringLiteral("abc"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.text(), "りんご\r\nバナナ\r\nabc\r\n");
    }

    // showText writes only the end where it can, and must leave the box exactly as setText would: the same
    // text, no undo history, and the cursor and the view where setText leaves them (the start, the first
    // line) or, asked for the newest line, where moving the cursor to the end then leaves them.
    void showTextEndsAsSetText_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<MultiLineBox::View>("view");
        const QString lines = QStringLiteral("りんご\r\nバナナ\r\n");
        // Forty lines are far more than a box 60 pixels high can show, so in the two long-list
        // cases the scroll bar has somewhere to go and a wrong view position is noticed.
        QString many;
        for (int i = 1; i <= 40; ++i)
            many += QStringLiteral("しょうひん%1\r\n").arg(i);
        // Each pair is the text shown before and the text to show next. The cut line end is the
        // trap for a plain prefix test: "a\r" begins "a\r\nb", but adding just the rest, "\nb",
        // would turn one line end into two and leave an empty line between a and b.
        const std::pair<QString, QString> cases[] = {
            {lines, lines + QStringLiteral("パン\r\n")},            // a line added
            {QString(), QStringLiteral("パン\r\n")},                // the first line
            {QStringLiteral("abc"), QStringLiteral("abcパン\r\n")}, // below typed text
            {lines, lines + QStringLiteral("\r\n")},                // a nameless line
            {lines + QStringLiteral("パン\r\n"), lines},            // the last taken back
            {lines + QStringLiteral("ｶﾞ🍎が\r\n"), lines},           // joining signs taken back: halfwidth
                                                                    // voiced mark, surrogate pair
            {QStringLiteral("パン\r\n"), QString()},                // the only line taken back
            {many, many + QStringLiteral("パン\r\n")},              // a long list grows
            {many + QStringLiteral("パン\r\n"), many},              // a long list shrinks
            {lines, lines},                                         // the same
            {lines, QStringLiteral("パン\r\n")},                    // another text
            {QStringLiteral("a\r"), QStringLiteral("a\r\nb")},      // a line end cut in two
            {lines, lines + QStringLiteral("a\rb\nc\r\n")},         // a lone CR and LF end lines too
        };
        // Names and cases are matched by position. The assertion below catches a missing entry but
        // not a swapped one, so a new case needs its name at the same place in both lists.
        const char* names[] = {"a line added",
                               "the first line",
                               "below typed text",
                               "a nameless line",
                               "the last taken back",
                               "joining signs taken back",
                               "the only line taken back",
                               "a long list grows",
                               "a long list shrinks",
                               "the same",
                               "another text",
                               "a line end cut in two",
                               "lone line ends"};
        static_assert(std::size(names) == std::size(cases));
        // Every case runs once for each view, so the 13 cases make 26 rows.
        for (const MultiLineBox::View view : {MultiLineBox::View::First, MultiLineBox::View::Newest})
            for (std::size_t i = 0; i < std::size(cases); ++i)
                QTest::addRow("%s, %s", names[i], view == MultiLineBox::View::First ? "first line" : "newest")
                    << cases[i].first << cases[i].second << view;
    }

    void showTextEndsAsSetText()
    {
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QFETCH(MultiLineBox::View, view);
        Form form(QStringLiteral("f"), QStringLiteral("f"), 3000, 3000, Form::Frame::Fixed);
        // Two boxes go through the same steps: byEnd is given the new text with showText(), whole
        // with setText(), and whole is the model that byEnd is compared with. They belong to the
        // form's client widget, which deletes them.
        MultiLineBox* byEnd = new MultiLineBox(form.client());
        MultiLineBox* whole = new MultiLineBox(form.client());
        for (MultiLineBox* box : {byEnd, whole}) {
            // Both boxes get the same size, so that lines wrap alike and the scroll bar values can
            // be compared directly.
            box->setGeometry(0, 0, 100, 60);
            box->setText(shown);
            // Something typed and scrolled since, so that what the text is shown over is not a fresh box.
            box->moveCursor(QTextCursor::End);
            // Typing a letter and deleting it leaves the text as it was but gives the document an
            // undo history and moves the cursor away from the start. showText() has to clear up
            // both, even where the text to show is the one already there.
            QTest::keyClicks(box, QStringLiteral("x"));
            QTest::keyClick(box, Qt::Key_Backspace);
            box->ensureCursorVisible();
        }
        form.show();
        byEnd->showText(text, view);
        whole->setText(text);
        // setText() by itself leaves the view at the first line, so for the newest line the model
        // box is moved to its end by hand before the two are compared.
        if (view == MultiLineBox::View::Newest) {
            whole->moveCursor(QTextCursor::End);
            whole->ensureCursorVisible();
        }
        // Every line end as CR LF, as a lone CR or LF is read back.
        QCOMPARE(byEnd->text(), QString(text).replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")),
                                                      QStringLiteral("\r\n")));
        QCOMPARE(byEnd->text(), whole->text());
        QCOMPARE(byEnd->toPlainText(), whole->toPlainText());
        // Equal text could still hide differences inside the document, so the number of lines, the
        // undo and modified states, the cursor and the scroll position are compared one by one.
        QCOMPARE(byEnd->document()->blockCount(), whole->document()->blockCount());
        QCOMPARE(byEnd->document()->isUndoAvailable(), whole->document()->isUndoAvailable());
        QCOMPARE(byEnd->document()->isModified(), whole->document()->isModified());
        QCOMPARE(byEnd->textCursor().position(), whole->textCursor().position());
        QCOMPARE(byEnd->verticalScrollBar()->value(), whole->verticalScrollBar()->value());
        // The newest line brought into view ends up at the same place.
        for (MultiLineBox* box : {byEnd, whole}) {
            // Cursor and view are put at the end in both boxes whichever view was asked for. The
            // typing further down depends on it: the "z" goes in at the cursor and is then
            // expected as the last character.
            box->moveCursor(QTextCursor::End);
            box->ensureCursorVisible();
        }
        QCOMPARE(byEnd->verticalScrollBar()->value(), whole->verticalScrollBar()->value());
        // The text read is the text as it is now: what is typed after it was shown, and what is undone.
        for (MultiLineBox* box : {byEnd, whole})
            QTest::keyClicks(box, QStringLiteral("z"));
        QCOMPARE(byEnd->text(), whole->text());
        QVERIFY(byEnd->text().endsWith(u'z'));
        // One undo takes back the typed "z" and no more, as showing the text left no history
        // before it. A text remembered from before the undo would still end in "z".
        byEnd->undo();
        whole->undo();
        QCOMPARE(byEnd->text(), whole->text());
        QVERIFY(!byEnd->text().endsWith(u'z'));
    }

    void menuCommandsAndClicks()
    {
        Form f(QStringLiteral("sample"), QStringLiteral("見本"), 3000, 3000, Form::Frame::Sizable);
        const Widgets built = f.build(Sample);
        QAction* end = f.addMenuCommand("endCommand", QStringLiteral("終了(&E)"));
        QCOMPARE(end->objectName(), "endCommand");

        auto* picture = built.at<PictureBox>(row(Sample, "picture"));
        // The table makes this control with the Hidden flag, so it is shown here before it is
        // given a picture and clicked.
        picture->show();
        // A large picture is kept at the largest size the control takes (full screen on the largest screen),
        // not at its full size: it stays sharp at every scale and holds no more pixels than it can show.
        QImage large(4000, 3000, QImage::Format_RGB32);
        // The colour does not matter here; the picture's size does. At 4000 x 3000 it is far
        // larger than the control, whose 3195 x 2400 twips are 213 x 160 pixels at scale 1.
        large.fill(Qt::red);
        picture->setPicture(Picture(large));
        const double largest = f.largestScale();
        QVERIFY(largest > 1);
        // The expected size is the control's size times the largest form scale times the screen's
        // device pixels per unit. One pixel of difference is allowed each way, since the products
        // need not come out whole.
        const QSize shownLargest = picture->size() * largest * picture->devicePixelRatioF();
        QVERIFY(std::abs(picture->fitSize().width() - shownLargest.width()) <= 1);
        QVERIFY(std::abs(picture->fitSize().height() - shownLargest.height()) <= 1);
        // Fitted inside that size with its own proportions (4:3 here), touching two of its edges.
        const QSize kept = picture->picture().image().size();
        // Staying inside the size is not enough, as a tiny picture would pass too; touching one
        // pair of edges shows that it was made as large as it can be.
        QVERIFY(kept.width() <= picture->fitSize().width() && kept.height() <= picture->fitSize().height());
        QVERIFY(kept.width() == picture->fitSize().width() || kept.height() == picture->fitSize().height());
        // Comparing width x 3 with height x 4 avoids a division. One pixel of height is worth 4
        // here, so the limit allows for rounding to whole pixels: 213 x 160 gives 639 against 640,
        // a difference of 1.
        QVERIFY(std::abs(kept.width() * 3 - kept.height() * 4) <= 4);
        QSignalSpy clicks(picture, &PictureBox::clicked);
        QTest::mouseClick(picture, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        // A shape never takes a click.
        QVERIFY(built.at<ShapeBox>(row(Sample, "frame"))->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void centresOnTheDisplay()
    {
        Form f(QStringLiteral("sample"), QStringLiteral("見本"), 6000, 3000, Form::Frame::Fixed);
        CentreOnScreen(f);
        // geometry() is the whole display, where availableGeometry() would leave out panels and
        // docks. The centres may differ by one pixel, because QRect works out its centre in whole
        // numbers.
        const QRect display = f.screen()->geometry();
        const QRect frame = f.frameGeometry();
        QVERIFY(qAbs(frame.center().x() - display.center().x()) <= 1);
        QVERIFY(qAbs(frame.center().y() - display.center().y()) <= 1);
    }

    void outerHeightLeavesTheDesignedClientArea()
    {
        // The client area is designed 4335 twips high, 289 pixels. The outer height given next,
        // 4845 twips or 323 pixels, is 34 pixels more, and that difference must go to the frame
        // and not to the client area.
        Form f(QStringLiteral("sample"), QStringLiteral("見本"), 8415, 4335, Form::Frame::Fixed);
        f.setHeightTwips(4845);
        QCOMPARE(f.client()->height(), 289);
    }

    void pixelRounding_data()
    {
        QTest::addColumn<double>("tw");
        QTest::addColumn<int>("px");
        // The values are divided by 15, and exact halves go to the even neighbour: 112.5 / 15 =
        // 7.5 becomes 8, while 337.5 / 15 = 22.5 becomes 22. Always rounding halves up would give
        // 23 for the second.
        QTest::newRow("character x at 3000") << 3075.0 << 205;
        QTest::newRow("character y at 1500") << 2340.0 << 156;
        QTest::newRow("7.5 up to even 8") << 112.5 << 8;
        QTest::newRow("22.5 down to even 22") << 337.5 << 22;
        QTest::newRow("negative") << -120.0 << -8;
    }
    void pixelRounding()
    {
        QFETCH(double, tw);
        QTEST(twips::toPixels(tw), "px");
    }

    void loadPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format"); // empty: write raw bytes instead
        QTest::addColumn<bool>("readable");
        QTest::newRow("jpeg") << "apple.jpg" << QByteArray("JPEG") << true;
        QTest::newRow("bmp") << "bread.bmp" << QByteArray("BMP") << true;
        // Shows that the content decides how a picture is read, not the end of its name.
        QTest::newRow("jpeg content with another name") << "juice.bmp" << QByteArray("JPEG") << true;
        QTest::newRow("garbage") << "broken.jpg" << QByteArray() << false;
    }
    void loadPicture()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        if (format.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture at all");
        } else {
            QImage image(16, 12, QImage::Format_RGB32);
            image.fill(Qt::red);
            // The format is named outright; left to itself, save() would choose it from the file's
            // suffix and the JPEG called juice.bmp would be a real BMP.
            QVERIFY(image.save(path, format.constData()));
        }
        // An empty optional means that the file could not be read, so the picture is looked at
        // only when there is one. Its size is compared and not its pixels, because JPEG does not
        // keep colours exactly.
        const std::optional<Picture> picture = LoadPicture(path);
        QTEST(picture.has_value(), "readable");
        if (picture)
            QCOMPARE(picture->image().size(), QSize(16, 12));
    }

    void missingAndEmptyPictures()
    {
        // A file that does not exist and an empty path are different answers: the first gives no
        // value at all, while the empty path at the end of this test gives a value holding a null
        // picture.
        QVERIFY(!LoadPicture(QStringLiteral("/nonexistent/none.gif")));

        // Qt reads GIF but cannot write it: a 1 x 1 GIF written byte by byte.
        QTemporaryDir dir;
        const QString gif = dir.filePath(QStringLiteral("coin.gif"));
        QFile f(gif);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex(
            "47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b"));
        // QFile buffers what is written, so the file is closed before LoadPicture() opens it by
        // its path; otherwise it might still find it empty.
        f.close();
        const std::optional<Picture> coin = LoadPicture(gif);
        QVERIFY(coin && coin->image().size() == QSize(1, 1));
        const std::optional<Picture> none = LoadPicture(QString());
        QVERIFY(none && none->isNull());
    }

    // A picture shows as large as its slot allows, its shape kept, centred: never stretched.
    void picturesKeepTheirShape_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRectF>("slot");
        QTest::addColumn<QRectF>("fitted");
        // The smaller of the two ratios sets the size, and the space left over is halved. Here 300
        // / 100 = 3 and 150 / 300 = 0.5, so the picture becomes 50 x 150 and starts at (300 - 50)
        // / 2 = 125.
        QTest::newRow("tall in a wide slot")
            << QSizeF(100, 300) << QRectF(0, 0, 300, 150) << QRectF(125, 0, 50, 150);
        // The width limits this one: 100 / 400 = 0.25 gives 100 x 25, placed (200 - 25) / 2 = 87.5
        // down. The halves are kept, as the rectangle is not rounded to pixels.
        QTest::newRow("wide in a tall slot")
            << QSizeF(400, 100) << QRectF(0, 0, 100, 200) << QRectF(0, 87.5, 100, 25);
        QTest::newRow("the slot's shape")
            << QSizeF(64, 48) << QRectF(10, 20, 320, 240) << QRectF(10, 20, 320, 240);
        // The same rule enlarges: the ratios are 20 and 10, so the picture grows tenfold to 100 x
        // 100 and stands 50 from the left.
        QTest::newRow("small, made larger")
            << QSizeF(10, 10) << QRectF(0, 0, 200, 100) << QRectF(50, 0, 100, 100);
        // Without a picture or a slot there is no ratio to take, and the answer is a null
        // rectangle, not an empty one somewhere in the slot.
        QTest::newRow("no picture") << QSizeF(0, 0) << QRectF(0, 0, 200, 100) << QRectF();
        QTest::newRow("no slot") << QSizeF(10, 10) << QRectF(5, 5, 0, 0) << QRectF();
    }
    void picturesKeepTheirShape()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QRectF, slot);
        QTEST(fittedRect(picture, slot), "fitted");
    }

    // What the slot shows: a round picture stays round on the slot's own background, and a large one is
    // kept at the size it shows without losing its shape.
    void pictureDrawnWithItsShape()
    {
        QImage square(100, 100, QImage::Format_RGB32);
        square.fill(Qt::red);
        // The slot starts fully transparent, so a pixel the picture did not cover still has alpha
        // 0 afterwards. The 100 x 100 square fits at its own size and covers columns 100 to 199,
        // leaving 10 and 290 untouched.
        QImage slot(300, 100, QImage::Format_ARGB32);
        slot.fill(Qt::transparent);
        {
            // The inner block destroys the painter, which ends the drawing before the pixels are
            // read.
            QPainter painter(&slot);
            Picture(square).paint(painter, QRectF(slot.rect()));
        }
        QCOMPARE(pixelsOf(slot, qRgb(255, 0, 0)), 100 * 100);
        QCOMPARE(slot.pixel(150, 50), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(slot.pixel(10, 50)), 0);
        QCOMPARE(qAlpha(slot.pixel(290, 50)), 0);

        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(Qt::blue);
        // 200 / 640 = 0.3125 is the smaller ratio, and 480 x 0.3125 = 150. The next check shows
        // that fittedTo() only shrinks: given more room it keeps the 640 x 480 it has, while
        // fittedRect() does enlarge for drawing.
        QCOMPARE(Picture(photo).fittedTo(QSize(200, 200)).image().size(), QSize(200, 150));
        QCOMPARE(Picture(photo).fittedTo(QSize(800, 800)).image().size(), QSize(640, 480));
    }

    void fileFilter()
    {
        // Labels and patterns come in turn, parted by "|", and become Qt's form with ";;" between
        // types. Each letter of a pattern becomes a pair such as [jJ], so that case does not
        // matter even where file names are matched exactly. The jpg type also gets the spelling
        // jpeg.
        QCOMPARE(qtFileFilter(QStringLiteral("JPEG(*.jpg)|*.jpg|BMP(*.bmp)|*.bmp")),
                 "JPEG(*.jpg) (*.[jJ][pP][gG] *.[jJ][pP][eE][gG]);;BMP(*.bmp) (*.[bB][mM][pP])");
    }

    // The file dialog shows each type once, by its label, and lists the files of that type in any case
    // and spelling.
    void fileDialogListsEveryPictureOfTheType()
    {
        QTemporaryDir dir;
        // The files mix upper and lower case and both JPEG spellings. The last two must stay out
        // of the list: "note.txt" is of another type, and "jpg" has the letters but no dot before
        // them.
        for (const char* name : {"apple.jpg", "IMG_0001.JPG", "cake.jpeg", "Tea.Jpg", "bread.bmp", "SCAN.BMP",
                                 "note.txt", "jpg"}) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog;
        // The child widgets looked up by name below exist only in Qt's own dialog. A native one
        // would leave findChild() with nothing to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        prepareOpenDialog(dialog, QStringLiteral("JPEG(*.jpg)|*.jpg|BMP(*.bmp)|*.bmp"));
        dialog.setDirectory(dir.path());
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(0), "JPEG(*.jpg)");
        QCOMPARE(types->itemText(1), "BMP(*.bmp)");

        dialog.show();
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(list);
        // Reads the names under the folder the list is showing. They are sorted so that the view's
        // own order does not matter; the sort goes by character code, which puts capitals first:
        // "Tea.Jpg" comes before "apple.jpg".
        const auto listed = [list] {
            QStringList names;
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                names << list->model()->index(row, 0, root).data().toString();
            names.sort();
            return names;
        };
        // The file system model reads the folder in the background, so the list is asked again and
        // again until it matches or the time runs out. A plain QCOMPARE could find it still empty.
        QTRY_COMPARE(listed(), QStringList({"IMG_0001.JPG", "Tea.Jpg", "apple.jpg", "cake.jpeg"}));
        dialog.selectNameFilter(dialog.nameFilters().at(1));
        QTRY_COMPARE(listed(), QStringList({"SCAN.BMP", "bread.bmp"}));
    }

    // The program's picture dialog offers every picture it reads first, then each type alone.
    void pictureDialogOffersEveryPictureFirst_data()
    {
        // The type is a position that serves twice: in the combo box for the label, and in
        // nameFilters() for the filter to choose.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("files");
        // Already in the order that listed() sorts into, capitals first. Neither "note.txt" nor
        // "pipora.mdb" belongs here, so the first filter must mean all the pictures and not all
        // the files.
        const QStringList all = {"IMG_0001.JPG", "SCAN.BMP",  "anim.GIF",
                                 "apple.jpg",    "cake.jpeg", "icon.png"};
        QTest::newRow("every picture") << 0 << "画像 (JPEG, PNG, GIF, BMP)" << all;
        QTest::newRow("JPEG") << 1 << "JPEG(*.jpg)" << QStringList{"IMG_0001.JPG", "apple.jpg", "cake.jpeg"};
        QTest::newRow("PNG") << 2 << "PNG(*.png)" << QStringList{"icon.png"};
        QTest::newRow("GIF") << 3 << "GIF(*.gif)" << QStringList{"anim.GIF"};
        QTest::newRow("BMP") << 4 << "BMP(*.bmp)" << QStringList{"SCAN.BMP"};
    }
    void pictureDialogOffersEveryPictureFirst()
    {
        QFETCH(int, type);
        QTemporaryDir dir;
        for (const char* name : {"apple.jpg", "IMG_0001.JPG", "cake.jpeg", "icon.png", "anim.GIF", "SCAN.BMP",
                                 "note.txt", "pipora.mdb"}) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        prepareOpenDialog(dialog, PictureFileFilter);
        dialog.setDirectory(dir.path());
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // Counted and checked before a filter is chosen, so that index 0 is the type the dialog
        // opens with and not one the test selected.
        QCOMPARE(types->count(), 5);
        QCOMPARE(types->currentIndex(), 0);
        QTEST(types->itemText(type), "label");

        // The whole filter string is passed, as selectNameFilter() goes by the string and not by a
        // position.
        dialog.selectNameFilter(dialog.nameFilters().at(type));
        dialog.show();
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(list);
        const auto listed = [list] {
            QStringList names;
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                names << list->model()->index(row, 0, root).data().toString();
            names.sort();
            return names;
        };
        QFETCH(QStringList, files);
        QTRY_COMPARE(listed(), files);
    }

    // Qt's own dialog shows sizes, types and dates whole, not cut short at fixed column widths.
    void fileDialogColumnsFitTheirContents()
    {
        QTemporaryDir dir;
        // A long name with wide characters needs far more room than a short one, so a name column
        // of fixed width would cut it off.
        QFile file(dir.filePath(QStringLiteral("ながい なまえの しゃしん 2024-05-01 おみせの りんご.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(23 * 1024 + 17, 'x')) > 0);
        file.close();
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        prepareOpenDialog(dialog, PictureFileFilter);
        // Only the detail view has columns; it is the tree view looked up below, a different
        // widget from the list view used in the tests above.
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setDirectory(dir.path());
        dialog.show();
        auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details);
        const auto fits = [details] {
            const QModelIndex root = details->rootIndex();
            // Until the file has been listed there is nothing to measure, and empty columns would
            // seem to fit at once. One row is expected because the folder holds one file.
            if (details->model()->rowCount(root) != 1)
                return false;
            // QTreeView declares sizeHintForColumn() protected, while it is public in
            // QAbstractItemView, hence the cast. The function is virtual, so the tree view's own
            // measure is still the one used.
            for (int column = 0; column < details->model()->columnCount(root); ++column)
                if (details->header()->sectionSize(column) <
                    static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column))
                    return false;
            return true;
        };
        QTRY_VERIFY(fits());
    }

    // Qt's own texts of the standard dialogs and buttons in Japanese.
    void standardDialogsSpeakJapanese()
    {
        // Comes first because Qt looks a text up when it is needed: the button box below is made
        // afterwards and so gets its label in Japanese. The message names the package to install
        // if the translation file is not found.
        QVERIFY2(installStandardTranslations(), "qtbase_ja.qm is missing (qt6-translations-l10n)");
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), "アドレス:");
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), "キャンセル");
    }

    // A message box is titled with its title alone.
    void messageBoxTitles_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("title");
        QTest::newRow("input error") << true << "入力エラー";
        QTest::newRow("printing") << false << "いんさつ";
    }
    void messageBoxTitles()
    {
        QFETCH(bool, stop);
        QFETCH(QString, title);
        const std::unique_ptr<Dialogs> dialogs = makeStandardDialogs();
        QString shown;
        // The message call below does not return until its box is closed. The timer is therefore
        // started first and fires inside the box's own event loop, where it reads the title and
        // rejects the box. If no dialog is found, the title stays empty and the comparison fails.
        QTimer::singleShot(0, this, [&shown] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = box->windowTitle();
                box->reject();
            }
        });
        if (stop)
            dialogs->stopMessage(nullptr, QStringLiteral("ねだんを いれてください。"), title);
        else
            dialogs->infoMessage(nullptr, QStringLiteral("ほぞんしました。"), title);
        QCOMPARE(shown, title);
    }

    // A message about one box stands beside it, on the first side with room, and never over it.
    void messageBesideTheControl_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QPoint>("expected");
        const QSize box(300, 120);
        // The box goes 6 pixels below the control, its left edge in line: 100 + 20 + 6 = 126.
        QTest::newRow("room below") << QRect(100, 100, 80, 20) << box << QPoint(100, 126);
        // Lined up at 900, the box would end at 1200 on a screen 1024 wide, so it moves left to
        // 1024 - 300 = 724 and stays below.
        QTest::newRow("near the right edge: lined up inside the screen")
            << QRect(900, 100, 80, 20) << box << QPoint(724, 126);
        // Below, it would end at 726 + 120 = 846, past the screen's 768. Above, the same gap gives
        // 700 - 6 - 120 = 574.
        QTest::newRow("near the bottom: above") << QRect(100, 700, 80, 20) << box << QPoint(100, 574);
        // At 500 high there is no room below (326 + 500 = 826) or above (300 - 6 - 500 is
        // negative). It goes to the right, at 100 + 80 + 6 = 186, and is moved up to 768 - 500 =
        // 268 to stay on the screen.
        QTest::newRow("too tall for above and below: right")
            << QRect(100, 300, 80, 20) << QSize(300, 500) << QPoint(186, 268);
        // To the right it would start at 886 and end at 1186, so the left side is taken: 800 - 6 -
        // 300 = 494.
        QTest::newRow("too tall, at the right edge: left")
            << QRect(800, 300, 80, 20) << QSize(300, 500) << QPoint(494, 268);
        // The control fills the screen, so the box has to cover part of it. Being wholly on the
        // screen comes first: 768 - 120 = 648 is the lowest place where it fits.
        QTest::newRow("no side has room: kept on the screen")
            << QRect(0, 0, 1024, 768) << box << QPoint(0, 648);
    }
    void messageBesideTheControl()
    {
        QFETCH(QRect, control);
        QFETCH(QSize, box);
        const QRect available(0, 0, 1024, 768);
        const QPoint at = besideControl(control, box, available);
        QTEST(at, "expected");
        QVERIFY(available.contains(QRect(at, box)));
    }

    // The real message boxes: beside the box they are about, without minimise or maximise buttons, and a
    // question answered はい, いいえ or with Escape (which is いいえ, as is the default button).
    void realMessageBoxes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer"); // the button pressed, or "escape"
        QTest::addColumn<bool>("yes");
        // The messages that are not questions give no answer, so their rows expect the false that
        // the variable starts with.
        QTest::newRow("stop") << "stop"
                              << "OK" << false;
        QTest::newRow("info") << "info"
                              << "OK" << false;
        QTest::newRow("question, はい") << "question"
                                        << "はい" << true;
        QTest::newRow("question, いいえ") << "question"
                                          << "いいえ" << false;
        QTest::newRow("question, Escape") << "question"
                                          << "escape" << false;
    }
    void realMessageBoxes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        // A small window with its box in the middle, which a message centred over the window would cover.
        static constexpr Control Mended[] = {{.name = "priceBox",
                                              .kind = Kind::TextBox,
                                              .left = 2500,
                                              .top = 1300,
                                              .width = 1000,
                                              .height = 300}};
        Form f(QStringLiteral("sample"), QStringLiteral("見本"), 6000, 3000, Form::Frame::Fixed);
        const Widgets built = f.build(Mended);
        QWidget* control = built.at<QLineEdit>(row(Mended, "priceBox"));
        // In the middle of the screen the control has room around it, so that the box can be
        // placed without covering it.
        f.centreOnScreen();
        f.show();
        // Waits until the window is really on the screen; before that, the control's global
        // position worked out below might not be its final one.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QRect controlPlace(control->mapToGlobal(QPoint(0, 0)), control->size());

        const std::unique_ptr<Dialogs> dialogs = makeStandardDialogs();
        // What the box showed, read while it is open and checked once it is answered.
        bool seen = false;
        Qt::WindowFlags flags;
        bool toolbarType = false;
        QRect place;
        bool belongsToTheForm = false;
        QStringList buttons;
        QString defaultButton;
        // Runs inside the message's own event loop and answers it. Everything is copied into the
        // variables above, because the box belongs to the call and is not there to ask once the
        // call has returned.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            flags = box->windowFlags();
            toolbarType = box->testAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
            place = box->frameGeometry();
            // Window managers keep a window above its transient parent, so this ties the message
            // to the form. The box's window handle is tested first, since it is null as long as no
            // native window has been made.
            belongsToTheForm =
                box->windowHandle() && box->windowHandle()->transientParent() == f.windowHandle();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            if (box->defaultButton())
                defaultButton = box->defaultButton()->text();
            if (answer == QLatin1String("escape")) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                // The button is found by its label with the "&" of the keyboard shortcut taken
                // out, as the label may hold one.
                for (QAbstractButton* button : box->buttons())
                    if (button->text().remove(QLatin1Char('&')) == answer)
                        button->click();
            }
            // If no button had the expected label, the box would still be open and the call below
            // would wait for ever. Rejecting it lets the test go on to its checks.
            if (box->isVisible())
                box->reject();
        });
        bool yes = false;
        if (kind == QLatin1String("stop"))
            dialogs->stopMessage(control, QStringLiteral("ねだんを いれてください。"),
                                 QStringLiteral("入力エラー"));
        else if (kind == QLatin1String("info"))
            dialogs->infoMessage(control, QStringLiteral("ほぞんしました。"), QStringLiteral("いんさつ"));
        else
            yes = dialogs->question(control, QStringLiteral("とじますか？"), QStringLiteral("見本"));
        // Checked first: had the timer not found the box, the variables would hold their starting
        // values, and a check such as the one for missing minimise and maximise buttons would pass
        // without anything having been seen.
        QVERIFY(seen);
        QTEST(yes, "yes");
        QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(toolbarType); // by which openbox takes minimise and full screen away
        QVERIFY2(!place.intersects(controlPlace), "the message covers the box it is about");
        QVERIFY(belongsToTheForm);
        if (kind == QLatin1String("question")) {
            // The order of the buttons is left to Qt and the platform, so they are sorted before
            // being compared.
            buttons.sort();
            QCOMPARE(buttons, (QStringList{"いいえ", "はい"}));
            QCOMPARE(defaultButton, "いいえ");
        }
    }

    // Enter presses a focused button as Space does; a held key presses it once.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Form f(QStringLiteral("sample"), QStringLiteral("見本"), 15120, 10650, Form::Frame::Fixed);
        const Widgets built = f.build(Sample);
        QAbstractButton* button = built.at<QPushButton>(row(Sample, "printButton"));
        // The button is the only one in the focus order, so no other control takes part.
        f.setFocusOrder({button});
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        // A press alone only pushes the button down; the click comes with the release. So isDown()
        // is checked between the two.
        QTest::keyEvent(QTest::Press, button, Qt::Key(key), mods);
        QVERIFY(button->isDown());
        // The last argument marks the event as an automatic repeat, as a held key sends it. It is
        // built by hand because QTest::keyEvent() sends plain presses. If a repeat were taken for
        // a new press, more than one click could be counted.
        QKeyEvent repeat(QEvent::KeyPress, key, mods, QString(), true);
        QApplication::sendEvent(button, &repeat);
        QTest::keyEvent(QTest::Release, button, Qt::Key(key), mods);
        QCOMPARE(clicks.size(), 1);
        QVERIFY(!button->isDown());
    }

    // A shape's border shows its designed width: inside the rectangle, or centred on its edge.
    void shapeBorderShowsItsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("firstX"); // the first border pixel, from the shape's designed left edge
        // The offsets count from the shape's left edge, pixel 40. One pixel wide and centred, the
        // border lies on 40 itself; 2 wide it covers 39 and 40, and 3 wide 39 to 41. Inside and 5
        // wide, it covers 40 to 44.
        QTest::newRow("centred, 1 wide") << 1 << false << 0;
        QTest::newRow("centred, 2 wide (change screen)") << 2 << false << -1;
        QTest::newRow("centred, 3 wide (register)") << 3 << false << -1;
        QTest::newRow("inside, 5 wide (receipt)") << 5 << true << 0;
    }
    void shapeBorderShowsItsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, inside);
        QFETCH(int, firstX);
        // Made anew for each row, as the flags and the border width come from the test data. 600
        // twips are 40 pixels and 1500 are 100, so the shape covers pixels 40 to 139 both ways.
        const Control shape[] = {{.name = "frame",
                                  .kind = Kind::Shape,
                                  .left = 600,
                                  .top = 600,
                                  .width = 1500,
                                  .height = 1500,
                                  .fore = 0x0000FF,
                                  .flags = inside ? unsigned(InsideBorder) : unsigned(NoFlags),
                                  .borderWidth = width}};
        Form f(QStringLiteral("sample"), QString(), 3000, 3000, Form::Frame::Fixed);
        f.build(shape);
        // grab() draws the widget into a pixmap even though the form has not been shown.
        const QImage image = f.client()->grab().toImage();
        // Across the middle row and down the middle column: the left and right, top and bottom bands.
        QList<int> row, column;
        // Row 90 is halfway down the shape, so the line crosses only the left and the right band
        // and meets twice the border's width in blue pixels.
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, 90) & 0xFFFFFF) == 0x0000FF)
                row << x;
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(90, y) & 0xFFFFFF) == 0x0000FF)
                column << y;
        // The counts are compared first, so that first() and last() are not reached with an empty
        // list. The far side mirrors the near one: centred and 2 wide, the border starts at 40 - 1
        // = 39 and ends at 139 + 1 = 140.
        QCOMPARE(row.size(), 2 * width);
        QCOMPARE(column.size(), 2 * width);
        QCOMPARE(row.first(), 40 + firstX);
        QCOMPARE(column.first(), 40 + firstX);
        QCOMPARE(row.last(), 139 - firstX);
        QCOMPARE(column.last(), 139 - firstX);
    }
};

// Makes the main function, with a QApplication for the widgets. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
