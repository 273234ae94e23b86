// The cluster source setup windows on a real data folder (offscreen): the
// server list exchange file, the tables they write, the login scripts'
// owner-only file and damaged-table handling, and the web cluster settings.

#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "spots/ClusterSourceSetup.h"
#include "spots/gui/ScriptTableForm.h"
#include "spots/gui/SetupWWWClusterForm.h"
#include "spots/gui/TableEditGrid.h"
#include "spots/gui/TelnetAddressForm.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray FileBytes(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

TEST(ServerListCsv, FieldsAreCutAtSemicolonsAndCommas)
{
  const QString text = QStringLiteral(
      "DX1;dx1.example.org;7300\r\n"
      "DX2,dx2.example.org,8000\n"
      "DX3;dx3.example.org\n"         // no port: 23
      "DX4,dx4.example.org;telnet\n"  // a port that is no number: 23
      "lonely\n"                      // one field: skipped
      "a;b;c;d\n"                     // four fields: skipped
      "\n");
  const std::vector<TTelnetServerRow> expected{{"DX1", "dx1.example.org", 7300},
                                               {"DX2", "dx2.example.org", 8000},
                                               {"DX3", "dx3.example.org", 23},
                                               {"DX4", "dx4.example.org", 23}};
  EXPECT_EQ(ParseServerListCsv(text), expected);
  EXPECT_EQ(ServerListCsv({expected[0], expected[2]}),
            QStringLiteral("DX1;dx1.example.org;7300\r\nDX3;dx3.example.org;23\r\n"));
}

// The program ships public nodes for a first server list; each fits the
// list's 20-character name.
TEST(ServerListCsv, ShippedPublicNodesAreReadable)
{
  const std::vector<TTelnetServerRow> nodes = PresetClusterNodes(TestProgramFolder());
  ASSERT_GE(nodes.size(), 3u);
  EXPECT_NE(std::find(nodes.begin(), nodes.end(), TTelnetServerRow{"VE7CC-1", "dxc.ve7cc.net", 23}), nodes.end());
  for (const TTelnetServerRow& node : nodes) {
    EXPECT_LE(node.Name.size(), 20) << node.Name.toStdString();
    EXPECT_GT(node.Port, 0);
  }
  EXPECT_TRUE(PresetClusterNodes(QStringLiteral("/nonexistent")).empty());
}

class ClusterSourceSetupTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    Data = FFolder.path() + u'/';
    SetDataFolder(Data);
  }
  // The commands Form sends to the spot server go into Commands.
  template <class TForm>
  void RecordCommands(TForm& Form)
  {
    QObject::connect(&Form, &TForm::SpotServerCommand, &Form, [this](const QString& Command) { Commands << Command; });
  }

  void TearDown() override
  {
    ClearNeighbourServices();
    SetMainIniFile(nullptr);
  }

  QTemporaryDir FFolder;
  QString Data;
  QStringList Commands;
};

// The list shows the servers marked Use; CSV rows come in unmarked, and the
// table is saved sorted by Name.
TEST_F(ClusterSourceSetupTest, ServerWindowEditsTheTableAndExchangesCsv)
{
  const QString csv = Data + QStringLiteral("servers.csv");
  WriteBytes(csv, "ZZ9;zz9.example.org;7000\nAA1,aa1.example.org\n");
  {
    TTelnetAddressForm form;
    form.ConnectType = 2;
    form.show();
    EXPECT_EQ(form.Table().FieldCount(), 4) << "a missing file opens an empty table";
    form.LoadServersFromCsv(csv);
    EXPECT_EQ(form.Table().RecordCount(), 2);
    EXPECT_EQ(form.SelectedHosts()->count(), 0);
    ASSERT_TRUE(form.Table().Locate(QStringLiteral("Name"), QStringLiteral("ZZ9"), 0));
    form.Table().Edit();
    form.Table().FieldByName(QStringLiteral("Use"))->SetAsBoolean(true);
    form.Table().Post();
    ASSERT_EQ(form.SelectedHosts()->count(), 1);
    EXPECT_EQ(form.SelectedHosts()->item(0)->text(), QStringLiteral("ZZ9"));

    // Saved and loaded back: the same servers again, without their marks.
    form.SaveServersToCsv(csv);
    EXPECT_EQ(FileBytes(csv), QByteArray("AA1;aa1.example.org;23\r\nZZ9;zz9.example.org;7000\r\n"));
    form.LoadServersFromCsv(csv);
    EXPECT_EQ(form.Table().RecordCount(), 4);
    EXPECT_EQ(form.SelectedHosts()->count(), 1);
    form.accept();
  }
  TTelnetAddressForm again;
  again.ConnectType = 2;
  again.show();
  EXPECT_EQ(again.Table().RecordCount(), 4);
  ASSERT_EQ(again.SelectedHosts()->count(), 1);
  again.SelectedHostClicked(QStringLiteral("ZZ9"));
  EXPECT_EQ(again.EditGrid()->Grid()->currentIndex().row(), 2) << "rows sorted by Name";
  again.ClearServers();
  EXPECT_EQ(again.Table().RecordCount(), 0);
}

