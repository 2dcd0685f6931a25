// The comparison and folding primitives of searching and sorting on arbitrary texts.
#include "fuzzinput.h"
#include "text/textmatch.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so that 7 one way and -3 the other still count as
// opposite.
int Sign(int n)
{
    return (n > 0) - (n < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzInput in(data, size);
    const uint8_t flags = in.Byte();
    const int nFrom = int(int16_t(in.Word()));
    const QString a = in.Utf16(in.Word() % 512);
    const QString b = in.RestUtf16();
    const bool bIgnoreCase = flags & 1;

    // A sort comparison must be antisymmetric and reflexive, or sorting breaks.
    FUZZ_CHECK(Sign(NaturalCompare(a, b, bIgnoreCase)) == -Sign(NaturalCompare(b, a, bIgnoreCase)));
    FUZZ_CHECK(NaturalCompare(a, a, bIgnoreCase) == 0);

    const QString width = WidthFold(a);
    const QString kana = KanaFold(a);
    // These results are not checked; the calls only have to survive the text.
    FoldForMatch(a);
    FoldForEquality(a);
    LeadingNumber(a);
    QString trimmed = b;
    TrimBeforeBreaks(trimmed);
    FUZZ_CHECK(trimmed.size() <= b.size());

    // FindMatch is called only with a non-empty pattern no longer than the text, while nFrom may
    // still lie outside it.
    if (!b.isEmpty() && b.size() <= a.size()) {
        const int pos = FindMatch(a, nFrom, b, bIgnoreCase, flags & 2, flags & 4);
        FUZZ_CHECK(pos == -1 || (0 <= pos && pos + b.size() <= a.size()));
        // A reported position must also pass the single-position test, which keeps the two
        // functions in agreement.
        if (pos >= 0)
            FUZZ_CHECK(MatchAt(a, pos, b, bIgnoreCase, flags & 2));
    }
    // A negative start is raised to 0, but one past the end is passed on.
    FindNoCase(a, nFrom < 0 ? 0 : nFrom, b);
    return 0;
}
