/*
 * Turns a finished undo step into the bytes of a journal record: its kind and the current cell
 * before and after go to the encoder first, then the data belonging to that kind.
 */
#include "table/journalstep.h"

#include "recovery/journalformat.h"

QByteArray EncodeJournalStep(const CTableCtrl::COpe &ope)
{
    Journal::CStepEncoder encoder(ope.m_nKind, ope.m_nCurRowBefore, ope.m_nCurColBefore,
                                  ope.m_nCurRowAfter, ope.m_nCurColAfter);
    // Only const access: std::get on the const variant never changes the step.
    const CTableCtrl::COpe::CData &data = *ope.m_pData;
    // The kind must match the alternative the variant holds, or std::get throws
    // std::bad_variant_access. A new kind falls to the default and needs a case of its own unless
    // its data is a CIndexArray.
    switch (ope.m_nKind) {
    case CTableCtrl::OPE_INSERT: {
        const auto &range = std::get<CTableCtrl::COpe::CInsertRange>(data);
        encoder.SetInsert(range.m_nFirst, range.m_nCount);
        break;
    }
    case CTableCtrl::OPE_DELETE:
        for (const auto &item : std::get<CTableCtrl::COpe::CDelItemArray>(data))
            encoder.AddDeleted(item->m_nRow, item->m_arrText, item->m_bBookmark);
        break;
    case CTableCtrl::OPE_MODIFY:
        for (const auto &cell : std::get<CTableCtrl::COpe::CModCellArray>(data).m_arr)
            encoder.AddModified(cell->m_nRow, cell->m_nCol, cell->m_strBefore, cell->m_strAfter);
        break;
    default:
        encoder.SetIndices(std::get<CTableCtrl::COpe::CIndexArray>(data));
        break;
    }
    return encoder.Take();
}
