#include "view/outsidefiles.h"

#include "platform/resource.h"
#include "platform/strings.h"

QString OutsideFilesQuestion(int nQuestionId, const QStringList &arrFiles)
{
    // A long list would push the buttons off the screen.
    constexpr int kListed = 10;
    QString list = QStringList(arrFiles.mid(0, kListed)).join(u'\n');
    if (arrFiles.size() > kListed)
        list += u'\n' + LoadString(IDS_OUTSIDE_FILES_MORE).arg(arrFiles.size() - kListed);
    return LoadString(nQuestionId).arg(list);
}
