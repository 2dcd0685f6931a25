#include "workbook/formulaguard.h"

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A sign, digits with an optional decimal point (at least one digit in all), and an
// optional exponent: what spreadsheets read as a number and nothing else.
bool IsPlainNumber(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == u'.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        if (i == start)
            return false;
    }
    return i == text.size();
}

} // namespace

bool IsFormulaLike(QStringView field)
{
    if (field.isEmpty())
        return false;
    switch (field[0].unicode()) {
    case u'=':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    case u'+':
    case u'-':
        return !IsPlainNumber(field);
    default:
        return false;
    }
}

QString GuardFormula(QString field)
{
    if (IsFormulaLike(field))
        field.prepend(u'\'');
    return field;
}
