#include "support/testenv.h"

#include "platform/strings.h"

#include <QDir>
#include <QTemporaryDir>

void PrepareTestEnvironment()
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/tovarel-test-XXXXXX"));
    const QString config = root.path() + QStringLiteral("/config");
    const QString temp = root.path() + QStringLiteral("/tmp");
    QDir().mkpath(config);
    QDir().mkpath(temp);
    // Recovery journals go here, never into the user's own state folder.
    const QString state = root.path() + QStringLiteral("/state");
    QDir().mkpath(state);
    qputenv("XDG_STATE_HOME", state.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    // Some spelling dictionaries keep the personal word list in the home folder itself
    // (Aspell's ~/.aspell.LANG.pws), so the home folder is a temporary one as well.
    const QString home = root.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    qputenv("TMPDIR", temp.toLocal8Bit());
    SetUiLanguage(UiLanguage::English);
}
