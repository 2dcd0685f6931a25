// The modal Option dialog: the display font and size, the table's line space and colours
// (filled in and read back by the owner), and the settings it reads and writes itself: what
// Esc does in the edit pane, the size of a new workbook, the four options of saving, whether
// pictures from the web are always shown, and spelling.
#pragma once

#include <QDialog>
#include <QString>

class CColorButton;
class CFontPreviewCombo;
class CSpellOptionsGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class COptionDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kMaxFontSize = 100;
    static constexpr int kMaxNewItemCt = 32000;

    explicit COptionDialog(QWidget *parent = nullptr);

    // Fills the controls from the in-members and the stored settings. exec() runs it when
    // the owner has not called it before, so the owner sets the members and calls exec().
    void InitDialog();
    int exec() override;

    // Reads the controls back into the members, writes the six stored settings and ends
    // with OK. Cancel writes nothing and leaves the members as given.
    void accept() override;

    // The colour chooser of one of the three colour buttons.
    void OnColorButton(CColorButton *button);

    // In and out: the owner sets them before exec() and reads them after OK.
    QString m_strFontName; // the font face (empty: the first listed face is shown)
    int m_nFontSize = 0;   // points; shown only when above 0
    int m_nLineSpace = 0;  // extra pixels per table line
    unsigned m_clrTag = 0; // 0x00BBGGRR
    unsigned m_clrFind = 0;
    unsigned m_clrBookmark = 0;

    CFontPreviewCombo *m_cbFont = nullptr;
    QComboBox *m_cbSize = nullptr;
    QLineEdit *m_edtLineSpace = nullptr;
    CColorButton *m_btnTag = nullptr;
    CColorButton *m_btnFind = nullptr;
    CColorButton *m_btnBookmark = nullptr;
    QRadioButton *m_rdoEscDiscard = nullptr;
    QRadioButton *m_rdoEscApply = nullptr;
    QLineEdit *m_edtNewItemCt = nullptr;
    QCheckBox *m_chkAddBOM = nullptr;
    QCheckBox *m_chkAddHeader = nullptr;
    QCheckBox *m_chkAddBr = nullptr;
    QCheckBox *m_chkBackup = nullptr;
    CSpellOptionsGroup *m_grpSpelling = nullptr;
    QCheckBox *m_chkWebPictures = nullptr; // "Always" of the preview's web pictures

private:
    bool m_bInitialized = false;
};
