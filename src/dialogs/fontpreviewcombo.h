// A drop-down list of the installed font families in which each entry shows its name and a
// sample drawn in the face itself; scalable outline faces carry a mark.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QPixmap>
#include <QString>

#include <map>

class CFontPreviewCombo : public QComboBox
{
    Q_OBJECT

public:
    // The item data of a scalable outline face (the other faces carry 0).
    static constexpr int kTrueTypeFontType = 4;

    explicit CFontPreviewCombo(QWidget *parent = nullptr);

    // Lists every font family of the system in sorted order and selects the first.
    void FillFonts();
    // Adds one face at its sorted place with nFontType as item data and makes its preview
    // font. Vertical variants (names starting with "@") and names already listed are left
    // out: false then.
    bool AddFont(const QString &strName, int nFontType);
    // The font the sample of strName is drawn in (the control's font when not listed).
    QFont PreviewFont(const QString &strName) const;

    // Draws entry nIndex into rect: in the dropped list (bInList) samples line up after the
    // widest name, in the closed control the sample follows the name.
    void DrawItem(QPainter *painter, const QRect &rect, int nIndex, bool bSelected, bool bFocus,
                  bool bInList) const;

    void showPopup() override;

    QString m_strSample = QStringLiteral("abcdeABCDE");
    QColor m_clrSample;                  // the window text colour when the control was made
    QPixmap m_pixGlyph;                  // the mark of scalable faces
    std::map<QString, QFont> m_mapFonts; // one preview font per listed name
    int m_nFontHeight = 16;              // pixel height of the preview fonts
    int m_nMaxNameWidth = 0;             // widest name seen so far
    int m_nMaxSampleWidth = 0;           // widest sample seen so far

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    class CItemDelegate;
};
