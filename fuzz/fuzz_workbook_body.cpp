// Reading a workbook body from the bytes of a file: decoding, the removal of the byte order
// mark, comments and head block, the bookmark numbers, and the split into question sets.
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
    for (const auto &set : arrQSet) {
        for (int column = 0; column < kColumnCount; ++column) {
            const QString &text = set->GetText(column);
            // A cell read back never ends with white space (leading space is kept).
            FUZZ_CHECK(text.isEmpty() || !IsWhiteSpace(text.back()));
        }
    }
    return 0;
}
