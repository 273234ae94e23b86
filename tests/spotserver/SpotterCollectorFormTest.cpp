// The Spot Collector (offscreen) over real filter settings files, and the
// tables the main program's setup windows write as the spot server reads
// them.

#include "Utils/IniFile.h"
#include "spots/ClusterSourceSetup.h"
#include "spotserver/SpotFilters.h"
#include "spotserver/TelnetTables.h"
#include "spotserver/gui/SetupSpotTelnetFrame.h"
#include "spotserver/gui/SpotterCollectorForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Items(const QListWidget* List)
{
  QStringList items;
  for (int i = 0; i < List->count(); ++i) {
    items << List->item(i)->text();
  }
  return items;
}

// A band name the band table does not hold.
const QString OddBand = QStringLiteral("99M");

bool Keeps(TSpotFilters& Filters, int Source, const QString& DXCall)
{
  return FilterSpot(*Filters.Filter(Source), DXCall, QStringLiteral("G4XYZ"), OddBand, QStringLiteral("CW"),
                    QStringLiteral("OH"));
}

TEST(SpotterCollectorFormTest, ListsActiveSpottersAndApplyReloadsTheFilters)
{
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  TQZIniFile stored(folder + QStringLiteral("TelnetSpots.ini"));
  stored.WriteList(QStringLiteral("HideCalls"), QStringLiteral("Calls"), {QStringLiteral("K1ABC")});
  // A band that the band table does not hold (or not yet) stays in the filter.
  stored.WriteList(QStringLiteral("Bands"), QStringLiteral("Band"), {OddBand});
  ASSERT_TRUE(stored.SaveAnyWay());
  TSpotFilters filters;
  filters.ReloadSpotFilters(folder);

  TSpotterCollectorForm form(filters, folder, QStringLiteral("DL1ABC"));
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("<DL1ABC> Spot Collector (") + folder + u')');
  TSetupSpotTelnetFrame* page = form.Page(1);
  EXPECT_EQ(page->TopPanel()->text(), QStringLiteral("Filters for TELNET: Bands/Modes"));
  auto* hideCalls = page->findChild<QListWidget*>(QStringLiteral("HideCalls_ListBox"));
  EXPECT_EQ(Items(hideCalls), QStringList{QStringLiteral("K1ABC")});

  // Spotters seen on a source reach its page at the next look.
  EXPECT_TRUE(Keeps(filters, 2, QStringLiteral("OH2BH")));
  form.ActiveSpottersTimerTimer();
  EXPECT_EQ(Items(form.Page(2)->ActiveSpotterList()), QStringList{QStringLiteral("G4XYZ")});
  EXPECT_EQ(filters.Filter(2)->ActiveSpotters.Tag(), 0);

  // An added call filters only after "Apply".
  page->findChild<QLineEdit*>(QStringLiteral("HideCalls_AddCallEdit"))->setText(QStringLiteral("OH2BH"));
  page->findChild<QPushButton*>(QStringLiteral("HideCalls_AddCallButton"))->click();
  EXPECT_TRUE(Keeps(filters, 1, QStringLiteral("OH2BH")));
  form.findChild<QPushButton*>(QStringLiteral("ApplyButton"))->click();
  EXPECT_FALSE(Keeps(filters, 1, QStringLiteral("OH2BH")));
  EXPECT_FALSE(Keeps(filters, 1, QStringLiteral("K1ABC")));
  EXPECT_TRUE(Keeps(filters, 2, QStringLiteral("OH2BH")));
  const TQZIniFile saved(folder + QStringLiteral("TelnetSpots.ini"));
  QStringList bands;
  saved.ReadClearList(QStringLiteral("Bands"), QStringLiteral("Band"), bands);
  EXPECT_EQ(bands, QStringList{OddBand});
}

// What the server and script windows save, the spot server reads.
TEST(ClusterSourceTables, WrittenTablesReadByTheSpotServer)
{
  QTemporaryDir dir;
  const QString data = dir.path() + u'/';
  TVolgaTable servers;
  OpenEmptyServerTable(servers);
  AppendServerRows(servers, ParseServerListCsv(QStringLiteral("B;b.example.org;7300\nA;a.example.org;7000\n")));
  ASSERT_TRUE(servers.Locate(QStringLiteral("Name"), QStringLiteral("B"), 0));
  servers.Edit();
  servers.FieldByName(QStringLiteral("Use"))->SetAsBoolean(true);
  servers.Post();
  ASSERT_TRUE(SaveServerTable(servers, TelnetServersTableFile(data, 3)));
  std::vector<TTelnetServer> read;
  ASSERT_EQ(ReadTelnetServers(TelnetServersTableFile(data, 3), read), trrOk);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Host, QStringLiteral("b.example.org"));
  EXPECT_EQ(read[0].Port, QStringLiteral("7300"));

  TVolgaTable scripts;
  OpenEmptyScriptTable(scripts);
  scripts.Append();
  scripts.FieldByName(QStringLiteral("LoginPrompt"))->SetAsString(QStringLiteral("login:"));
  scripts.FieldByName(QStringLiteral("LoginPromptAnswer"))->SetAsString(QStringLiteral("DL1ABC"));
  scripts.Post();
  ASSERT_TRUE(SaveScriptTable(scripts, TelnetScriptsTableFile(data, 3)));
  std::vector<TScript> lines;
  ASSERT_EQ(ReadTelnetScripts(TelnetScriptsTableFile(data, 3), lines), trrOk);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Prompt, QByteArray("login:"));
  EXPECT_EQ(lines[0].Answer, QByteArray("DL1ABC"));
}

}  // namespace
