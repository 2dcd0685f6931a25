// What the Check Blank Items and Check Duplicate Items dialogs ask of the window that owns
// them: each step is run on the table by the owner, which also reports what it did not find.
#pragma once

#include <QString>

class CCheckTarget
{
public:
    virtual ~CCheckTarget() = default;

    // Check Next (bNext true) or Check Prev of Check Blank Items: pColumns holds nCount flags,
    // flag k set meaning column k is examined. True when a blank item was found.
    virtual bool CheckBlank(const bool *pColumns, int nCount, bool bNext) = 0;
    // Check Next or Check Prev of Check Duplicate Items in column nCol; on true strText is
    // the duplicated text found.
    virtual bool CheckDuplicateText(int nCol, bool bNext, QString &strText) = 0;
    // Find Next or Find Prev of Check Duplicate Items: the next or previous set whose column
    // nCol holds strText. True when one was found.
    virtual bool CheckDuplicateItem(int nCol, bool bNext, const QString &strText) = 0;
};
