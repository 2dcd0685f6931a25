// What the Find and Replace dialogs ask of the window that owns them: they only collect and
// store the search, the owner searches and replaces.
#pragma once

class CFindDialog;
class CReplaceDialog;

class CFindTarget
{
public:
    virtual ~CFindTarget() = default;

    // Find Next (bForward true) or Find Prev was pressed (also F3, Shift+F3); the search is in
    // pDialog's m_strFind, m_nColumns, m_bIgnoreCase and m_bWholeWord.
    virtual void FindFromDialog(CFindDialog *pDialog, bool bForward) = 0;
    // Replace (bAll false) or Replace All was pressed; as above plus pDialog's m_strReplace.
    virtual void ReplaceFromDialog(CReplaceDialog *pDialog, bool bAll) = 0;
};
