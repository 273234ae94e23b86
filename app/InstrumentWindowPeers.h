#pragma once
// The program's answers to the windows of refdata/gui: the beacon window's
// sound card, spectrum colours and clock, the partial-call windows' list and
// current log, the reference and user databases, the current log of the
// non-standard call rules, and the maps' spot tolerance. Main thread only.

#include "refdata/gui/BeaconsForm.h"
#include "refdata/gui/MasterDatForm.h"
#include "refdata/gui/NonStandardCallForm.h"
#include "refdata/gui/ReferenceTableForms.h"
#include "refdata/gui/VirtualMapForm.h"

// The waterfall records its sound card as the radio spectrum window does,
// and shares the spectrum colours.
class TProgramBeaconsPeer final : public TBeaconsPeer {
public:
  std::unique_ptr<TSpectrumSource> OpenSoundCard(int DeviceIndex) override;
  void FollowFFTColors(TFFTPanelQZ& Panel) override;
  void ForgetFFTColors(TFFTPanelQZ& Panel) override;
  void SetupColorFFT(QWidget* Parent) override;
  QTime Now() const override;
};

// The data folder's partial-call list and the main form's open log.
class TProgramMasterDatPeer final : public TMasterDatPeer {
public:
  TMasterDatSources Sources() const override;
};

// The databases of the program's database module.
class TProgramReferenceDatabases final : public TReferenceDatabases {
public:
  QString ReferenceDatabaseFile() const override;
  QString UserDatabaseFile() const override;
};

// The main form's open log and the log store's corrections.
class TProgramNonStandardCallPeer final : public TNonStandardCallPeer {
public:
  TSqlConnection* Log(QString& LogTable) override;
  int ApplyRules(TSqlConnection& Log, const QString& LogTable, const std::vector<TNonStandardRule>& Rules,
                 const std::function<bool(const QString& Call, TCountryData& Data)>& Lookup,
                 const std::function<bool(const QString& OldPrefix)>& Progress) override;
};

// The spot settings of the main form.
class TProgramMapsPeer final : public TMapsPeer {
public:
  quint32 FreqSpotDelta() const override;
};
