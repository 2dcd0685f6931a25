// The table's clipboard: the selected cells go out in two forms at once, a private block
// that keeps each cell with its position (so a block pastes back with its shape, also into
// another running editor) and plain text for other programs. Pasting prefers the block and
// tiles the selection with it, asking before the table grows.
#include "table/tablectrl.h"

#include "platform/strings.h"
#include "text/textmatch.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kMessageExtend = 5207;
constexpr int kProgramTitle = 57344;

// Relative positions read from a foreign block are kept within this distance of the first
// record, so that adding them to a paste position can never overflow; such cells lie far
// outside any table and are skipped like every other cell outside it.
constexpr qint64 kFarAway = qint64(1) << 28;

int ClampFar(qint64 n)
{
    return int(std::clamp(n, -kFarAway, kFarAway));
}

qint32 ReadInt(const char *p)
{
    return qFromLittleEndian<qint32>(p);
}

QString ProgramTitle()
{
    const QString title = LoadString(kProgramTitle);
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

CTableCtrl::ExtendAnswer AskExtendWithMessageBox(QWidget *parent)
{
    const auto button = QMessageBox::question(
        parent, ProgramTitle(), LoadString(kMessageExtend),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (button == QMessageBox::Yes)
        return CTableCtrl::ExtendAnswer::Yes;
    if (button == QMessageBox::No)
        return CTableCtrl::ExtendAnswer::No;
    return CTableCtrl::ExtendAnswer::Cancel;
}

} // namespace

void CTableCtrl::CbDataArray::RemoveAll()
{
    m_arr.clear();
    m_nRows = m_nColsLeft = m_nColsRight = 0;
}

QString CTableCtrl::ClipboardMimeType()
{
    return QStringLiteral("application/x-tovarel-table");
}

int CTableCtrl::BuildClipboardData(char *pBuffer, int nSize) const
{
    // The sizing call and the writing call walk the same selection the same way.
    qint64 nPos = 4;
    qint32 nCount = 0;
    auto fits = [&](qint64 nBytes) { return !pBuffer || nPos + nBytes <= nSize; };
    auto putInt = [&](qint32 value) {
        if (pBuffer)
            qToLittleEndian<qint32>(value, pBuffer + nPos);
        nPos += 4;
    };
    if (pBuffer && nSize < 4)
        return 0;
    const int nCols = GetColumnCount();
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < nCols; ++col) {
            if (!m_cells.At(row, col).m_bSelected)
                continue;
            const QString &text = m_pWorkbook->GetQSet(row).GetText(col);
            const qint64 nBytes = qint64(text.size()) * 2;
            if (!fits(12 + nBytes)) {
                // What fits stays readable: the count covers the records written.
                qToLittleEndian<qint32>(nCount, pBuffer);
                return int(nPos);
            }
            putInt(row);
            putInt(col);
            putInt(qint32(nBytes));
            if (pBuffer) {
                // UTF-16 little-endian, without terminator.
                char *p = pBuffer + nPos;
                for (QChar c : text) {
                    qToLittleEndian<quint16>(c.unicode(), p);
                    p += 2;
                }
            }
            nPos += nBytes;
            ++nCount;
            if (nPos > INT_MAX)
                return -1;
        }
    }
    if (pBuffer)
        qToLittleEndian<qint32>(nCount, pBuffer);
    return int(nPos);
}

void CTableCtrl::ParseClipboardData(const char *pData, qsizetype nSize, CbDataArray &arr)
{
    arr.RemoveAll();
    if (!pData || nSize < 4)
        return;
    const qint32 nRecords = ReadInt(pData);
    qint64 nPos = 4;
    qint64 r0 = 0, c0 = 0;
    std::vector<std::unique_ptr<CbData>> records;
    std::vector<std::pair<qint64, qint64>> positions;
    qint64 nRows = 0, nColsLeft = 0, nColsRight = 0;
    // However large N claims to be, reading ends at the first record that does not fit.
    for (qint32 i = 0; i < nRecords; ++i) {
        if (nPos + 4 > nSize)
            break;
        const qint64 row = ReadInt(pData + nPos);
        if (nPos + 8 > nSize)
            break;
        const qint64 col = ReadInt(pData + nPos + 4);
        if (nPos + 12 > nSize)
            break;
        const qint64 nBytes = ReadInt(pData + nPos + 8);
        // A negative length would walk backwards through the block.
        if (nBytes < 0 || nPos + 12 + nBytes > nSize)
            break;
        const char *pText = pData + nPos + 12;
        auto data = std::make_unique<CbData>();
        data->m_strText.resize(qsizetype(nBytes / 2)); // an odd last byte is ignored
        for (qsizetype k = 0; k < data->m_strText.size(); ++k)
            data->m_strText[k] = QChar(qFromLittleEndian<quint16>(pText + 2 * k));
        nPos += 12 + nBytes;
        if (records.empty()) {
            r0 = row;
            c0 = col;
            nRows = nColsLeft = nColsRight = 1;
        } else {
            nRows = std::max(nRows, row - r0 + 1);
            nColsLeft = std::max(nColsLeft, c0 - col + 1);
            nColsRight = std::max(nColsRight, col - c0 + 1);
        }
        positions.emplace_back(row, col);
        records.push_back(std::move(data));
    }
    for (size_t i = 0; i < records.size(); ++i) {
        records[i]->m_nRow = ClampFar(positions[i].first - r0);
        records[i]->m_nCol = ClampFar(positions[i].second - c0);
    }
    arr.m_arr = std::move(records);
    arr.m_nRows = ClampFar(nRows);
    arr.m_nColsLeft = ClampFar(nColsLeft);
    arr.m_nColsRight = ClampFar(nColsRight);
}

