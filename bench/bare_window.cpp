// pipora-bench-bare-window: the floor of the start-up and memory figures.
//
// The least a Qt Widgets program does to put a window on the screen: an application, one empty widget
// shown. The paint probe times it exactly as it times pipora.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("bare"));
    window.resize(1008, 710); // the register's size: the floor pays for a backing store as large
    window.show();
    return QApplication::exec();
}
