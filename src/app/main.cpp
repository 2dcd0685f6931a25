// The editor's entry point: `tovarel [FILE]` opens FILE as a file dropped on the window
// would be opened (the desktop's "Open With" starts the editor the same way).
#include "app/mainframe.h"
#include "app/qttranslations.h"
#include "app/tovareleditorapp.h"
#include "dialogs/aboutdlg.h"

#include "platform/strings.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The preview's web engine shares its drawing contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovarel Editor"));
    QApplication::setOrganizationName(QStringLiteral("Zelvorantix"));
    QApplication::setApplicationVersion(QStringLiteral(TOVAREL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tovarel"));
    QApplication::setWindowIcon(LoadApplicationIcon());
    const CQtTranslations qtTexts(CurrentUiLanguage());

    CTovarelEditorApp app;
    if (!app.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    return QApplication::exec();
}
