// Cells that saving rewrote (links moved into a zip workbook), handed to the table's undo.
#pragma once

#include <QString>

#include <memory>
#include <vector>

struct CChangedInfo
{
    int m_nRow = 0;
    QString m_strOld;
    QString m_strNew;
};

// Owns its records; saving fills one array per column.
class CChangedInfoArray
{
public:
    void Add(int nRow, const QString &strOld, const QString &strNew)
    {
        m_arr.push_back(std::make_unique<CChangedInfo>(CChangedInfo{nRow, strOld, strNew}));
    }
    int GetSize() const { return int(m_arr.size()); }
    bool IsEmpty() const { return m_arr.empty(); }
    const CChangedInfo &GetAt(int i) const { return *m_arr.at(size_t(i)); }
    void RemoveAll() { m_arr.clear(); }

private:
    std::vector<std::unique_ptr<CChangedInfo>> m_arr;
};
