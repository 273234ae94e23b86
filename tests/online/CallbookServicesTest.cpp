// HamQTH, the eQSL member page and the Russian QRZ callbook against a
// loopback fake of the three services (tests/online/callbooks_peer.py): the
// requests each look-up sends, the values read from the answers, the
// threads' messages and error files, and the copy into the QSO entry.

#include "tests/online/CallbookPeerTest.h"

#include "Utils/NeighbourServices.h"
#include "Utils/UTCTime.h"
#include "refdata/CountryLoader.h"
#include "refdata/Locator.h"
#include "tests/online/CallbookTestSupport.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A file that cannot be opened reads as "<missing>", so a check for expected text fails with a
// clear value. A check that some text is absent would pass on it, which is why the tests also look
// for text that must be there.
QString ReadAll(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

}  // namespace

// Switches on copying into the QSO entry for the three services, so a look-up thread can be
// checked both by the values it returns and by what arrives in Entry. Window and Entry are members
// and so start empty in each test.
class CallbookServices : public TCallbookPeerTest {
protected:
  void SetUp() override
  {
    // The base must run first, because Main, used just below, is set up there.
    TCallbookPeerTest::SetUp();
    for (const char* key : {"InsertDataFromHamQTH", "InsertDataFromeQSLSearch", "InsertDataFromQRZRU"}) {
      Main->WriteBool(QStringLiteral("CallBook"), QLatin1String(key), true);
    }
  }

  void TearDown() override
  {
    // Some tests load the country tables, which are shared by the whole process; freeing them
    // keeps a later test from depending on an earlier one.
    FreeCountryTables();
    TCallbookPeerTest::TearDown();
  }

  // The three windows as the threads see them: the messages they are
  // handed, "!" before a forced one.
  class TRecordingWindow final : public THamQTHWindow, public TeQSLSearchWindow, public TQRZruWindow {
  public:
    // Shown has no lock of its own. The tests read it after Run has returned, when the look-up
    // thread has ended.
    void ShowLookupResult(bool Force, const QString& Text) override { Shown << (Force ? u'!' + Text : Text); }
    void ShowResult(const TGetCallDataFromHamQTHThread&) override {}
    void ShowResult(const TGetCallDataFromeQSLSearchThread&) override {}
    void ShowResult(const TGetCallDataFromQRZruThread&) override {}
    // The photo questions are all answered with no, which keeps these tests to texts and values.
    bool PhotoPanelVisible() override { return false; }
    bool AutoSavePicture() override { return false; }
    QString CallBoxText() override { return {}; }
    bool ShowPhoto(const QByteArray&, const QString&) override { return false; }
    void ClearPicture() override {}

    QStringList Shown;
  };

  TRecordingWindow Window;
  TRecordingEntry Entry;
};

// ---------------------------------------------------------------- HamQTH

TEST(HamQTHLines, TagLinesBecomeNameValueLines)
{
  // The expected texts follow one pattern: the line is cut at the first "</", each "<" is dropped
  // and each ">" becomes " = ". So "<adr_name>a <b> c</adr_name>" gives "adr_name = a b =  c",
  // with two spaces because the one before c is kept. "<empty/>" has no closing tag, so its slash
  // stays in the name.
  const std::pair<const char*, const char*> cases[] = {
      {"<nick>Joe</nick>", "nick = Joe"},
      {"<adr_name>a <b> c</adr_name>", "adr_name = a b =  c"},
      {"<qth>x</y></qth>", "qth = x"},
      {"<empty/>", "empty/ = "},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(TagLineToNameValue(QLatin1String(line)), QLatin1String(expected)) << line;
  }
  // Just the lines between the search tags count; indentation is trimmed and the blank line gives
  // no entry.
  EXPECT_EQ(HamQTHSearchLines(QStringLiteral("<x><search>\n  <nick>A</nick>\n\n <qth>B</qth>\n</search></x>")),
            QStringList({QStringLiteral("nick = A"), QStringLiteral("qth = B")}));
}

