#include "logstore/LogStoreQuestions.h"

#include "Utils/StringUtils.h"

QString TNoLogStoreAnswers::FreqText(double FreqMHz)
{
  return QString::number(FreqMHz, 'f', 6);
}

double TNoLogStoreAnswers::FreqOfText(const QString& Text)
{
  return StrToFloatLoose(Text, 0);
}
