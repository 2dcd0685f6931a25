// Reading a workbook body from the bytes of a file: decoding, the removal of the byte order
// mark, comments and head block, the bookmark numbers, and the split into question sets;
// the reader that works on the bytes (the one Load uses) must give exactly the sets of the
// reader that decodes the whole text first.
#include "fuzzinput.h"
#include "text/textmatch.h"
#include "workbook/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const CWorkbookText prepared = PrepareWorkbookText(DecodeWorkbookBytes(bytes));
    std::vector<std::unique_ptr<CQSet>> arrQSet;
    SplitWorkbookText(prepared, arrQSet);
    FUZZ_CHECK(arrQSet.size() <= size_t(kMaxQSetCount));
    std::vector<std::unique_ptr<CQSet>> fromBytes;
    ReadWorkbookBytes(bytes, fromBytes);
    FUZZ_CHECK(fromBytes.size() == arrQSet.size());
    for (size_t i = 0; i < arrQSet.size(); ++i) {
        FUZZ_CHECK(fromBytes[i]->m_bBookmark == arrQSet[i]->m_bBookmark);
        for (int column = 0; column < kColumnCount; ++column)
            FUZZ_CHECK(fromBytes[i]->GetText(column) == arrQSet[i]->GetText(column));
    }
    for (const auto &set : arrQSet) {
        for (int column = 0; column < kColumnCount; ++column) {
            const QString &text = set->GetText(column);
            // A cell read back never ends with white space (leading space is kept).
            FUZZ_CHECK(text.isEmpty() || !IsWhiteSpace(text.back()));
        }
    }
    return 0;
}