// Login answers are often passwords: the file is the owner's alone and holds
// them protected (even one of the full 100 characters), and the spot server
// is told which connection's scripts changed.
TEST_F(ClusterSourceSetupTest, ClosingTheScriptWindowWritesAnOwnerOnlyFile)
{
  const QString longAnswer = QString(100, u'x');
  WhenModalShown<TScriptTableForm>([this, &longAnswer](TScriptTableForm& Form) {
    RecordCommands(Form);
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Script for telnet (Telnet2)"));
    Form.EditGrid()->InsertLine();
    Form.Table().Edit();
    Form.Table().FieldByName(QStringLiteral("LoginPrompt"))->SetAsString(QStringLiteral("password:"));
    Form.Table().FieldByName(QStringLiteral("LoginPromptAnswer"))->SetAsString(QStringLiteral("secret"));
    Form.EditGrid()->InsertLine();
    Form.Table().Edit();
    Form.Table().FieldByName(QStringLiteral("LoginPrompt"))->SetAsString(QStringLiteral("token:"));
    Form.Table().FieldByName(QStringLiteral("LoginPromptAnswer"))->SetAsString(longAnswer);
    Form.close();
  });
  TScriptTableForm::ShowScriptTableForm(2, QString(), nullptr);
  const QString file = TelnetScriptsTableFile(Data, 2);
  EXPECT_EQ(file, Data + QStringLiteral("DATA/TelnetScripts2.qz"));
  struct stat status {};
  ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(Commands, QStringList{QStringLiteral("INITSCRIPT=2")});
  const QByteArray bytes = FileBytes(file);
  EXPECT_TRUE(bytes.contains("password:"));
  EXPECT_FALSE(bytes.contains("secret"));
  EXPECT_FALSE(bytes.contains(longAnswer.toLatin1()));

  TScriptTableForm again;
  again.ConnectType = 2;
  again.show();
  ASSERT_EQ(again.Table().RecordCount(), 2);
  TDataField* answer = again.Table().FieldByName(QStringLiteral("LoginPromptAnswer"));
  EXPECT_EQ(again.Table().ViewText(0, answer), QStringLiteral("secret"));
  EXPECT_EQ(again.Table().ViewText(1, answer), longAnswer);
}

// A file of older versions holds its answers in the clear: they read as they
// stand. One sealed under another user's key comes back empty, with a word
// to the operator.
TEST_F(ClusterSourceSetupTest, PlainAndForeignAnswersOfOlderScriptFiles)
{
  const QString file = TelnetScriptsTableFile(Data, 1);
  TVolgaTable table;
  OpenEmptyScriptTable(table);
  for (const QString& stored :
       {QStringLiteral("plain"), QStringLiteral("{ZQP1}AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")}) {
    table.Append();
    table.FieldByName(QStringLiteral("LoginPrompt"))->SetAsString(QStringLiteral("login:"));
    table.FieldByName(QStringLiteral("LoginPromptAnswer"))->SetAsString(stored);
    table.Post();
  }
  QDir().mkpath(Data + QStringLiteral("DATA"));
  table.SaveToFile(file);

  TScriptTableForm form;
  form.show();
  TDataField* answer = form.Table().FieldByName(QStringLiteral("LoginPromptAnswer"));
  ASSERT_EQ(form.Table().RecordCount(), 2);
  EXPECT_EQ(form.Table().ViewText(0, answer), QStringLiteral("plain"));
  EXPECT_EQ(form.Table().ViewText(1, answer), QString());
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("type them again")));
}

