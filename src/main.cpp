#include <QApplication>
#include <QMainWindow>

#include "base/async/guarded_application.h"

int main(int argc, char** argv) {
    GuardedApplication<QApplication> app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("skarnelio"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("skarnelio"));
    window.resize(800, 700);
    window.show();
    return QApplication::exec();
}
