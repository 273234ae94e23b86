#pragma once
// The windows and the radio the active call reads, as a test sets them: an
// entry and a contest window that are open or not and take the calls put
// into them, the grid's and the editor's records, the radio's state and the
// country positions by prefix.

#include "Utils/GlobalTypes.h"

#include <QHash>
#include <QPointF>
#include <QStringList>

class TFakeActiveCallSources : public TActiveCallSources {
public:
  TActiveCallRecord GridRecord() const override { return FGridRecord; }
  TActiveCallRecord EditorRecord() const override { return FEditorRecord; }
  bool ContestCall(QString& Call) const override { return ReadCall(FContestOpen, FContestCall, Call); }
  bool EntryCall(QString& Call) const override { return ReadCall(FEntryOpen, FEntryCall, Call); }
  quint64 RadioRxFreq() const override { return FRxFreq; }
  QString RadioBandADIF() const override { return FBandADIF; }
  QString RadioMode() const override { return FMode; }
  bool CountryPosition(const QString& Call, double& Lat, double& Lon) const override
  {
    for (auto country = FCountries.cbegin(); country != FCountries.cend(); ++country) {
      if (Call.startsWith(country.key())) {
        Lat = country.value().y();
        Lon = country.value().x();
        return true;
      }
    }
    return false;
  }
  bool PutCallInContest(const QString& Call) override { return PutCall(FContestOpen, FContestCall, Call); }
  bool PutCallInEntry(const QString& Call) override { return PutCall(FEntryOpen, FEntryCall, Call); }

  bool FEntryOpen = false;
  QString FEntryCall;
  bool FContestOpen = false;
  QString FContestCall;
  TActiveCallRecord FGridRecord;
  TActiveCallRecord FEditorRecord;
  quint64 FRxFreq = 0;
  QString FBandADIF;
  QString FMode;
  // Prefix to position (x: longitude, y: latitude).
  QHash<QString, QPointF> FCountries;
  // The calls put into an open window, in order.
  QStringList FPutCalls;

private:
  static bool ReadCall(bool Open, const QString& Field, QString& Call)
  {
    if (Open) {
      Call = Field;
    }
    return Open;
  }
  bool PutCall(bool Open, QString& Field, const QString& Call)
  {
    if (Open) {
      Field = Call;
      FPutCalls << Call;
    }
    return Open;
  }
};
