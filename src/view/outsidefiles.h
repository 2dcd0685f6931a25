// The question asked before files from outside a workbook's folders are used (packed into a
// zip workbook, shown in a printed document): the string nQuestionId with the first of the
// files named in it, and how many more there are.
#pragma once

#include <QString>
#include <QStringList>

QString OutsideFilesQuestion(int nQuestionId, const QStringList &arrFiles);