TEST_F(CallbookServices, HamQTHLogsInForEveryLookUpAndReadsTheRecord)
{
  Entry.Call = QStringLiteral("OK1ABC");
  const TCallbookValues first = Run<TGetCallDataFromHamQTHThread>(static_cast<THamQTHWindow&>(Window), Entry, User,
                                                                  false, QStringLiteral("OK1ABC"), Password);
  // The password "p&ss word" must travel encoded; a bare "&" would end the parameter after "p".
  EXPECT_EQ(Peer->Count(QStringLiteral("/xml.php?u=tester&p=p%26ss%20word")), 1);
  EXPECT_EQ(Peer->Count(QStringLiteral("callsign=OK1ABC&prg=Zelqo3")), 1);
  EXPECT_EQ(first.Name, QStringLiteral("Pavel & Co"));
  // The later us_state line overrides the oblast; a district of a country
  // without areas stays as given.
  EXPECT_EQ(first.State, QStringLiteral("XX"));
  EXPECT_EQ(first.County, QStringLiteral("Praha 5"));
  EXPECT_EQ(first.WWLoc, QStringLiteral("JO70FC"));
  EXPECT_EQ(first.IOTA, QStringLiteral("EU-001"));
  // Copied in the table's order: name, IOTA, QSL route, e-mail, location.
  EXPECT_EQ(Entry.Order, (QList<int>{cbfName, cbfIOTA, cbfVia, cbfEMail, cbfQTH, cbfState, cbfCounty, cbfWWLoc}));

  // The later oblast wins here; the locator comes from the point.
  const TCallbookValues second = Run<TGetCallDataFromHamQTHThread>(static_cast<THamQTHWindow&>(Window), Entry, User,
                                                                   false, QStringLiteral("W1AW"), Password);
  EXPECT_EQ(second.State, QStringLiteral("Hartford"));
  QString locator;
  // The expected locator is computed from the point with the program's own function. Latitude
  // 41.71 and longitude -72.73 lie in square FN31: 107.27 degrees east of the antimeridian gives F
  // and 3, 131.71 degrees north of the pole gives N and 1.
  LatLonToLocator(6, locator, 41.71, -72.73);
  EXPECT_EQ(second.WWLoc, locator);
  // Two look-ups make two logins, so no session is carried over from the first to the second.
  EXPECT_EQ(Peer->Count(QStringLiteral("/xml.php?u=")), 2);
}

TEST_F(CallbookServices, HamQTHMessagesAndErrorFileWithoutCredentials)
{
  Run<TGetCallDataFromHamQTHThread>(static_cast<THamQTHWindow&>(Window), Entry, User, false, QStringLiteral("ZZ9ZZ"),
                                    Password);
  EXPECT_EQ(Window.Shown.last(), QStringLiteral("ZZ9ZZ: nothing"));
  // A wrong password leads to the general message, with the service's own reason kept in the error
  // file.
  Run<TGetCallDataFromHamQTHThread>(static_cast<THamQTHWindow&>(Window), Entry, User, false, QStringLiteral("OK1ABC"),
                                    QStringLiteral("secret!"));
  EXPECT_EQ(Window.Shown.last(), QStringLiteral("Error. See Error_HamQTH.txt"));
  const QString error = ReadAll(Folder.filePath(QStringLiteral("Errors/Error_HamQTH.txt")));
  EXPECT_THAT(error.toStdString(), HasSubstr("Wrong user name or password"));
  // Searched without the "!" so that a password with that character encoded would be found as
  // well.
  EXPECT_THAT(error.toStdString(), Not(HasSubstr("secret")));
  // The login request carries user and password in its query, so its address must not reach the
  // file either.
  EXPECT_THAT(error.toStdString(), Not(HasSubstr("xml.php")));
  // The first message belongs to the ZZ9ZZ look-up above, since the list was not cleared in
  // between; the "!" shows that it was forced.
  EXPECT_EQ(Window.Shown.first(), QStringLiteral("!Begin search ZZ9ZZ"));
}

TEST_F(CallbookServices, HamQTHBlockingLookUpKeepsLocationForHomeCallsOnly)
{
  // One object serves all the look-ups here, so values left over from an earlier call would show
  // up in a later check.
  TCallbookValues values;
  ASSERT_TRUE(FindCallDataInHamQTH(User, Password, QStringLiteral("OK1ABC"), values));
  EXPECT_EQ(values.QTH, QStringLiteral("Praha"));
  EXPECT_EQ(values.EMail, QStringLiteral("pavel@example.com"));
  View->WriteBool(QStringLiteral("HamQTHForm"), QStringLiteral("FindOnlyHomeCallMenu_Checked"), true);
  // The home call comes from the country tables.
  ASSERT_TRUE(LoadCountryTables(TestProgramFolder() + QStringLiteral("/CountryData/cty.dat"), 0));
  // The record found is that of the home call OK1ABC. Name and QSL route still hold for DL/OK1ABC,
  // but the home location does not, so it is left out.
  ASSERT_TRUE(FindCallDataInHamQTH(User, Password, QStringLiteral("DL/OK1ABC"), values));
  EXPECT_EQ(values.Name, QStringLiteral("Pavel & Co"));
  EXPECT_EQ(values.Via, QStringLiteral("OK1XYZ"));
  // The first look-up filled QTH with Praha, so an empty QTH here means the old value was cleared.
  EXPECT_TRUE(values.QTH.isEmpty() && values.State.isEmpty() && values.WWLoc.isEmpty());
  EXPECT_FALSE(FindCallDataInHamQTH(User, Password, QStringLiteral("ZZ9ZZ"), values));
  // A failed look-up must also empty the values, or the caller would go on with the previous
  // call's name.
  EXPECT_TRUE(values.Name.isEmpty());
}

