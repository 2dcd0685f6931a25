// tovarel-cli: the headless face of the editor's workbook code.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 1 && args[0] == QLatin1String("--version")) {
        out << TOVAREL_VERSION << '\n';
        return 0;
    }
    err << "usage: tovarel-cli --version\n";
    return 2;
}