// A script table that does not load is kept aside, the operator is told, and
// the window starts empty.
TEST_F(ClusterSourceSetupTest, DamagedScriptTableIsRenamedAsideWithAMessage)
{
  const QString file = TelnetScriptsTableFile(Data, 1);
  QDir().mkpath(Data + QStringLiteral("DATA"));
  WriteBytes(file, "not a table");
  TScriptTableForm form;
  form.show();
  EXPECT_EQ(form.Table().RecordCount(), 0);
  EXPECT_EQ(form.Table().FieldCount(), 2);
  EXPECT_EQ(FileBytes(file + QStringLiteral(".bad")), QByteArray("not a table"));
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().AllText().contains(file + QStringLiteral(".bad")))
      << TestMessages().AllText().toStdString();
  form.accept();
  EXPECT_TRUE(QFile::exists(file));
}

// OK untouched writes back what the cluster's file held; the main settings
// are on disk before the spot server is asked to reload them.
TEST_F(ClusterSourceSetupTest, WebClusterWindowSavesMainSettingsBeforeTheReload)
{
  TQZIniFile main(Data + QStringLiteral("INI/zelqo.ini"));
  main.WriteString(QStringLiteral("WWWClusterSetup"), QStringLiteral("ClusterName"), QStringLiteral("Canned"));
  ASSERT_TRUE(main.SaveAnyWay());
  SetMainIniFile(&main);
  TQZIniFile cluster(WebClusterFile(Data, QStringLiteral("Canned")));
  cluster.WriteString(QString(), QStringLiteral("Address"), QStringLiteral("http://127.0.0.1/spots"));
  cluster.WriteString(QString(), QStringLiteral("ParseBegin"), QStringLiteral("<pre>"));
  cluster.WriteInteger(QString(), QStringLiteral("SpotterEnd"), 9);
  cluster.WriteInteger(QString(), QStringLiteral("MinBegin"), 75);
  ASSERT_TRUE(cluster.SaveAnyWay());
  WriteBytes(WebClusterFile(Data, QStringLiteral("Empty")), "");
  QString nameOnDisk;
  TSetupWWWClusterForm form;
  QObject::connect(&form, &TSetupWWWClusterForm::SpotServerCommand, &form, [&](const QString& Command) {
    Commands << Command;
    nameOnDisk = TQZIniFile(Data + QStringLiteral("INI/zelqo.ini"))
                     .ReadString(QStringLiteral("WWWClusterSetup"), QStringLiteral("ClusterName"), QString());
  });
  form.show();
  EXPECT_EQ(form.ClusterCombo()->count(), 1) << "empty files are no clusters";
  EXPECT_EQ(form.AddressEdit()->text(), QStringLiteral("http://127.0.0.1/spots"));
  EXPECT_EQ(form.ColumnEdit(1)->value(), 9);
  EXPECT_EQ(form.ColumnEdit(0)->value(), 1) << "a missing column gives 1";
  form.OKButtonClick();
  EXPECT_EQ(Commands, QStringList{QStringLiteral("RELOAD_GENERAL_SETUP_FILE")});
  EXPECT_EQ(nameOnDisk, QStringLiteral("Canned"));
  const TQZIniFile written(WebClusterFile(Data, QStringLiteral("Canned")));
  EXPECT_EQ(written.ReadString(QString(), QStringLiteral("Address"), QString()),
            QStringLiteral("http://127.0.0.1/spots"));
  EXPECT_EQ(written.ReadString(QString(), QStringLiteral("ParseBegin"), QString()), QStringLiteral("<pre>"));
  EXPECT_EQ(written.ReadInteger(QString(), QStringLiteral("SpotterEnd"), 0), 9);
  EXPECT_EQ(written.ReadInteger(QString(), QStringLiteral("MinBegin"), 0), 75);

  // A typed name never leaves the cluster folder.
  Commands.clear();
  form.ClusterCombo()->setCurrentText(QStringLiteral("../escape"));
  form.OKButtonClick();
  EXPECT_TRUE(Commands.isEmpty());
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("Wrong cluster name")));
}

}  // namespace
