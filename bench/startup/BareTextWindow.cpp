// For information beside the baseline: the smallest Qt Widgets program whose
// main window shows one line of text, so that it loads the font configuration
// and a font and shapes a text before its window is mapped, as the designer
// must.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window with a text"));
    window.setCentralWidget(new QLabel(QStringLiteral("Kestrova Form Designer")));
    window.resize(875, 500);
    window.show();
    return app.exec();
}
