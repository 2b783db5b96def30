/*
 * Shows a lone label window and runs Qt's event loop until it quits.
 */
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window("Cordalis");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
