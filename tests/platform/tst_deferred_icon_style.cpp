// The application's style hands out the menu bar's overflow icon unread, and every icon it hands out draws
// exactly as the style underneath draws it.

#include "deferred_icon_style.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <memory>

class TestDeferredIconStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconsDrawAsTheBaseStyles_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("icon");
        QTest::addColumn<int>("size");
        QTest::newRow("overflow, horizontal, small") << QStyle::SP_ToolBarHorizontalExtensionButton << 8;
        QTest::newRow("overflow, horizontal, large") << QStyle::SP_ToolBarHorizontalExtensionButton << 32;
        QTest::newRow("overflow, vertical") << QStyle::SP_ToolBarVerticalExtensionButton << 16;
        QTest::newRow("another icon, passed on") << QStyle::SP_DialogOkButton << 16;
    }
    void iconsDrawAsTheBaseStyles()
    {
        QFETCH(QStyle::StandardPixmap, icon);
        QFETCH(int, size);
        DeferredIconStyle style;
        const QIcon base = style.baseStyle()->standardIcon(icon);
        const QIcon deferred = style.standardIcon(icon);

        QCOMPARE(deferred.isNull(), base.isNull());
        QCOMPARE(deferred.actualSize(QSize(size, size)), base.actualSize(QSize(size, size)));
        QCOMPARE(deferred.pixmap(size).toImage(), base.pixmap(size).toImage());
        // Drawn by a painter too, as a tool button draws it, and through a copy of the icon.
        auto drawn = [size](const QIcon& i) {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            i.paint(&painter, image.rect());
            return image;
        };
        const QIcon copy = deferred;
        QCOMPARE(drawn(copy), drawn(base));
    }

    // A menu bar made under the style has its overflow button, with the icon the base style gives.
    void menuBarHasItsOverflowIcon()
    {
        auto* style = new DeferredIconStyle;
        QApplication::setStyle(style);
        QMenuBar bar;
        bar.addMenu(QStringLiteral("とうろく"));
        auto* overflow = bar.findChild<QToolButton*>();
        QVERIFY(overflow);
        const QIcon base = style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QCOMPARE(overflow->icon().pixmap(16).toImage(), base.pixmap(16).toImage());
    }
};

QTEST_MAIN(TestDeferredIconStyle)
#include "tst_deferred_icon_style.moc"
