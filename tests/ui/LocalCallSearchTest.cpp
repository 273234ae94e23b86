// The local search of a typed call over two real logs of one log file, the
// internal callbook, the reference databases and the country tables, and
// how the QSO entry and the manual QSO editor take its result.

#include "Utils/ColorFontText.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "digital/gui/DigitalForm.h"
#include "logstore/DataBaseModule.h"
#include "tests/logstore/ShippedDatabases.h"
#include "tests/station/CWFakes.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/QSOManuallyEntryForm.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>

namespace {

struct TRow {
  const char* Log;
  const char* Call;
  const char* Band;
  const char* Mode;
  const char* Name;
  const char* QTH;
  const char* Via;
};

class LocalCallSearchTest : public TQSOEntryFixture {
protected:
  void SetUp() override
  {
    TQSOEntryFixture::SetUp();
    FModule->CreateTable("Log2");
    ASSERT_TRUE(FLog.Open(FModule->LogConnection.FileName(), somExisting));
    // Rows are stored in this order: the last of each log is its newest.
    const TRow rows[] = {
        {"Log1", "K1ABC", "20m", "CW", "John", "Boston", ""},
        {"Log1", "K1ABC", "40m", "SSB", "", "", ""},
        {"Log1", "K1AB", "20m", "CW", "", "", ""},
        {"Log2", "K1ABC", "20m", "SSB", "Jack", "", "W1XX"},
        {"Log2", "K1ABC", "15m", "FT8", "", "", ""},
        {"Log2", "K1ABD", "20m", "CW", "", "", ""},
        {"Log2", "K2ONLY", "20m", "CW", "Paul", "", ""},
    };
    for (const TRow& row : rows) {
      TSqlStatement insert = FLog.Prepare(QStringLiteral("INSERT INTO ") + QuoteSqlName(row.Log) +
                                          " (Call, BandADIF, Mode, Name, QTH, Via) VALUES (?, ?, ?, ?, ?, ?)");
      const char* values[] = {row.Call, row.Band, row.Mode, row.Name, row.QTH, row.Via};
      for (int n = 0; n < 6; ++n) {
        insert.Bind(n + 1, QString::fromLatin1(values[n]));
      }
      insert.Execute();
    }
    for (const char* call : {"K1ABX", "K1ABY"}) {
      ASSERT_TRUE(StoreCallDataInCallBook(FDir.path(), {call, "", "", "", "", "", ""}));
    }
    ASSERT_TRUE(FCallBook.Open(CallBookFileName(FDir.path()), somExisting));
  }
  void TearDown() override
  {
    SetViewIniFile(nullptr);
    SetDataBaseModule(nullptr);
    FDataBase.reset();
    FEditor.clear();
    TQSOEntryFixture::TearDown();
  }
  TEntryLookupResult Find(const QString& Call, const QStringList& Logs, const QString& Band = "20m",
                          const QString& Mode = "SSB")
  {
    TEntryLookupRequest request;
    request.Call = Call;
    request.Band = Band;
    request.Mode = Mode;
    request.LogTable = "Log1";
    request.LogsForSearch = Logs;
    request.ShowDropDownCall = true;
    request.UseRICCallbook = true;
    return FindDataForCall(request, FLog, &FCallBook);
  }
  // The reference databases of the data folder, with a RIC row and a locator.
  void UseReferenceData()
  {
    const QString data = FDir.path() + "/DATA/";
    ASSERT_TRUE(CopyShippedDatabases(data));
    TSqlConnection db;
    ASSERT_TRUE(db.Open(data + "DataBase.mdb", somExisting));
    db.Execute("INSERT INTO RIC (CALL, IM, GOR, EMAIL) VALUES ('UA3AAA', 'Ivan', 'Moscow', 'ua3aaa@example.org')");
    FDataBase = std::make_unique<TDataBaseModule>(FDir.path());
    ASSERT_EQ(FDataBase->Tag, 0);
    FDataBase->UserDataBaseConnection.Execute("INSERT INTO Locators (Call, Locator) VALUES ('UA3AAA', 'KO85')");
    SetDataBaseModule(FDataBase.get());
  }

