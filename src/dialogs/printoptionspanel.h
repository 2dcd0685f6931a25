// What a print or a PDF of the workbook shows, chosen by the user: the columns (ticked and in
// their printed order, with "Question sheet" and "Answer key" one click away), which sets (all,
// the selected rows or the bookmarked ones) and whether each set keeps its row number of the
// workbook. A page of the print dialog and the body of the Export as PDF options; it starts
// from the choices stored last and stores them again when the print or the PDF goes ahead.
#pragma once

#include "preview/core/printoptions.h"

#include <QWidget>

class CColumnOrderList;
class QCheckBox;
class QPushButton;
class QRadioButton;

class CPrintOptionsPanel : public QWidget
{
    Q_OBJECT

public:
    // Starts from the choices of initial. bHasSelection/bHasBookmarks: whether "the selected
    // rows" and "the bookmarked sets" would print anything; a choice that would not is offered
    // disabled, and every set is chosen instead.
    CPrintOptionsPanel(const CPrintOptions &initial, bool bHasSelection, bool bHasBookmarks,
                       QWidget *parent = nullptr);

    // The columns, sets and numbering as the controls say, into options (its widths and
    // chosen rows stay as they are).
    void ApplyTo(CPrintOptions &options) const;
    // False, after saying so to the user, when no column is ticked.
    bool Validate();
    void StoreChoices() const;

    CColumnOrderList *m_pColumns = nullptr;
    QPushButton *m_btnQuestionSheet = nullptr;
    QPushButton *m_btnAnswerKey = nullptr;
    QRadioButton *m_radAllSets = nullptr;
    QRadioButton *m_radSelectedSets = nullptr;
    QRadioButton *m_radBookmarkedSets = nullptr;
    QCheckBox *m_chkWorkbookNumbers = nullptr;
};

// The choices stored last (every column, every set, the workbook's numbers when none are).
CPrintOptions LoadPrintChoices();
