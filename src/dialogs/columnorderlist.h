// The columns an export writes or an import fills, in the file's order: the four columns of
// the workbook as a list of check boxes that the user ticks and moves up and down.
#pragma once

#include <QWidget>

#include <vector>

class QListWidget;
class QPushButton;

class CColumnOrderList : public QWidget
{
    Q_OBJECT

public:
    explicit CColumnOrderList(const QString &strLabel, QWidget *parent = nullptr);

    // arrColumn (distinct columns 0 to 3) first, ticked and in that order; the others after
    // them, unticked.
    void SetColumns(const std::vector<int> &arrColumn);
    // The ticked columns from the top down.
    std::vector<int> GetColumns() const;

    // Moves the current entry one place up (nStep -1) or down (+1).
    void MoveCurrent(int nStep);

    QListWidget *m_pList = nullptr;
    QPushButton *m_pUp = nullptr;
    QPushButton *m_pDown = nullptr;

private:
    void UpdateButtons();
};

// "0,2,1" as columns; nothing unless it names distinct columns 0 to 3.
std::vector<int> ParseColumnList(const QString &text);
QString FormatColumnList(const std::vector<int> &arrColumn);