// ---------------------------------------------------------------- eQSL

TEST_F(CallbookServices, EQSLMemberPagesByCountry)
{
  // The member page's form depends on the call's country.
  ASSERT_TRUE(LoadCountryTables(TestProgramFolder() + QStringLiteral("/CountryData/cty.dat"), 0));
  // The call decides how the page is read: for K1ABC state and county are expected, for DL1ABC
  // further down both stay empty.
  Entry.Call = QStringLiteral("K1ABC");
  const TCallbookValues us = Run<TGetCallDataFromeQSLSearchThread>(static_cast<TeQSLSearchWindow&>(Window), Entry,
                                                                   QStringLiteral("K1ABC"), false);
  EXPECT_EQ(us.Name, QStringLiteral("John Smith"));
  EXPECT_EQ(us.QTH, QStringLiteral("Boston"));
  EXPECT_EQ(us.State, QStringLiteral("MA"));
  EXPECT_EQ(us.County, QStringLiteral("Suffolk County"));
  EXPECT_EQ(us.WWLoc, QStringLiteral("FN42ab"));
  EXPECT_EQ(Entry.Fields[cbfQTH], QStringLiteral("Boston"));

  // Entry still holds K1ABC, so this look-up is checked by its returned values and not by the
  // entry.
  const TCallbookValues dl = Run<TGetCallDataFromeQSLSearchThread>(static_cast<TeQSLSearchWindow&>(Window), Entry,
                                                                   QStringLiteral("DL1ABC"), false);
  EXPECT_EQ(dl.Name, QStringLiteral("Hans Müller"));
  EXPECT_EQ(dl.QTH, QStringLiteral("Berlin"));
  EXPECT_TRUE(dl.State.isEmpty() && dl.County.isEmpty());
  EXPECT_EQ(dl.WWLoc, QStringLiteral("JO62qm"));
}

TEST_F(CallbookServices, EQSLNonMemberCopiesNothingAndPortableCallsAreEncoded)
{
  Entry.Call = QStringLiteral("ZZ9ZZ");
  Run<TGetCallDataFromeQSLSearchThread>(static_cast<TeQSLSearchWindow&>(Window), Entry, QStringLiteral("ZZ9ZZ"), false);
  EXPECT_EQ(Window.Shown.last(), QStringLiteral("ZZ9ZZ is not registered yet"));
  // The thread ends normally for a call without a member page, but must leave the entry untouched.
  EXPECT_TRUE(Entry.Fields.empty());
  TCallbookValues values;
  EXPECT_FALSE(FindCallDataIneQSL(QStringLiteral("ZZ9ZZ"), values));
  // The stroke and any query character travel encoded.
  EXPECT_TRUE(FindCallDataIneQSL(QStringLiteral("DL1ABC/P"), values));
  EXPECT_EQ(values.Name, QStringLiteral("Portable Hans"));
  EXPECT_EQ(Peer->Count(QStringLiteral("/Member.cfm?DL1ABC%2FP")), 1);
  // Takes what follows the first "?" of the address. A bare "#" would start a fragment, which is
  // not sent to a server, and so cut the call short.
  EXPECT_EQ(eQSLMemberPageURL(QStringLiteral("A&B?C#")).section(u'?', 1), QStringLiteral("A%26B%3FC%23"));
}

TEST(EQSLMemo, FiveLabelledLinesReadBack)
{
  TCallbookValues values;
  // The colon inside the name checks that reading back splits after the label and not at a later
  // colon.
  values.Name = QStringLiteral("John: Jr");
  values.QTH = QStringLiteral("Boston");
  values.WWLoc = QStringLiteral("FN42");
  const QString text = eQSLMemoText(values);
  // Labels are padded to eight characters, so an empty State still leaves its label and two
  // spaces. Lines are joined by CR LF, with none after the last.
  EXPECT_EQ(text, QStringLiteral("Name:   John: Jr\r\nQTH:    Boston\r\nState:  \r\nCounty: \r\nWWLoc:  FN42"));
  const TCallbookValues back = eQSLMemoValues(text);
  EXPECT_EQ(back.Name, values.Name);
  EXPECT_EQ(back.WWLoc, values.WWLoc);
  EXPECT_TRUE(back.State.isEmpty());
}

// ---------------------------------------------------------------- QRZ.ru

