// The preview page of a workbook read from arbitrary bytes, with an arbitrary title, font
// and sizes.
#include "fuzzinput.h"
#include "workbook/workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CFuzzInput in(data, size);
    const int nPointSize = int(int32_t(in.Word() | (in.Word() << 16)));
    const int nLogPixelsY = int(int32_t(in.Word() | (in.Word() << 16)));
    const unsigned crBookmark = unsigned(in.Word() | (in.Word() << 16));
    const QString title = in.Utf16(in.Byte());
    const QString font = in.Utf16(in.Byte());
    CWorkbook workbook;
    workbook.m_strPath = in.Utf16(in.Byte());
    ParseWorkbookText(in.RestUtf8(), workbook.m_arrQSet);
    const QString page = workbook.MakePreviewPage(title, font, nPointSize, crBookmark, nLogPixelsY);
    FUZZ_CHECK(page.endsWith(QLatin1String("</table>\n</body>\n</html>\n")));
    return 0;
}
