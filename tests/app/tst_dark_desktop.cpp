// Every screen under a dark desktop: a dark palette set before the program starts or while it runs, and a
// dark style (Adwaita-Dark, when adwaita-qt6 is installed). Under a dark palette each screen draws exactly
// the pixels it draws on a light desktop; under a dark style every text stands out from what is under it by
// at least 4.5:1, the contrast asked of text for reading.

#include "app_fixture.h"
#include "change_screen.h"
#include "dialogs.h"
#include "light_palette.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

QPalette darkPalette()
{
    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, QColor(0x35, 0x35, 0x35));
        p.setColor(g, QPalette::WindowText, off ? QColor(0x7f, 0x7f, 0x7f) : QColor(Qt::white));
        p.setColor(g, QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        p.setColor(g, QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
        p.setColor(g, QPalette::Text, off ? QColor(0x7f, 0x7f, 0x7f) : QColor(Qt::white));
        p.setColor(g, QPalette::Button, QColor(0x35, 0x35, 0x35));
        p.setColor(g, QPalette::ButtonText, off ? QColor(0x7f, 0x7f, 0x7f) : QColor(Qt::white));
        p.setColor(g, QPalette::Light, QColor(0x50, 0x50, 0x50));
        p.setColor(g, QPalette::Midlight, QColor(0x42, 0x42, 0x42));
        p.setColor(g, QPalette::Mid, QColor(0x30, 0x30, 0x30));
        p.setColor(g, QPalette::Dark, QColor(0x23, 0x23, 0x23));
        p.setColor(g, QPalette::Shadow, QColor(0x14, 0x14, 0x14));
        p.setColor(g, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
        p.setColor(g, QPalette::ToolTipText, Qt::white);
        p.setColor(g, QPalette::PlaceholderText, QColor(0x7f, 0x7f, 0x7f));
    }
    return p;
}

// Relative luminance and contrast ratio as the readability guidelines for the web define them.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text of `w` against what is under it: the control drawn with its text and without it;
// the pixels that differ are the text's. Its strokes (the upper tenth of those pixels; their antialiased
// edges are paler by nature) are what a child reads. 0 when the control shows no text. `asShown` grabs the
// control from its window, over what its window draws beneath it, for a control that draws no background of
// its own (a message box's text).
double textContrast(QWidget* w, bool asShown = false)
{
    const QString text = form::text(w);
    if (text.trimmed().isEmpty() || !w->isVisible())
        return 0;
    const auto grab = [w, asShown] {
        const QPixmap shot =
            asShown ? w->window()->grab(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())) : w->grab();
        return shot.toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage with = grab();
    form::setText(w, QString());
    const QImage without = grab();
    form::setText(w, text);
    if (with.size() != without.size())
        return 0;
    std::vector<double> ratios;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ratios.push_back(contrast(with.pixel(x, y), without.pixel(x, y)));
    if (ratios.empty())
        return 0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() * 9 / 10];
}

// How far the frame of `box` stands out from the box's inside: the strongest contrast, against the middle of
// the box, of the pixels on its outer three pixels, half way along each of its sides. About 1:1 for a box
// whose frame is drawn in the colour of its inside or of the window around it.
double frameContrast(QWidget* box)
{
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (image.width() < 8 || image.height() < 8)
        return 0;
    // Just inside the frame, where no text is (the boxes are grabbed empty).
    const QRgb inside = image.pixel(image.width() / 2, image.height() / 2);
    double strongest = 1;
    const int midX = image.width() / 2, midY = image.height() / 2;
    for (int d = 0; d < 3; ++d)
        for (const QPoint at : {QPoint(d, midY), QPoint(image.width() - 1 - d, midY), QPoint(midX, d),
                                QPoint(midX, image.height() - 1 - d)})
            strongest = std::max(strongest, contrast(image.pixel(at), inside));
    return strongest;
}

} // namespace

class TestDarkDesktop : public QObject
{
    Q_OBJECT

    // A screen grabbed as the program shows it, in the order of a sale.
    struct Shot
    {
        QString name;
        QImage image;
    };

    // Runs a sale through every screen; at each step `look` is handed the screen shown then.
    void walk(const std::function<void()>& whileRunning,
              const std::function<void(const QString&, form::Form&)>& look)
    {
        AppFixture app;
        app.start();
        if (whileRunning)
            whileRunning();
        AppFixture::settle();
        ScreenRegistry& screens = *app.registry;
        RegistrationScreen& list = screens.registrationScreen();
        list.controls().nameBox(1)->setText(QStringLiteral("りんご"));
        list.controls().priceBox(1)->setText(QStringLiteral("120"));
        list.controls().pictureBox(2)->setText(QStringLiteral("banana.jpg"));
        list.controls().userNameBox->setText(QStringLiteral("ピポラのおみせ"));
        look(QStringLiteral("registration"), list);
        list.controls().pictureBox(2)->clear();
        QVERIFY(list.confirm());
        AppFixture::settle();

        RegisterScreen& till = screens.registerScreen();
        till.controls().slotButton(1)->click();
        till.controls().slotButton(1)->click();
        look(QStringLiteral("register"), till);
        till.controls().checkoutButton->click();
        ChangeScreen& change = screens.changeScreen();
        change.controls().moneyButtonFor(100)->click();
        look(QStringLiteral("change"), change);
        change.controls().moneyButtonFor(500)->click();
        change.controls().calculateButton->click();
        look(QStringLiteral("change after calculate"), change);
        change.controls().receiptButton->click();
        AppFixture::settle();
        look(QStringLiteral("receipt"), screens.receiptScreen());
        app.stop();
    }

