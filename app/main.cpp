#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Zorvik"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
