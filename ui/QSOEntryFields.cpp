#include "ui/QSOEntryFields.h"

#include "ui/QSOEntryLogic.h"
#include "ui/QSOEntryLookup.h"

#include <map>

int EntryFieldMaxLength(int Field)
{
  return Field > 0 && Field < FieldTagCount ? FieldTags[size_t(Field)].Size : 0;
}

QString EntryFieldText(int Field, const QString& Text)
{
  const int size = EntryFieldMaxLength(Field);
  return size > 0 ? Text.left(size) : Text;
}

bool EntryFieldTakesStateKeys(int Field)
{
  return Field == efVia || Field == efOperator || Field == efIOTA || Field == efMyIOTA || Field == efWWLoc ||
         Field == efMyLocator || Field == efState || Field == efMyState;
}

bool EntryFieldIsUpperCase(int Field)
{
  if (EntryFieldTakesStateKeys(Field)) {
    return true;
  }
  for (const char* name : {"PropagationMode", "ContestNrSend", "ContestNrReceive", "WFF"}) {
    if (Field == GetFieldTagIndex(QLatin1String(name))) {
      return true;
    }
  }
  return false;
}

QString EntryDecoderFieldName(int Field)
{
  static const std::map<int, QString> names = {{efName, QStringLiteral("Name")},
                                               {efQTH, QStringLiteral("QTH")},
                                               {efRSTR, QStringLiteral("RSTR")},
                                               {efRSTS, QStringLiteral("RSTS")},
                                               {efWWLoc, QStringLiteral("Locator")}};
  const auto found = names.find(Field);
  return found == names.end() ? QString() : found->second;
}

bool EntryFieldIsCapitalised(int Field, bool QTHUpperLetter)
{
  return Field == efName || (Field == efQTH && QTHUpperLetter);
}

TEntryDblClickAction EntryFieldDblClickAction(int Field)
{
  if (Field == efIOTA || Field == efMyIOTA) {
    return edaPickIOTA;
  }
  if (Field == efState || Field == efCounty) {
    return edaPickStateCounty;
  }
  if (Field == GetFieldTagIndex(QStringLiteral("ContestName"))) {
    return edaSelectContest;
  }
  if (Field == GetFieldTagIndex(QStringLiteral("PropagationMode"))) {
    return edaPickPropagationMode;
  }
  if (Field == efEMail) {
    return edaSendEMail;
  }
  return Field > 0 ? edaLastValue : edaNone;
}

std::vector<TEntryLookupFill> EntryLookupFills(const TEntryLookupResult& Result, bool Portable)
{
  std::vector<TEntryLookupFill> fills;
  const auto put = [&fills](int Field, const QString& Text) {
    if (!Text.isEmpty()) {
      fills.push_back({Field, Text, true});
    }
  };
  put(efName, Result.Name);
  put(efVia, Result.Via);
  fills.push_back({efEMail, Result.EMail, false});
  if (!Portable) {
    put(efQTH, Result.QTH);
    put(efState, Result.State);
    put(efCounty, Result.County);
    put(efWWLoc, Result.WWLoc);
  }
  return fills;
}
