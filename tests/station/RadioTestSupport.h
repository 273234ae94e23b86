#pragma once
// What the radio tests share: the shipped band plan and mode table loaded
// into the band tables, and a data folder of their own with the main and
// view settings registered, so a radio opens as in the program (AppState
// running). Back-end files are written into INI/CAT/ by the tests.

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "station/Trx.h"
#include "station/bandplan/BandModeFiles.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

// The tables as the shipped files give them; nothing else.
class TShippedBandModeDatabase : public TBandModeDatabase {
public:
  bool HasLogTable(const QString&) override { return true; }
  void RebuildBands(const std::vector<TBandRow>&) override {}
  void RebuildModes(const std::vector<TModeRow>&) override {}
  void ReplaceSubModes(const std::vector<TSubModeRow>&) override {}
  std::vector<TBandRow> ReadVisibleBands() override
  {
    std::vector<TBandRow> rows;
    ReadBandPlanRows(QStringLiteral(ZELQO_SOURCE_DIR "/data/DATA/BandPlan.txt"), rows);
    std::stable_sort(rows.begin(), rows.end(), [](const TBandRow& A, const TBandRow& B) {
      return A.BandName != B.BandName ? A.BandName < B.BandName : A.LowFreq < B.LowFreq;
    });
    return rows;
  }
  std::vector<TModeRow> ReadVisibleModes() override
  {
    std::vector<TModeRow> rows;
    ReadModeRows(QStringLiteral(ZELQO_SOURCE_DIR "/data/DATA/Modes.txt"), rows);
    return rows;
  }
  std::vector<TLogModeToADIFMode> ReadLogModesToADIFModes() override { return {}; }
  std::vector<TADIFModeToLogMode> ReadADIFModesToLogModes() override { return {}; }
  std::vector<TExtProgModeToLogmode> ReadExtProgModesToLogModes() override { return {}; }
};

// What a test answers the radios it makes with them.
class TFakeRadioQuestions final : public TRadioQuestions {
public:
  bool DigitalWindowActive() const override { return DigitalWindow; }
  bool ExtProgIsDigital() const override { return ExtProgDigital; }
  bool UseExternalProgram() const override { return ExternalProgram; }
  bool ExtProgMode(TExtProgMode&) const override { return false; }
  QStringList ContestModeList() const override { return ContestModes; }

  bool DigitalWindow = false;
  bool ExtProgDigital = false;
  bool ExternalProgram = false;
  QStringList ContestModes;
};

class RadioTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(DataDir.isValid());
    const QString data = DataDir.path() + QLatin1Char('/');
    QDir().mkpath(data + QStringLiteral("INI/CAT"));
    SetDataFolder(data);
    SetBandModeFolders(QStringLiteral(ZELQO_SOURCE_DIR "/data/"), data);
    TShippedBandModeDatabase database;
    LoadBandModeTables(database);
    Main = std::make_unique<TQZIniFile>(data + QStringLiteral("INI/zelqo.ini"));
    View = std::make_unique<TQZIniFile>(data + QStringLiteral("INI/zelqo_view.ini"));
    SetMainIniFile(Main.get());
    SetViewIniFile(View.get());
    AppState = asRunning;
  }

  void TearDown() override
  {
    AppState = asCreated;
    SetViewIniFile(nullptr);
    SetMainIniFile(nullptr);
    FreeBandModeTables();
  }

  // The back-end file of a radio (INI/CAT/<Name><n>.ini), written at once.
  std::unique_ptr<TQZIniFile> BackEndFile(const QString& Name, int NumberRadio = 1)
  {
    return std::make_unique<TQZIniFile>(DataDir.path() + QStringLiteral("/INI/CAT/") + Name +
                                        QString::number(NumberRadio) + QStringLiteral(".ini"));
  }

  QTemporaryDir DataDir;
  TFakeRadioQuestions Asked;
  std::unique_ptr<TQZIniFile> Main;
  std::unique_ptr<TQZIniFile> View;
};
