#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("ピポラ"));
    window.resize(1008, 710);
    window.show();
    return app.exec();
}
