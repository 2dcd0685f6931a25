/*
 * Checks each text once per spelling revision and hands out the hash's own entry, so a pointer
 * from Get must not be kept across a later Get, which may insert or clear.
 */
#include "table/spellmarkcache.h"

#include "spelling/spellchecker.h"
#include "spelling/spellsettings.h"

CSpellMarks *CSpellMarkCache::Get(const QString &text)
{
    const quint64 nRevision = GetSpellRevision();
    if (nRevision != m_nRevision) {
        m_nRevision = nRevision;
        m_marks.clear();
        m_checker = GetActiveSpellChecker();
    }
    if (!m_checker || text.isEmpty())
        return nullptr;
    auto found = m_marks.find(text);
    if (found == m_marks.end()) {
        if (m_marks.size() >= kMaxTexts)
            m_marks.clear();
        // A text without misspellings is stored too, so its next lookup needs no check.
        found = m_marks.insert(text, {m_checker->FindMisspelled(text), {}});
    }
    return found->m_words.empty() ? nullptr : &*found;
}

void CSpellMarkCache::ForgetSpans()
{
    for (CSpellMarks &marks : m_marks)
        marks.m_spans.clear();
}
