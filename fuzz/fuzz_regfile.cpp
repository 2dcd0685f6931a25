// Parsing the settings file: whatever is in it, reading gives a document, and writing that
// document and reading it again gives the same document (nothing shifts between saves).
#include "fuzzinput.h"
#include "platform/regfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray once = FormatRegText(ParseRegText(bytes));
    const QByteArray twice = FormatRegText(ParseRegText(once));
    FUZZ_CHECK(once == twice);
    return 0;
}
