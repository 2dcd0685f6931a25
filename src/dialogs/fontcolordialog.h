// The Font Color dialog: asks for the colour text of a font tag, one of the sixteen HTML
// colour names or "#rrggbb", with red, green and blue sliders and a sample kept in step.
#pragma once

#include <QDialog>
#include <QString>

class CColorStatic;
class QComboBox;
class QSlider;

class CFontColorDialog : public QDialog
{
    Q_OBJECT

public:
    struct CNamedColor
    {
        const char16_t *m_pszName;
        int m_nRed;
        int m_nGreen;
        int m_nBlue;
    };
    static constexpr int kNamedColorCount = 16;
    // The sixteen colour keywords of HTML 4.01 in list order.
    static const CNamedColor s_namedColors[kNamedColorCount];

    // Components of a colour name (ASCII case ignored) or of "#" and six hexadecimal
    // digits (anything after them ignored); false, with the outputs untouched, otherwise.
    static bool ParseColorText(const QString &text, int &nRed, int &nGreen, int &nBlue);
    // "#RRGGBB" in upper-case hexadecimal.
    static QString FormatColorText(int nRed, int nGreen, int nBlue);

    explicit CFontColorDialog(const QString &strInitial, QWidget *parent = nullptr);

    // Brings sliders, colour text and sample into line. With a non-empty strText the
    // components come from it (nothing changes when it is no colour) and the text stays as
    // typed; otherwise each component is a value 0 to 255, or -1 for its slider's position,
    // and the text becomes "#RRGGBB".
    void UpdateColor(const QString &strText, int nRed, int nGreen, int nBlue);

    void accept() override;

    QString m_strColor; // in: the initial colour text; out: the text chosen

    QComboBox *m_cbColor = nullptr;
    CColorStatic *m_stcSample = nullptr;
    QSlider *m_sldRed = nullptr;
    QSlider *m_sldGreen = nullptr;
    QSlider *m_sldBlue = nullptr;

private:
    QSlider *MakeSlider();
    void OnSliderMoved(QSlider *slider, int nPos);
};
