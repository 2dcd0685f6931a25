// Reading comma- or tab-separated text of any shape.
#include "fuzzinput.h"
#include "workbook/delimitedreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzInput in(data, size);
    const QChar separator = (in.Byte() & 1) ? QChar(u'\t') : QChar(u',');
    const QString text = in.RestUtf8();
    CDelimitedReader reader(text, separator);
    QStringList fields;
    int nLastLine = 0;
    qsizetype nChars = 0;
    while (reader.Next(fields)) {
        // Every record starts on a later line, and no record invents text.
        FUZZ_CHECK(reader.GetLine() > nLastLine);
        nLastLine = reader.GetLine();
        for (const QString &field : fields)
            nChars += field.size();
        FUZZ_CHECK(nChars <= text.size());
    }
    return 0;
}