TEST_F(CallbookServices, QRZruSessionIsReusedWithinItsAgeOnOneDay)
{
  TCallbookValues values;
  // 28 minutes kept, 57 minutes past the age of 0.02 days.
  ASSERT_NO_FATAL_FAILURE(ExpectSessionKeptWithinAgeAndDay(
      [&values] { return FindCallDataInQRZru(User, Password, QStringLiteral("UA3ABC"), values); }, *Peer,
      QStringLiteral("/login?"), 0.02, 28, 29));
  EXPECT_EQ(Peer->Count(QStringLiteral("/login?u=tester&p=p%26ss%20word&agent=Zelqo3")), 1);
  EXPECT_EQ(values.State, QStringLiteral("MO"));
  EXPECT_EQ(values.County, QStringLiteral("05"));
  EXPECT_EQ(values.Name, QStringLiteral("Иван"));
}

TEST_F(CallbookServices, QRZruRefusedSessionsEndAfterThreeAttempts)
{
  // Taking the difference below leaves out logins made before this look-up.
  const int before = Peer->Count(QStringLiteral("/login?"));
  Run<TGetCallDataFromQRZruThread>(static_cast<TQRZruWindow&>(Window), Entry, User, false, QStringLiteral("REFUSED"),
                                   Password);
  // A refused session is dropped and a new login made before the next try, so queries and logins
  // both come to three. The limit keeps a service that refuses every session from holding the
  // thread in an endless loop.
  EXPECT_EQ(Peer->Count(QStringLiteral("callsign=REFUSED")), 3);
  EXPECT_EQ(Peer->Count(QStringLiteral("/login?")) - before, 3);
  // The look-up ran on another thread; the main thread has to process its events before the
  // message box text can be checked.
  QCoreApplication::processEvents();
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("Can not get session key!"));
  EXPECT_EQ(TestMessages().Messages().back().Caption, cQRZruDisplayName + QStringLiteral(" Error!"));
  TCallbookValues values;
  EXPECT_FALSE(FindCallDataInQRZru(User, Password, QStringLiteral("REFUSED"), values));
  // The blocking look-up has the same limit: three more queries on top of the thread's three make
  // six.
  EXPECT_EQ(Peer->Count(QStringLiteral("callsign=REFUSED")), 6);
}

TEST_F(CallbookServices, QRZruMessagesNamesAndLocator)
{
  // Three outcomes without a record: nothing found, the service's request limit reached, and
  // another error. The last one points to the error file, which is read after the loop.
  const std::pair<const char*, const char*> messages[] = {
      {"ZZ9ZZ", "ZZ9ZZ: nothing"},
      {"LIMIT1", "Превышен лимит запросов к серверу"},
      {"ERR1X", "Error. See Error_QRZRU.txt"},
  };
  for (const auto& [call, message] : messages) {
    Run<TGetCallDataFromQRZruThread>(static_cast<TQRZruWindow&>(Window), Entry, User, false, QString::fromUtf8(call),
                                     Password);
    EXPECT_EQ(Window.Shown.last(), QString::fromUtf8(message)) << call;
  }
  const QString error = ReadAll(Folder.filePath(QStringLiteral("Errors/Error_QRZRU.txt")));
  EXPECT_THAT(error.toStdString(), HasSubstr("Database busy"));
  // Looks for the end of the plain password, which would show up if the request's parameters were
  // written out unencoded.
  EXPECT_THAT(error.toStdString(), Not(HasSubstr("ss word")));

  Entry.Call = QStringLiteral("UA9XYZ");
  // Set before the thread starts so that this look-up sees it; the name is then expected in Latin
  // letters.
  View->WriteBool(QStringLiteral("QRZRUForm"), QStringLiteral("ENameCheckBox_Checked"), true);
  const TCallbookValues values = Run<TGetCallDataFromQRZruThread>(static_cast<TQRZruWindow&>(Window), Entry, User,
                                                                  false, QStringLiteral("UA9XYZ"), Password);
  EXPECT_EQ(values.Name, QStringLiteral("Petr"));
  EXPECT_EQ(values.State, QStringLiteral("OM"));
  EXPECT_TRUE(values.County.isEmpty());
  QString locator;
  // Latitude 54.98 and longitude 73.37 lie in square MO64; as for HamQTH, the service gives a
  // point and the locator is worked out from it.
  LatLonToLocator(6, locator, 54.98, 73.37);
  EXPECT_EQ(values.WWLoc, locator);
  EXPECT_EQ(Entry.Fields[cbfName], QStringLiteral("Petr"));
  // The computed locator must reach the entry too, not just the returned values.
  EXPECT_EQ(Entry.Fields[cbfWWLoc], locator);
}
