// Every screen on every display a family may have: netbooks, laptops, desktops and 4K displays, each at the
// desktop scales 0.6, 1, 1.5 and 2 (a 1920x1080 display at 150 % is a 1280x720 desktop). The screens are laid
// out at scale 1 where they fit the available area, at the largest smaller scale where they do not, and fill
// the display, centred, in full screen. At every scale the controls keep the design's proportions, a text
// that fits its box as designed still fits, and the window stays inside the available area.
//
// The displays are the offscreen platform's, side by side (desktops.json); the first, large enough for every
// screen as designed, is where the program starts.

#include "app_fixture.h"
#include "change_screen.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "text_fit.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

// A control as laid out: where it stands and whether its text shows whole.
struct Placed
{
    QWidget* widget;
    QRect rect; // a shape's rectangle without the half of its border that stands out
    bool textWhole;
    qreal points;
    bool bold;
    bool italic;
};

bool textWhole(const QWidget* w)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const QFontMetricsF metrics(button->font());
        return metrics.horizontalAdvance(button->text()) <= button->width() &&
               metrics.height() <= button->height();
    }
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const form::MultiLineBox*>(w))
        return form::TextFit::fits(w, w->font());
    return true;
}

std::vector<Placed> placed(const form::Form& f)
{
    std::vector<Placed> all;
    for (QWidget* w : f.client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect rect = w->geometry();
        if (auto* shape = qobject_cast<form::ShapeBox*>(w))
            rect = rect.marginsRemoved(shape->outset());
        // Only what shows text is held to the scaled font size (a scroll bar's font draws nothing).
        const bool showsText = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
                               qobject_cast<const QLineEdit*>(w) ||
                               qobject_cast<const form::MultiLineBox*>(w);
        all.push_back({w, rect, textWhole(w), showsText ? w->font().pointSizeF() : 0.0, w->font().bold(),
                       w->font().italic()});
    }
    return all;
}

// The controls of `f` laid out at `scale` from their places at scale 1: each edge within a pixel of the
// scaled one, the font at the scaled size (or, for an amount fitted to its box, smaller), and every text that
// showed whole at scale 1 still whole.
void checkProportions(const form::Form& f, const std::vector<Placed>& design, double scale)
{
    const std::vector<Placed> now = placed(f);
    QCOMPARE(now.size(), design.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Placed& d = design[i];
        const Placed& n = now[i];
        const QString name = n.widget->objectName();
        const auto near = [scale](int at1, int at) { return std::abs(at1 * scale - at) <= 1.0 + scale / 2; };
        QVERIFY2(near(d.rect.x(), n.rect.x()) && near(d.rect.y(), n.rect.y()) &&
                     near(d.rect.width(), n.rect.width()) && near(d.rect.height(), n.rect.height()),
                 qPrintable(name));
        if (d.points > 0)
            QVERIFY2(n.points <= d.points * scale + 0.01 &&
                         n.points >= std::min(d.points * scale, 6.0) - 0.01,
                     qPrintable(name));
        // The shop's name keeps its bold italic however large it is drawn.
        QVERIFY2(n.bold == d.bold && n.italic == d.italic, qPrintable(name));
        if (d.textWhole)
            QVERIFY2(n.textWhole, qPrintable(name + QStringLiteral(": ") + form::text(n.widget)));
    }
}

QScreen* screenNamed(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

} // namespace