QString CTableCtrl::BuildClipboardText() const
{
    static const QString separator = QStringLiteral("\r\n\r\n");
    QString text;
    const int nCols = GetColumnCount();
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < nCols; ++col) {
            if (!m_cells.At(row, col).m_bSelected)
                continue;
            // Leading empty cells add no separator.
            if (!text.isEmpty())
                text += separator;
            text += m_pWorkbook->GetQSet(row).GetText(col);
        }
    }
    return text;
}

std::unique_ptr<QMimeData> CTableCtrl::MakeMimeData() const
{
    if (!HasSelection())
        return nullptr;
    auto pData = std::make_unique<QMimeData>();
    const int nSize = BuildClipboardData(nullptr, 0);
    // A block too large for the clipboard drops this form and keeps the text.
    if (nSize > 0) {
        QByteArray block(nSize, Qt::Uninitialized);
        if (BuildClipboardData(block.data(), nSize) == nSize)
            pData->setData(ClipboardMimeType(), block);
    }
    pData->setText(BuildClipboardText());
    return pData;
}

void CTableCtrl::Copy()
{
    std::unique_ptr<QMimeData> pData = MakeMimeData();
    if (!pData)
        return;
    QApplication::clipboard()->setMimeData(pData.release());
}

void CTableCtrl::InitClipboard()
{
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { m_bCanPaste.reset(); });
}

bool CTableCtrl::CanPaste() const
{
    // Asking the system clipboard is a round trip to the display server, and the main
    // window's idle update asks often; the answer holds until the clipboard changes.
    if (!m_bCanPaste) {
        const QMimeData *pData = QApplication::clipboard()->mimeData();
        m_bCanPaste = pData && (pData->hasFormat(ClipboardMimeType()) || pData->hasText());
    }
    return *m_bCanPaste;
}

void CTableCtrl::Paste()
{
    PasteFrom(QApplication::clipboard()->mimeData());
}

void CTableCtrl::PasteFrom(const QMimeData *pData)
{
    if (!pData || !HasSelection())
        return;
    if (!pData->hasFormat(ClipboardMimeType())) {
        if (!pData->hasText())
            return;
        // Plain text goes whole into every selected cell, its line ends trimmed.
        QString text = pData->text();
        TrimBeforeBreaks(text);
        SetSelectedCellsText(text);
        return;
    }

    const QByteArray block = pData->data(ClipboardMimeType());
    CbDataArray arr;
    ParseClipboardData(block.constData(), block.size(), arr);
    if (arr.GetSize() == 0)
        return;

    // The selection is tiled with copies of the block, starting at its top-left selected
    // cell: a selected cell starts a new copy unless an earlier copy covers it. Positions
    // come in row order, so only those whose rows still reach the current row are checked.
    std::vector<CTablePos> arrPos;
    size_t nActive = 0;
    const int nCols = GetColumnCount();
    for (int row = 0; row < GetRowCount(); ++row) {
        while (nActive < arrPos.size() && qint64(arrPos[nActive].m_nRow) + arr.m_nRows <= row)
            ++nActive;
        for (int col = 0; col < nCols; ++col) {
            if (!m_cells.At(row, col).m_bSelected)
                continue;
            bool bCovered = false;
            for (size_t k = nActive; k < arrPos.size() && !bCovered; ++k) {
                const CTablePos &pos = arrPos[k];
                bCovered = pos.m_nRow <= row && row < qint64(pos.m_nRow) + arr.m_nRows &&
                           qint64(pos.m_nCol) - arr.m_nColsLeft < col &&
                           col < qint64(pos.m_nCol) + arr.m_nColsRight;
            }
            if (!bCovered)
                arrPos.push_back({row, col});
        }
    }
    if (arrPos.empty())
        return;

    const qint64 nLastRow = qint64(arrPos.back().m_nRow) + arr.m_nRows - 1;
    if (nLastRow >= GetRowCount()) {
        const ExtendAnswer answer =
            m_extendQuestion ? m_extendQuestion() : AskExtendWithMessageBox(this);
        if (answer == ExtendAnswer::Cancel)
            return;
        if (answer == ExtendAnswer::Yes) {
            // The table never grows past what a workbook file can hold; what would fall
            // below that is skipped as with No.
            const int nTarget = int(std::min<qint64>(nLastRow + 1, kMaxQSetCount));
            const int nOldCount = GetRowCount();
            if (nTarget > nOldCount) {
                COpeScope scope(*this, OPE_INSERT);
                for (int row = nOldCount; row < nTarget; ++row)
                    InsertRow(row, nullptr);
                if (m_bRecord && m_pOpe)
                    m_pOpe->InsertRange() = {nOldCount, nTarget - nOldCount};
                UpdateScrollBars();
                update();
            }
        }
    }

    COpeScope scope(*this, OPE_MODIFY);
    int nTopOffset = 0;
    const int nTopRow = TopRow(nTopOffset);
    bool bHeightChanged = false;
    bool bTextChanged = false;
    for (const CTablePos &pos : arrPos) {
        for (const auto &record : arr.m_arr) {
            // Cells outside the table are skipped by the range test of SetCellText.
            bTextChanged |= SetCellText(pos.m_nRow + record->m_nRow, pos.m_nCol + record->m_nCol,
                                        record->m_strText, true, bHeightChanged);
        }
    }
    if (bHeightChanged)
        RelayoutAfterHeightChange(nTopRow, nTopOffset);
    if (bTextChanged)
        NotifyParent(TBLN_TEXTCHANGE);
}
