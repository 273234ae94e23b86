#pragma once
// The decodes window's logic over a link that is not started and fake
// lookups (TFakeJTLookups): statuses, users and continents by call, a clock
// the test moves.
// A station counts as alarmed with the new-country bit and as coloured with
// the new-band bit. The QSO entry counts as open; its received-report line
// is recorded.

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "digital/AutoCall.h"
#include "digital/JTActiveCalls.h"
#include "refdata/CountryLookup.h"
#include "tests/digital/DigitalFixture.h"

#include <QHash>

struct TFakeStation {
  quint32 Status = 0;
  QString Continent = QStringLiteral("EU");
  bool LoTW = false;
};

// The intake's lookups over Stations, on 20 m only, with the clock at Now.
class TFakeJTLookups final : public TJTActiveCallsLookups {
public:
  quint32 CountryStatus(const QString& Call, const QString& Band, const QString&) const override
  {
    return Band == QLatin1String("20M") ? Stations.value(Call).Status : 0u;
  }
  QString BandOfFreq(double MHz) const override { return MHz > 14 && MHz < 14.35 ? QStringLiteral("20M") : QString(); }
  void IsUserOf(const QString& Call, bool& LoTW, bool& eQSL, bool& Hamlog) const override
  {
    LoTW = Stations.value(Call).LoTW;
    eQSL = Hamlog = false;
  }
  void CountryToday(const QString& Call, TCountryData& Data) const override
  {
    Data.MainPref = Call.left(2);
    Data.Continent = Stations.value(Call).Continent;
  }
  bool IsAlarmed(quint32 Status) const override { return (Status & 0x2000) != 0; }
  bool IsColored(quint32 Status) const override { return (Status & 0x800) != 0; }
  void PlayAlarm(quint32) override {}
  qint64 NowMs() const override { return Now; }

  QHash<QString, TFakeStation> Stations;
  qint64 Now = 100000;
};

class TJTActiveCallsTest : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    FHome = MyData.HomeCoordinate;
    MyData.HomeCoordinate = {52.5, 13.4};
    FLinksPeer.EntryOpen = true;
    QObject::connect(&FLinks, &TDigitalLinks::EntryFieldReceived, &FLinks,
                     [this](const QString& Field, const QString& Text) { FEntry[Field] = Text; });
    ActiveCall().SetQSOEntryCall(QString());
    LoadAutoCallSetup(nullptr);
  }
  void TearDown() override
  {
    SetActiveExtProg(nullptr);
    FCalls.reset();
    FLink.reset();
    ActiveCall().SetQSOEntryCall(QString());
    LoadAutoCallSetup(nullptr);
    MyData.HomeCoordinate = FHome;
    TDigitalTest::TearDown();
  }

  // A link of Kind on 14.074 MHz FT8, made the active one, and the
  // window's logic.
  void MakeLink(qint8 Kind)
  {
    FLink = std::make_unique<TWSJT_ExtProg>(Kind, FLinks);
    FLink->Start();
    FLink->SetMode(QStringLiteral("FT8"));
    FLink->SetFreq(14074000);
    SetActiveExtProg(FLink.get());
    FCalls = std::make_unique<TJTActiveCalls>(FLookups);
  }

  // One decode of Message, as the link hands it over (my call K1ABC).
  void Decode(const QString& Message, qint32 Snr = -10, const QString& Selected = QString())
  {
    TWSJTData_Decode decode;
    decode.New = true;
    decode.Time = 45000000;
    decode.snr = Snr;
    decode.Delta_time = 0.2;
    decode.Delta_frequency = 1234;
    decode.Mode = QStringLiteral("~");
    decode.Message = Message;
    JTDecodeIntake(decode, AnalyseWSJTDecode(Message, QStringLiteral("K1ABC"), Selected));
  }

  QStringList ListedCalls() const
  {
    QStringList calls;
    for (int i = 0; i < FCalls->Table().Count(); ++i) {
      calls << FCalls->Table().Row(i).Call;
    }
    return calls;
  }

  TWSJTData_Status DecodingStatus(bool Decoding, bool Transmitting = false, const QString& DxCall = QString())
  {
    TWSJTData_Status status;
    status.Decoding = Decoding;
    status.Transmitting = Transmitting;
    status.DX_call = DxCall;
    return status;
  }

  TFakeJTLookups FLookups;
  QHash<QString, TFakeStation>& FStations = FLookups.Stations;
  QHash<QString, QString> FEntry;
  qint64& FNow = FLookups.Now;
  TGeoPosition FHome;
  std::unique_ptr<TWSJT_ExtProg> FLink;
  std::unique_ptr<TJTActiveCalls> FCalls;
};
