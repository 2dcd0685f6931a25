// Reading a block of the table's private clipboard format, as another program may have put
// anything on the clipboard under that type.
#include "fuzzinput.h"
#include "table/tablectrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CTableCtrl::CbDataArray arr;
    CTableCtrl::ParseClipboardData(reinterpret_cast<const char *>(data), qsizetype(size), arr);
    FUZZ_CHECK(arr.GetSize() == 0 ||
               (arr.m_nRows >= 1 && arr.m_nColsLeft >= 1 && arr.m_nColsRight >= 1));
    return 0;
}