    std::vector<Shot> grabAll(const std::function<void()>& whileRunning = {})
    {
        std::vector<Shot> shots;
        walk(whileRunning, [&](const QString& name, form::Form& f) {
            AppFixture::settle();
            shots.push_back({name, f.grab().toImage().convertToFormat(QImage::Format_RGB32)});
        });
        return shots;
    }

    // The contrast of every text of every screen, by screen and control.
    QMap<QString, double> textContrasts()
    {
        QMap<QString, double> ratios;
        walk({}, [&](const QString& screen, form::Form& f) {
            AppFixture::settle();
            for (QWidget* w : f.client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) ||
                    qobject_cast<QAbstractButton*>(w) || qobject_cast<form::MultiLineBox*>(w))
                    if (const double ratio = textContrast(w); ratio != 0)
                        ratios.insert(
                            QStringLiteral("%1 %2 \"%3\"").arg(screen, w->objectName(), form::text(w)),
                            ratio);
        });
        return ratios;
    }

    std::vector<Shot> m_light;
    QMap<QString, double> m_lightContrasts;
    QString m_startStyle; // the style the program starts with, which every test ends with again

private Q_SLOTS:
    void initTestCase()
    {
        // The first drawing of the bank note's lettering comes out a shade different from every later one:
        // the screens are drawn once before the light desktop's pictures are taken.
        m_startStyle = QApplication::style()->name();
        grabAll();
        m_light = grabAll();
        QCOMPARE(m_light.size(), std::size_t(5));
        m_lightContrasts = textContrasts();
        QVERIFY(m_lightContrasts.size() > 40);
    }

    void cleanup()
    {
        QApplication::setStyle(m_startStyle);
        QApplication::setPalette(QPalette());
    }

    // The same pixels as on a light desktop, whenever the dark palette comes.
    void darkPaletteChangesNothing_data()
    {
        QTest::addColumn<bool>("whileRunning");
        QTest::newRow("light again") << false;
        QTest::newRow("set before the start") << false;
        QTest::newRow("set while the program runs") << true;
    }
    void darkPaletteChangesNothing()
    {
        QFETCH(bool, whileRunning);
        const bool light = QTest::currentDataTag() == QByteArray("light again");
        const auto darken = [light] { QApplication::setPalette(light ? QPalette() : darkPalette()); };
        if (!whileRunning)
            darken();
        const std::vector<Shot> dark = grabAll(whileRunning ? std::function<void()>(darken) : nullptr);
        QCOMPARE(dark.size(), m_light.size());
        for (std::size_t i = 0; i < dark.size(); ++i) {
            if (dark[i].image != m_light[i].image) {
                dark[i].image.save(QStringLiteral("dark-%1.png").arg(dark[i].name));
                m_light[i].image.save(QStringLiteral("light-%1.png").arg(dark[i].name));
            }
            QVERIFY2(dark[i].image == m_light[i].image, qPrintable(dark[i].name));
        }
    }

    // A dark style draws its own frames and faces; every text still reads: 4.5:1 against what is under it,
    // or, where the design's own colours give less (magenta on grey), as much as on a light desktop.
    void darkStyleKeepsTextReadable_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("withDarkPalette");
        QTest::newRow("Adwaita-Dark") << QStringLiteral("Adwaita-Dark") << false;
        QTest::newRow("Adwaita-Dark and a dark palette") << QStringLiteral("Adwaita-Dark") << true;
        QTest::newRow("Fusion and a dark palette") << QStringLiteral("Fusion") << true;
    }
    void darkStyleKeepsTextReadable()
    {
        QFETCH(QString, style);
        QFETCH(bool, withDarkPalette);
        if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
            QSKIP("style not installed (adwaita-qt6)");
        QApplication::setStyle(style);
        if (withDarkPalette)
            QApplication::setPalette(darkPalette());
        const QMap<QString, double> dark = textContrasts();
        QCOMPARE(dark.keys(), m_lightContrasts.keys());
        QStringList unreadable;
        for (auto it = dark.cbegin(); it != dark.cend(); ++it) {
            const double wanted = std::min(4.5, m_lightContrasts.value(it.key()) - 0.1);
            if (it.value() < wanted)
                unreadable << QStringLiteral("%1: %2:1").arg(it.key()).arg(it.value(), 0, 'f', 1);
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    }

    // Every text box keeps a frame that can be seen: at least 1.5:1 against its inside (the light desktop's
    // are about 2.5:1).
    void darkStyleKeepsBoxFrames_data() { darkStyleKeepsTextReadable_data(); }
    void darkStyleKeepsBoxFrames()
    {
        QFETCH(QString, style);
        QFETCH(bool, withDarkPalette);
        if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
            QSKIP("style not installed (adwaita-qt6)");
        QApplication::setStyle(style);
        if (withDarkPalette)
            QApplication::setPalette(darkPalette());
        QStringList unseen;
        int boxes = 0;
        walk({}, [&](const QString& screen, form::Form& f) {
            AppFixture::settle();
            for (QWidget* w : f.client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                auto* edit = qobject_cast<QLineEdit*>(w);
                if (!edit || !edit->hasFrame() || !edit->isVisible())
                    continue;
                const QString text = edit->text();
                edit->clear();
                const double ratio = frameContrast(edit);
                edit->setText(text);
                ++boxes;
                if (ratio < 1.5)
                    unseen
                        << QStringLiteral("%1 %2: %3:1").arg(screen, w->objectName()).arg(ratio, 0, 'f', 2);
            }
        });
        QVERIFY(boxes >= 19); // the registration screen's
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral("; "))));
    }

    // The program's own message boxes: their texts and their buttons' captions read at 4.5:1 under a dark
    // style too.
    void darkStyleKeepsMessageBoxesReadable_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("withDarkPalette");
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"stop", "info", "question"}) {
            QTest::addRow("Adwaita-Dark, %s", kind) << QStringLiteral("Adwaita-Dark") << false << kind;
            QTest::addRow("Adwaita-Dark and a dark palette, %s", kind)
                << QStringLiteral("Adwaita-Dark") << true << kind;
            QTest::addRow("Fusion and a dark palette, %s", kind) << QStringLiteral("Fusion") << true << kind;
        }
    }
    void darkStyleKeepsMessageBoxesReadable()
    {
        QFETCH(QString, style);
        QFETCH(bool, withDarkPalette);
        QFETCH(QString, kind);
        if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
            QSKIP("style not installed (adwaita-qt6)");
        QApplication::setStyle(style);
        if (withDarkPalette)
            QApplication::setPalette(darkPalette());
        // About a refused box of a screen: the box stands beside it.
        form::Form screen(QStringLiteral("screen"), QStringLiteral("screen"), 3000, 1000,
                          form::Form::Frame::Fixed);
        static constexpr form::Control Box[] = {{.name = "priceBox",
                                                 .kind = form::Kind::TextBox,
                                                 .left = 120,
                                                 .top = 120,
                                                 .width = 1200,
                                                 .height = 360}};
        auto* refused = screen.build(Box).at<QLineEdit>(0);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const std::unique_ptr<Dialogs> dialogs = makeStandardDialogs();
        QStringList unreadable;
        int buttons = 0;
        // Read while the box is up, then answered.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            for (auto* l : box->findChildren<QLabel*>())
                qWarning() << "DBG" << l->text() << textContrast(l)
                           << l->palette().color(QPalette::WindowText)
                           << box->grab().toImage().pixelColor(2, 2) << box->parentWidget() << l->style();
            box->grab().save("/tmp/screens_box.png");
            // The box is drawn light, as the screens it stands over.
            const QColor face = box->grab().toImage().pixelColor(2, 2);
            if (face != form::lightPalette().color(QPalette::Window))
                unreadable << QStringLiteral("face %1").arg(face.name());
            // The message itself, on the box's face.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                label && textContrast(label, true) < 4.5)
                unreadable << QStringLiteral("%1: %2:1")
                                  .arg(label->text())
                                  .arg(textContrast(label, true), 0, 'f', 1);
            for (QAbstractButton* button : box->buttons()) {
                ++buttons;
                const double ratio = textContrast(button);
                if (ratio < 4.5)
                    unreadable << QStringLiteral("%1: %2:1").arg(button->text()).arg(ratio, 0, 'f', 1);
            }
            box->done(0);
        });
        if (kind == QLatin1String("stop"))
            dialogs->stopMessage(refused, QStringLiteral("金額は数字で入れてください"),
                                 QStringLiteral("入力エラー"));
        else if (kind == QLatin1String("info"))
            dialogs->infoMessage(refused, QStringLiteral("登録しました"), QStringLiteral("ピポラ"));
        else
            dialogs->question(refused, QStringLiteral("やめますか？"), QStringLiteral("ピポラ"));
        QVERIFY(buttons > 0);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestDarkDesktop)
#include "tst_dark_desktop.moc"
