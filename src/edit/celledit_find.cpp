// Find and replace inside the edit pane's text.
#include "edit/celledit.h"

#include "text/textmatch.h"

bool CCellEdit::FindText(const QString &strFind, bool bIgnoreCase, bool bWholeWord, bool bForward)
{
    int nStart = 0;
    int nEnd = 0;
    GetSel(nStart, nEnd);
    // With a match selected, start one step beyond it so that it is not found again.
    if (nStart != nEnd)
        nStart += bForward ? 1 : -1;
    const QString text = GetText();
    const int nPos = FindMatch(text, nStart, strFind, bIgnoreCase, bWholeWord, bForward);
    if (nPos < 0)
        return false;
    SetSel(nPos, nPos + int(strFind.size()));
    return true;
}

bool CCellEdit::ReplaceText(const QString &strFind, bool bIgnoreCase, bool bWholeWord,
                            const QString &strReplace, bool bAll)
{
    QString text = GetText();
    // An empty find text would match everywhere without consuming anything.
    if (text.isEmpty() || strFind.isEmpty())
        return false;
    const int nFindLen = int(strFind.size());
    int nCaret = 0;
    if (bAll) {
        int nPos = 0;
        bool bFound = false;
        for (;;) {
            // The text searched is the text as replaced so far; the search goes on after
            // the inserted text, which is never searched again.
            nPos = FindMatch(text, nPos, strFind, bIgnoreCase, bWholeWord, true);
            if (nPos < 0)
                break;
            text.replace(nPos, nFindLen, strReplace);
            nPos += int(strReplace.size());
            nCaret = nPos;
            bFound = true;
        }
        if (!bFound)
            return false;
    } else {
        int nStart = 0;
        int nEnd = 0;
        GetSel(nStart, nEnd);
        int nPos = -1;
        if (nEnd - nStart == nFindLen && MatchAt(text, nStart, strFind, bIgnoreCase, bWholeWord))
            nPos = nStart;
        else
            nPos = FindMatch(text, nStart, strFind, bIgnoreCase, bWholeWord, true);
        if (nPos < 0)
            return false;
        text.replace(nPos, nFindLen, strReplace);
        nCaret = nPos + int(strReplace.size());
    }
    PutText(text, nCaret);
    SaveStatus();
    return true;
}
