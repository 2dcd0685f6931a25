// Tool > Check Spelling (F7): the modeless Check Spelling dialog and the walk it asks for,
// run on the table of the main view with the spell checker of the settings.
#pragma once

#include "dialogs/spelltarget.h"
#include "table/tablectrl.h"

#include <QObject>
#include <QPointer>

#include <memory>

class CCmdUI;
class CCommandManager;
class CMainView;
class CSpellCheckDialog;
class CSpellChecker;

class CSpellController : public QObject, public CSpellTarget
{
    Q_OBJECT

public:
    CSpellController(CMainView &view, CCommandManager *pCommands);
    ~CSpellController() override;

    void BindCommands();
    CSpellCheckDialog *GetDialog() const;

    // Called by the dialog.
    bool FindNextMisspelling(const bool *pColumns, CSpellFinding &found) override;
    QStringList Suggest(const QString &word) override;
    void IgnoreAll(const QString &word) override;
    void AddToDictionary(const QString &word) override;
    bool Change(const CSpellFinding &found, const QString &strReplacement) override;
    int ChangeAll(const bool *pColumns, const CSpellFinding &found,
                  const QString &strReplacement) override;
    bool IsReadOnly() const override;

private:
    void OnToolCheckSpelling();
    void OnUpdateCheckSpelling(CCmdUI *pCmdUI);
    // Sets the cells as one table step and keeps the pane in step with them.
    void SetCellTexts(const std::vector<CTableCtrl::CCellText> &cells);

    CMainView &m_view;
    CCommandManager *m_pCommands;
    std::shared_ptr<CSpellChecker> m_checker;
    QPointer<CSpellCheckDialog> m_pDialog;
    // Where the walk goes on: the cell and the position in its text.
    int m_nRow = 0;
    int m_nCol = 0;
    int m_nOffset = 0;
};
