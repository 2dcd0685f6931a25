/*
 * Keeps one font for the whole process, which callers replace or read by reference.
 */
#include "view/uifont.h"

#include <QFontDatabase>

namespace {
QFont &UIFont()
{
    // Built at the first call, since systemFont needs the application object to exist.
    static QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return font;
}
} // namespace

bool SetUIFont(int nSize, const QString &strName)
{
    if (nSize > 0 && !strName.isEmpty()) {
        QFont font(strName);
        font.setPointSize(nSize);
        UIFont() = font;
        return true;
    }
    UIFont() = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return true;
}

const QFont &GetUIFont()
{
    return UIFont();
}
