// The main frame's toolbar: nineteen positions of large buttons for the most used commands, with
// the program's own pictures and pale disabled pictures computed once.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QToolBar>

#include <functional>

class QAction;

class CToolBar32 : public QToolBar
{
    Q_OBJECT

public:
    static constexpr int kButtonSize = 43;
    static constexpr int kImageSize = 32;
    static constexpr int kPositionCount = 19;

    explicit CToolBar32(QWidget *parent = nullptr);

    // Fills the toolbar from its button table: action(nCommand) gives the command's action,
    // which gets its toolbar picture (hidden in menus) with the computed disabled picture. A
    // command without an action leaves its position out.
    void SetUpButtons(const std::function<QAction *(int nCommand)> &action);
};

// The picture of a disabled button: each pixel turned grey and blended towards the button face
// colour, never brighter than 246; alpha unchanged. Returned as straight (non-premultiplied) ARGB.
QImage MakeDisabledImage(const QImage &src, QColor face);
