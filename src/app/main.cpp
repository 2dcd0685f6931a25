// The editor's entry point. For now the main window opens empty and closes cleanly.
#include "platform/strings.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovarel Editor"));
    QApplication::setApplicationVersion(QStringLiteral(TOVAREL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tovarel"));
    QMainWindow frame;
    frame.setWindowTitle(LoadString(57344)); // the program title
    frame.resize(1000, 700);
    frame.show();
    return app.exec();
}
