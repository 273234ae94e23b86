#include "logstore/LogStoreQuestions.h"

#include "Utils/StringUtils.h"
#include "platform/DateTime.h"

#include <QDate>

QString TNoLogStoreAnswers::FreqText(double FreqMHz)
{
  return QString::number(FreqMHz, 'f', 6);
}

double TNoLogStoreAnswers::FreqOfText(const QString& Text)
{
  return StrToFloatLoose(Text, 0);
}

double TNoLogStoreAnswers::ManagerLookupDate()
{
  return DateToSerial(QDate::currentDate());
}
