// A push button that shows a colour: its face is filled with the colour and its caption is
// drawn in black or white, whichever reads better on it.
#pragma once

#include <QColor>
#include <QPushButton>

class CColorButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr unsigned kNoColor = 0xFFFFFFFF;

    explicit CColorButton(const QString &text, QWidget *parent = nullptr);

    // The caption's colour: the gray text colour when disabled, the button text colour
    // without a colour, otherwise black on a light colour (red + green + blue above 382)
    // and white on a dark one.
    static QColor CaptionColor(unsigned color, bool bEnabled, const QPalette &palette);

    // The colour as 0x00BBGGRR, or kNoColor; the button is redrawn.
    void SetColor(unsigned color);

    unsigned m_color = kNoColor;

protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;
};