  TSqlConnection FLog;
  TSqlConnection FCallBook;
  std::unique_ptr<TDataBaseModule> FDataBase;
  QPointer<TQSOManuallyEntryForm> FEditor;
};

TEST_F(LocalCallSearchTest, TwoSearchedLogsGiveTheLastValuesTheDupeAndTheDropDown)
{
  const TEntryLookupResult both = Find("K1ABC", {"Log1", "Log2"});
  // Log2's newest QSO has no name: the name comes from the row before it.
  EXPECT_EQ(both.Name, "Jack");
  EXPECT_EQ(both.QTH, "Boston");
  EXPECT_EQ(both.Via, "W1XX");
  EXPECT_TRUE(both.WorkedOnBandMode);  // 20m SSB only in Log2
  EXPECT_EQ(both.EMail, "");           // the logs never give the e-mail
  // Every matching call of both logs, and one of the internal callbook.
  EXPECT_EQ(Find("K1AB", {"Log1", "Log2"}).Calls, QStringList({"K1AB", "K1ABC", "K1ABD", "K1ABX"}));

  const TEntryLookupResult one = Find("K1ABC", {"Log1"});
  EXPECT_EQ(one.Name, "John");
  EXPECT_FALSE(one.WorkedOnBandMode);
  EXPECT_TRUE(Find("K1ABC", {"Log1"}, "20m", "CW").WorkedOnBandMode);
  EXPECT_FALSE(Find("K1ABC", {"Log1", "Log2"}, "20m", "ssb").WorkedOnBandMode);  // modes compare exactly
}

TEST_F(LocalCallSearchTest, LogNamesFromTheSettingsAreCheckedBeforeTheyReachSQL)
{
  const struct {
    QStringList Logs;
    QStringList Searched;
  } cases[] = {
      {{}, {"Log1"}},                                            // none chosen: the active log
      {{"Log2", "log2", "Log1"}, {"Log2", "Log1"}},              // each once, in order
      {{"Log2\"; DROP TABLE Log1; --", "NoSuchLog"}, {"Log1"}},  // invalid or missing
      {{"x\" UNION SELECT", "Log2"}, {"Log2"}},
  };
  for (const auto& c : cases) {
    TEntryLookupRequest request;
    request.LogTable = "Log1";
    request.LogsForSearch = c.Logs;
    EXPECT_EQ(SearchedLogTables(request, FLog), c.Searched) << c.Logs.join('|').toStdString();
  }
  EXPECT_EQ(Find("K1ABC", {"Log2\"; DROP TABLE Log1; --"}).Name, "John");
  EXPECT_TRUE(FLog.TableExists("Log1"));
  // A call holding quotes and wildcards is a bound value.
  EXPECT_EQ(Find("K1'%", {"Log1", "Log2"}).Calls, QStringList());
}

TEST_F(LocalCallSearchTest, ReferenceDataFillsStateLocatorAndTheRICEMail)
{
  UseReferenceData();
  ASSERT_TRUE(
      LoadFreshCountryTables({{CountryFixture("cty.dat"), 0}, {CountryFixture("country_district.dat"), clfDistrict}})
          .isEmpty());
  const TEntryLookupResult ric = Find("UA3AAA", {"Log1", "Log2"});
  EXPECT_EQ(ric.Name, "Ivan");
  EXPECT_EQ(ric.QTH, "Moscow");
  EXPECT_EQ(ric.EMail, "ua3aaa@example.org");
  EXPECT_EQ(ric.WWLoc, "KO85");
  // A district prefix gives the state of its country.
  EXPECT_EQ(Find("DL1ABC", {"Log1"}).State, "BB");
  // The RIC callbook only when the setting asks for it.
  TEntryLookupRequest request;
  request.Call = "UA3AAA";
  EXPECT_EQ(FindDataForCall(request, FLog, nullptr).EMail, "");
}

TEST_F(LocalCallSearchTest, TheCDROMCallbooksAreAskedOnTheMainThreadOnlyForWhatIsMissing)
{
  std::vector<QString> asked;
  const auto lookUp = [&](const QString& Call) {
    TEntryLookupRequest request;
    request.Call = Call;
    request.LogFile = FLog.FileName();
    request.LogTable = "Log1";
    request.SearchOfflineCallbooks = [&](const QString& C, QString& Name, QString& QTH) {
      EXPECT_EQ(QThread::currentThread(), qApp->thread());
      asked.push_back(C);
      Name = Name.isEmpty() ? "Disk" : Name;
      QTH = QTH.isEmpty() ? "Ottawa" : QTH;
    };
    TEntryLookupResult got;
    QObject receiver;
    TFindDataForCallThread thread(&receiver, request, [&](const TEntryLookupResult& R) { got = R; });
    thread.Start();
    while (!thread.Finished()) {
      QThread::msleep(1);
    }
    QCoreApplication::processEvents();
    return got;
  };
  const TEntryLookupResult known = lookUp("K1ABC");  // John of Boston
  EXPECT_EQ(known.Name, "John");
  EXPECT_TRUE(asked.empty());
  const TEntryLookupResult partly = lookUp("K1AB");  // worked, but nothing known
  EXPECT_EQ((QStringList{partly.Name, partly.QTH}), (QStringList{"Disk", "Ottawa"}));
  EXPECT_EQ(asked, std::vector<QString>{"K1AB"});
}

TEST_F(LocalCallSearchTest, ACallWorkedOnlyInTheOtherSearchedLogFillsTheEntrysName)
{
  // The view's list of logs to search of the open log.
  SetViewIniFile(FView.get());
  WriteLogsList("PrevQSOLogs", {"Log1", "Log2"});
  TQSOEntryForm& form = Form();
  QTest::keyClicks(form.CallEdit, "K2ONLY");
  form.SearchInLocalBaseTimerTimer();
  ASSERT_NE(form.QSOEntryDataThread(), nullptr);
  while (!form.QSOEntryDataThread()->Finished()) {
    QThread::msleep(1);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(form.GetTextFromEditForLogField(efName), "Paul");
}

TEST_F(LocalCallSearchTest, TheEntryFillsOnlyEmptyLinesAndAlwaysTheEMail)
{
  FView->WriteInteger(QSOEntrySection, "Dop1Edit_6_FieldIdent", efEMail);  // a line for the e-mail
  TQSOEntryForm& form = Form();
  ASSERT_NE(form.FindEditForLogField(efEMail), nullptr);
  form.SetChecked("CheckPortableMenu", true);
  TEntryLookupResult result;
  result.Name = "Ivan";
  result.Via = "UA3ZZZ";
  result.EMail = "ua3aaa@example.org";
  result.QTH = "Moscow";
  result.State = "MO";
  result.County = "12";
  result.WWLoc = "KO85";
  const int fields[] = {efName, efVia, efEMail, efQTH, efState, efCounty, efWWLoc};
  const struct {
    const char* Call;
    QStringList Expected;
  } cases[] = {
      {"UA3AAA/P", {"Ivan", "UA3ZZZ", "ua3aaa@example.org", "", "", "", ""}},
      {"UA3AAA", {"Ivan", "UA3ZZZ", "ua3aaa@example.org", "Moscow", "MO", "12", "KO85"}},
  };
  for (const auto& c : cases) {
    for (int field : fields) {
      form.SetTextForEditForLogField(field, "", false, false);
    }
    form.CallEdit->SetText(c.Call);
    result.Call = c.Call;
    form.ApplyLookupResult(result);
    QStringList shown;
    for (int field : fields) {
      shown << form.GetTextFromEditForLogField(field);
    }
    EXPECT_EQ(shown, c.Expected) << c.Call;
  }
  // A line the operator filled stays; the e-mail of an unknown call empties.
  form.SetTextForEditForLogField(efName, "Vanya", false, false);
  form.ApplyLookupResult(result);
  EXPECT_EQ(form.GetTextFromEditForLogField(efName), "Vanya");
  TEntryLookupResult nothing;
  nothing.Call = "UA3AAA";
  form.ApplyLookupResult(nothing);
  EXPECT_EQ(form.GetTextFromEditForLogField(efEMail), "");
}

TEST_F(LocalCallSearchTest, TheDupeColoursTheDigitalCallBoxToo)
{
  TFakeMacroContext macros;
  TDigitalForm terminal(macros);
  QLineEdit& callBox = *terminal.DataEdits[0];
  const QColor unmarked = callBox.palette().color(QPalette::Base);
  TQSOEntryForm& form = Form();
  TEntryLookupResult result;
  result.WorkedOnBandMode = true;
  // Only while the terminal shows the entry's call (any case).
  callBox.setText("K2ONLY");
  form.CallEdit->SetText("K1ABC");
  result.Call = "K1ABC";
  form.ApplyLookupResult(result);
  EXPECT_EQ(callBox.palette().color(QPalette::Base), unmarked);
  callBox.setText("k1abc");
  form.ApplyLookupResult(result);
  EXPECT_EQ(callBox.palette().color(QPalette::Base), ColorToQColor(TColor(8292095)));
}

TEST_F(LocalCallSearchTest, TheManualEditorReplacesItsFieldsButDropsAStaleResult)
{
  FEditor = new TQSOManuallyEntryForm(*FModule, *FSave, FView.get());
  TQSOManualEntry& editor = FEditor->Editor;
  editor.Append();
  editor.SetFieldText("Call", "UA3AAA");
  editor.SetFieldText("Name", "Old");
  editor.SetFieldText("EMail", "old@example.org");
  TEntryLookupResult result;
  result.Call = "UA3AAA";
  result.Name = "Ivan";
  result.QTH = "Moscow";
  editor.ApplyLookupResult(result, false);
  EXPECT_EQ((QStringList{editor.FieldText("Name"), editor.FieldText("QTH"), editor.FieldText("EMail")}),
            (QStringList{"Ivan", "Moscow", ""}));
  result.Call = "UA3AA";
  result.Name = "Late";
  editor.ApplyLookupResult(result, false);
  EXPECT_EQ(editor.FieldText("Name"), "Ivan");
  delete FEditor.data();
}

}  // namespace