class TestScreenSizes : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    // The form moved to `display` as its load handler would place it there, checked; then full screen there
    // and back, checked.
    void checkOn(form::Form& f, QScreen* display)
    {
        QVERIFY(f.isVisible());
        if (f.scale() != 1.0) {
            // Opened beside the register on a smaller display: the design is read on the first.
            f.setScreen(QGuiApplication::primaryScreen());
            f.centreOnScreen();
            AppFixture::settle();
        }
        QCOMPARE(f.scale(), 1.0);
        const std::vector<Placed> design = placed(f);
        const QSize designClient = f.client()->size();
        const int menu = f.client()->y();
        const QSize around = f.frameGeometry().size() - f.geometry().size() + QSize(0, menu);

        f.setScreen(display);
        f.centreOnScreen();
        AppFixture::settle();
        const QRect room = display->availableGeometry();
        const double across = double(room.width() - around.width()) / designClient.width();
        const double down = double(room.height() - around.height()) / designClient.height();
        const double fit = std::min({1.0, across, down});
        QVERIFY2(std::abs(f.scale() - fit) <= 0.001, qPrintable(QString::number(f.scale())));
        QVERIFY2(room.contains(f.frameGeometry()), qPrintable(f.objectName()));
        checkProportions(f, design, f.scale());
        const std::vector<Placed> fitted = placed(f);
        const QRect normal = f.frameGeometry();

        f.toggleFullScreen();
        AppFixture::settle();
        QVERIFY(f.isFullScreen());
        QTRY_COMPARE(f.geometry(), display->geometry());
        // A window manager gives the normal size back on leaving only as far as the least size the window
        // asks for then allows: never more than its normal size.
        QVERIFY2(f.minimumWidth() <= normal.width() && f.minimumHeight() <= normal.height(),
                 qPrintable(QStringLiteral("%1: least %2x%3")
                                .arg(f.objectName())
                                .arg(f.minimumWidth())
                                .arg(f.minimumHeight())));
        const double fill = std::min({double(display->geometry().width()) / designClient.width(),
                                      double(display->geometry().height() - menu) / designClient.height(),
                                      form::LargestScale});
        QVERIFY2(std::abs(f.scale() - fill) <= 0.001, qPrintable(QString::number(f.scale())));
        const QRect below = QRect(0, menu, f.width(), f.height() - menu);
        QVERIFY(std::abs(f.client()->geometry().center().x() - below.center().x()) <= 1);
        QVERIFY(std::abs(f.client()->geometry().center().y() - below.center().y()) <= 1);
        checkProportions(f, design, f.scale());

        QTest::keyClick(&f, Qt::Key_Escape);
        AppFixture::settle();
        QVERIFY(!f.isFullScreen());
        QTRY_COMPARE(f.frameGeometry(), normal);
        QVERIFY2(std::abs(f.scale() - fit) <= 0.001, qPrintable(QString::number(f.scale())));
        const std::vector<Placed> back = placed(f);
        for (std::size_t i = 0; i < back.size(); ++i)
            QCOMPARE(back[i].rect, fitted[i].rect);
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        m_app->start();
        AppFixture::settle();
    }

    void cleanup()
    {
        m_app->stop();
        m_app.reset();
    }

    void everyScreenFitsEveryDisplay_data()
    {
        QTest::addColumn<QString>("display");
        for (const char* size : {"1024x600", "1366x768", "1920x1080", "3840x2160"})
            for (const char* scale : {"0.6", "1", "1.5", "2"})
                QTest::addRow("%s at %s", size, scale) << QStringLiteral("%1@%2").arg(size, scale);
    }
    void everyScreenFitsEveryDisplay()
    {
        QFETCH(QString, display);
        QScreen* target = screenNamed(display);
        QVERIFY2(target, "the offscreen platform was not given desktops.json");
        ScreenRegistry& screens = *m_app->registry;

        checkOn(screens.registrationScreen(), target);
        if (QTest::currentTestFailed())
            return;
        RegistrationScreen& list = screens.registrationScreen();
        list.controls().nameBox(1)->setText(QStringLiteral("りんご"));
        list.controls().priceBox(1)->setText(QStringLiteral("120"));
        list.controls().userNameBox->setText(QStringLiteral("ピポラのおみせ"));
        QVERIFY(list.confirm());
        AppFixture::settle();

        RegisterScreen& till = screens.registerScreen();
        checkOn(till, target);
        if (QTest::currentTestFailed())
            return;
        till.controls().slotButton(1)->click();
        till.controls().checkoutButton->click();
        ChangeScreen& change = screens.changeScreen();
        // It opens on the register's display, inside what the panels leave of it.
        AppFixture::settle();
        QCOMPARE(change.screen(), target);
        QVERIFY2(target->availableGeometry().contains(change.frameGeometry()),
                 qPrintable(QStringLiteral("change screen %1,%2 %3x%4")
                                .arg(change.frameGeometry().x())
                                .arg(change.frameGeometry().y())
                                .arg(change.frameGeometry().width())
                                .arg(change.frameGeometry().height())));
        change.controls().moneyButtonFor(500)->click();
        checkOn(change, target);
        if (QTest::currentTestFailed())
            return;
        change.controls().receiptButton->click();
        AppFixture::settle();
        checkOn(screens.receiptScreen(), target);
    }

    // Maximised, the register fills the window with the design's proportions, centred, as in full screen;
    // back to its normal size, it is laid out as before.
    void maximisedRegisterFillsItsWindow()
    {
        QScreen* target = screenNamed(QStringLiteral("1366x768@1"));
        QVERIFY(target);
        RegisterScreen& till = m_app->registry->registerScreen();
        till.setScreen(target);
        till.centreOnScreen();
        AppFixture::settle();
        const double fit = till.scale();
        const QSize client = till.client()->size();
        const int menu = till.client()->y();

        till.showMaximized();
        AppFixture::settle();
        QTRY_VERIFY(till.isMaximized());
        const double across = double(till.width()) / (client.width() / fit);
        const double down = double(till.height() - menu) / (client.height() / fit);
        QVERIFY(std::abs(till.scale() - std::min(across, down)) <= 0.002);
        QVERIFY(till.scale() > fit);
        const QRect below(0, menu, till.width(), till.height() - menu);
        QVERIFY(std::abs(till.client()->geometry().center().x() - below.center().x()) <= 1);
        QVERIFY(std::abs(till.client()->geometry().center().y() - below.center().y()) <= 1);

        till.showNormal();
        AppFixture::settle();
        QCOMPARE(till.scale(), fit);
        QCOMPARE(till.client()->size(), client);
    }

    // Panels take part of the display: the scale is worked out from what they leave.
    void scaleToFit_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("around");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<double>("most");
        QTest::addColumn<double>("scale");
        const QSize reg(1008, 710);
        QTest::newRow("fits as designed") << reg << QSize(2, 53) << QSize(1280, 1024) << 1.0 << 1.0;
        QTest::newRow("exactly fits") << reg << QSize(0, 0) << QSize(1008, 710) << 1.0 << 1.0;
        QTest::newRow("a pixel short") << reg << QSize(0, 0) << QSize(1008, 709) << 1.0 << 0.998;
        QTest::newRow("netbook, bottom panel")
            << reg << QSize(2, 53) << QSize(1024, 600 - 32) << 1.0 << 0.725;
        QTest::newRow("height with the frame")
            << reg << QSize(10, 60) << QSize(1366, 768 - 40) << 1.0 << 0.94;
        QTest::newRow("full screen, width") << reg << QSize(0, 23) << QSize(1920, 1080) << 8.0 << 1.488;
        QTest::newRow("full screen, 4K") << reg << QSize(0, 23) << QSize(3840, 2160) << 8.0 << 3.009;
        QTest::newRow("never below the smallest")
            << reg << QSize(0, 0) << QSize(100, 100) << 1.0 << form::SmallestScale;
        QTest::newRow("no client") << QSize() << QSize(0, 0) << QSize(100, 100) << 1.0 << 1.0;
    }
    void scaleToFit()
    {
        QFETCH(QSize, client);
        QFETCH(QSize, around);
        QFETCH(QSize, room);
        QFETCH(double, most);
        QFETCH(double, scale);
        const double got = form::scaleToFit(client, around, room, most);
        QCOMPARE(got, scale);
        if (client.isEmpty() || got == form::SmallestScale)
            return;
        // The scaled area never comes out a pixel larger than the room.
        QVERIFY(std::lround(client.width() * got) + around.width() <= room.width());
        QVERIFY(std::lround(client.height() * got) + around.height() <= room.height());
    }
};

QTEST_MAIN(TestScreenSizes)
#include "tst_screen_sizes.moc"
