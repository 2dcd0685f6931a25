// The sample field of the Font Color dialog: a plain area filled with one colour.
#pragma once

#include <QColor>
#include <QWidget>

class CColorStatic : public QWidget
{
    Q_OBJECT

public:
    explicit CColorStatic(QWidget *parent = nullptr);

    QColor m_color = Qt::black;

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *e) override;
};
