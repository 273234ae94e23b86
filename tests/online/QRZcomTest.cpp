// The QRZ XML callbook against a loopback fake of the service
// (tests/online/qrz_peer.py): session handling, the values taken from an
// answer, the thread's messages and files, the copy into the QSO entry and
// the photo of the window.

#include "online/QRZcom.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "Utils/UTCTime.h"
#include "online/gui/QRZCOMForm.h"
#include "tests/online/CallbookTestSupport.h"
#include "tests/online/LoopbackPeer.h"
#include "tests/online/LoopbackPeerTest.h"
#include "tests/online/NoOnlineWindowHost.h"
#include "tests/online/RecordingEntry.h"
#include "tests/support/RecordingMessageSink.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const QString cUser = QStringLiteral("tester");
// Sent as it is, the ampersand would end the value at "p" in a query string, so a login that works
// also shows that the password was encoded.
const QString cPassword = QStringLiteral("p&ss word");

struct TQRZPeer : TLoopbackPeer {
  TQRZPeer() : TLoopbackPeer("qrz_peer.py") {}
};

}  // namespace

// A test first sets the settings, Window, SavePage or Entry and then calls RunThread, which leaves
// the thread's messages in Shown, its values in Last and the copied fields in Entry. Peer->Count
// tells how many requests held a given text, such as "username=" for logins and "callsign=" for
// look-ups.
class QRZcom : public TRunningProgramTest<TQRZPeer> {
protected:
  void SetUp() override
  {
    TRunningProgramTest::SetUp();
    // The service object is reached through a function and can outlive a test with its session
    // key. Reset drops the key, so the first look-up of each test has to log in.
    QRZcomService().Reset();
  }

  void PointAtPeer(TQZIniFile& MainSettings) override
  {
    // All three addresses lead to the same peer. The "/pics" added for the pictures lets a test
    // count photo requests apart from page requests under "/db/".
    MainSettings.WriteString(QStringLiteral("QRZCOM"), QStringLiteral("XMLAddress"), Peer->Base());
    MainSettings.WriteString(QStringLiteral("QRZCOM"), QStringLiteral("WebAddress"), Peer->Base());
    MainSettings.WriteString(QStringLiteral("QRZCOM"), QStringLiteral("PictureAddress"),
                             Peer->Base() + QStringLiteral("/pics"));
  }

  // The window as the thread sees it: its messages, "!" before a forced
  // one, "=" before a result's call; no photo panel, no biography.
  class TRecordingWindow final : public TQRZcomWindow {
  public:
    explicit TRecordingWindow(QRZcom& Test) : FTest(Test) {}
    void ShowLookupResult(bool Force, const QString& Text) override { FTest.Shown << (Force ? u'!' + Text : Text); }
    void ShowResult(const TGetCallDataFromQRZcomThread& Thread) override { FTest.Shown << u'=' + Thread.SearchCall; }
    // Read from the fixture at the moment of the call, so a test can switch SavePage on after the
    // window has been built.
    bool SavePageCode() override { return FTest.SavePage; }
    bool InfoMemoVisible() override { return false; }
    void ShowBiography(const QString&) override {}
    bool PhotoPanelVisible() override { return false; }
    bool AutoSavePicture() override { return false; }
    QString CallBoxText() override { return {}; }
    bool ShowPhoto(const QByteArray&, const QString&) override { return false; }
    void ClearPicture() override {}

  private:
    QRZcom& FTest;
  };

  // Runs a look-up thread to its end, serving its hand-offs.
  void RunThread(const QString& Call, const QString& Password = cPassword)
  {
    TGetCallDataFromQRZcomThread thread(*Window, Entry, cUser, false, Call, Password);
    thread.Start();
    // The thread works with the window and Entry until it ends, so Values may be read, and the
    // local thread object destroyed, only after this wait.
    thread.WaitFor();
    Last = thread.Values;
  }

  QStringList Shown;
  TRecordingEntry Entry;
  TCallbookValues Last;
  bool SavePage = false;
  // The fixture is still under construction when it is passed here. That works because the
  // window's constructor does no more than store the reference.
  TRecordingWindow Recording{*this};
  // Where the threads' window steps go.
  TQRZcomWindow* Window = &Recording;
};

TEST(QRZcomPassword, EncodesEveryByteButTheUnreservedOnes)
{
  EXPECT_EQ(PercentEncodePassword(QStringLiteral("aZ9!$'()*,-._~")), QStringLiteral("aZ9!$'()*,-._~"));
  // The percent sign itself becomes %25, since a bare one would be read as the start of an escape.
  // A space becomes %20, not a plus.
  EXPECT_EQ(PercentEncodePassword(QStringLiteral("p&ss word;=%")), QStringLiteral("p%26ss%20word%3B%3D%25"));
  // The encoding works on UTF-8 bytes: this one character is the two bytes C3 BC and so gives two
  // escapes.
  EXPECT_EQ(PercentEncodePassword(QStringLiteral("ü")), QStringLiteral("%C3%BC"));
}

TEST(QRZcomFiles, CallsBecomeFileSafeAndOnlyPicturesAreSaved)
{
  EXPECT_EQ(FileSafeCall(QStringLiteral("dl/k1abc/p")), QStringLiteral("DL_K1ABC_P"));
  // Each dot and the slash become one underscore, so "../" gives "___" and the name cannot lead
  // into another folder.
  EXPECT_EQ(FileSafeCall(QStringLiteral("../x")), QStringLiteral("___X"));
  // Query and fragment are cut off, the rest is compared without regard to case, and the last
  // extension decides: "b.jpeg?x=1" gives ".jpeg", while "f.jpg.sh" ends in ".sh", no picture
  // type, and gives an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"http://h/a/b.JPG", ".jpg"},   {"http://h/b.jpeg?x=1", ".jpeg"}, {"http://h/c.png", ".png"},
      {"http://h/d.gif#top", ".gif"}, {"http://h/e.exe", ""},           {"http://h/f.jpg.sh", ""},
      {"http://h/noext", ""},
  };
  for (const auto& [url, extension] : cases) {
    EXPECT_EQ(PhotoFileExtension(QLatin1String(url)), QLatin1String(extension)) << url;
  }
}

TEST(QRZcomPage, PhotoLinkAndBiography)
{
  const QString page = QStringLiteral(
      "<a href=\"http://other/x.jpg\">o</a><A HREF=\"https://pics.example/K1/p.jpg\" x>y</a>"
      "<!-- begin calldata --><p>First <i>line</i> &amp; more</p><p>Second</p><!-- end biodata -->");
  // The first link is passed over because it does not begin with the picture address. The second
  // is found although its tag and attribute are in capitals.
  EXPECT_EQ(FindQRZcomPhotoUrl(page, QStringLiteral("https://pics.example")),
            QStringLiteral("https://pics.example/K1/p.jpg"));
  // A link without its closing quote has no end, so the result is empty instead of the rest of the
  // page.
  EXPECT_EQ(
      FindQRZcomPhotoUrl(QStringLiteral("<a href=\"https://pics.example/open"), QStringLiteral("https://pics.example")),
      QString());
  // The text stops at the end of the first paragraph between the markers; inner tags are dropped
  // and the entity is decoded.
  EXPECT_EQ(QRZcomBiography(page), QStringLiteral("First line & more"));
  EXPECT_EQ(QRZcomBiography(QStringLiteral("<p>No markers</p>")), QString());
}

TEST_F(QRZcom, SessionKeyIsKeptWithinItsAgeAndDay)
{
  // An age of 0.04 days is 57.6 minutes: 50 minutes lie within it, and 58 more make 108, which lie
  // beyond it and call for a new login.
  TCallbookValues values;
  // 50 minutes kept, 108 minutes past the age of 0.04 days.
  ASSERT_NO_FATAL_FAILURE(ExpectSessionKeptWithinAgeAndDay(
      [&values] { return FindCallDataInQRZcom(cUser, cPassword, QStringLiteral("K1ABC"), values); }, *Peer,
      QStringLiteral("username="), 0.04, 50, 58));
  EXPECT_EQ(values.Name, QStringLiteral("John"));
}

TEST_F(QRZcom, TimedOutKeyLogsInAgainOnceInTheSameLookup)
{
  TCallbookValues values;
  ASSERT_TRUE(FindCallDataInQRZcom(cUser, cPassword, QStringLiteral("K1ABC"), values));
  // Counted after the first look-up, so its own login is already in the number and the later
  // difference is the repeated login alone.
  const int logins = Peer->Count(QStringLiteral("username="));
  // The peer forgets the key while the program still holds it as young enough. The next look-up is
  // therefore refused first and has to log in and ask again within the same call.
  HTTPGetText(Peer->Base() + QStringLiteral("/_expire"), 0, nullptr, false);
  // Emptied so that the name checked below can only come from the second look-up.
  values = TCallbookValues();
  ASSERT_TRUE(FindCallDataInQRZcom(cUser, cPassword, QStringLiteral("K1ABC"), values));
  EXPECT_EQ(values.Name, QStringLiteral("John"));
  EXPECT_EQ(Peer->Count(QStringLiteral("username=")), logins + 1);
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(QRZcom, NameQTHAndLocatorRules)
{
  struct TCase {
    const char* Call;
    bool FullName;
    const char* Name;
    // The thread joins street and town with a comma, so a street without a town leaves "5 Elm St,
    // " with its separator. The blocking call takes the town, or the street when there is no town.
    const char* ThreadQTH;
    const char* BlockingQTH;
    const char* Locator;
  };
  const TCase cases[] = {
      // name_fmt wins with full name on; the first name alone with it off.
      {"K1ABC", true, "John Q. Smith", "12 Main St, Boston", "Boston", "FN42"},
      {"K1ABC", false, "John", "12 Main St, Boston", "Boston", "FN42"},
      // No fname and no name_fmt: the last name either way; the locator of
      // lat/lon when there is no grid.
      {"K2NOG", true, "Doe", "Albany", "Albany", "FN32DP"},
      {"K2NOG", false, "Doe", "Albany", "Albany", "FN32DP"},
      // addr1 without addr2; lat without lon gives no locator; entities and
      // UTF-8 decoded.
      {"K3ADR", true, "J\u00fcrgen Lee", "5 Elm St, ", "5 Elm St", ""},
      {"K3ADR", false, "J\u00fcrgen", "5 Elm St, ", "5 Elm St", ""},
  };
  for (const TCase& test : cases) {
    const QString call = QLatin1String(test.Call);
    // The choice is read from the saved window settings at each look-up, as no window exists here.
    // Both the thread and the blocking call follow it.
    View->WriteBool(QStringLiteral("QRZCOMForm"), QStringLiteral("FullNameCheckBox_Checked"), test.FullName);
    RunThread(call);
    EXPECT_EQ(Last.Name, QString::fromUtf8(test.Name)) << test.Call << test.FullName;
    EXPECT_EQ(Last.QTH, QLatin1String(test.ThreadQTH)) << test.Call;
    EXPECT_EQ(Last.WWLoc, QLatin1String(test.Locator)) << test.Call;
    TCallbookValues blocking;
    ASSERT_TRUE(FindCallDataInQRZcom(cUser, cPassword, call, blocking));
    EXPECT_EQ(blocking.Name, QString::fromUtf8(test.Name)) << test.Call;
    EXPECT_EQ(blocking.QTH, QLatin1String(test.BlockingQTH)) << test.Call;
    EXPECT_EQ(blocking.WWLoc, QLatin1String(test.Locator)) << test.Call;
  }
}

TEST_F(QRZcom, ThreadMessagesAndErrorFile)
{
  const std::pair<const char*, const char*> cases[] = {
      {"XX1XX", "XX1XX: nothing"},
      {"EMPTY1", "EMPTY1: get empty info"},
      {"ERR1X", "Error. See Error_QRZCOM.txt"},
  };
  for (const auto& [call, message] : cases) {
    Shown.clear();
    RunThread(QLatin1String(call));
    // The whole list is compared, so a second message or a forced result would fail too: the
    // opening line has the "!" mark, the outcome does not.
    EXPECT_EQ(Shown, QStringList({QStringLiteral("!Begin search ") + QLatin1String(call), QLatin1String(message)}));
  }
  QFile error(Folder.filePath(QStringLiteral("Errors/Error_QRZCOM.txt")));
  ASSERT_TRUE(error.open(QIODevice::ReadOnly));
  const QByteArray saved = error.readAll();
  EXPECT_THAT(saved.toStdString(), HasSubstr("<Error>Database busy</Error>"));
  // The file holds the service's answer but not the look-up's address, which would show up as
  // "callsign=".
  EXPECT_THAT(saved.toStdString(), Not(HasSubstr("callsign=")));
  // A wrong password gives no key and sends no look-up.
  QRZcomService().Reset();
  Shown.clear();
  // The cases above have already sent look-ups, so the check is for an unchanged number, not for
  // zero.
  const int lookups = Peer->Count(QStringLiteral("callsign="));
  RunThread(QStringLiteral("K1ABC"), QStringLiteral("wrong"));
  EXPECT_EQ(Shown.last(), QStringLiteral("Error get session key!"));
  EXPECT_EQ(Peer->Count(QStringLiteral("callsign=")), lookups);
}

TEST_F(QRZcom, ShortCallSendsNothing)
{
  // The whole log is compared, so a login sent before the call is found too short would be noticed
  // as well.
  const QString before = Peer->Log();
  RunThread(QStringLiteral("K1"));
  // One empty, unforced message is expected, not an empty list: the window's line is cleared and
  // no search is announced.
  EXPECT_EQ(Shown, QStringList({QString()}));
  TCallbookValues values;
  EXPECT_FALSE(FindCallDataInQRZcom(cUser, cPassword, QStringLiteral("K1"), values));
  EXPECT_EQ(Peer->Log(), before);
}

TEST_F(QRZcom, CopyIntoTheQSOEntry)
{
  Main->WriteBool(QStringLiteral("CallBook"), QStringLiteral("InsertDataFromQRZCOM"), true);
  // Empty lines filled, a typed name kept.
  Entry.Call = QStringLiteral("K1ABC");
  Entry.Fields = {{cbfName, QStringLiteral("Johnny")}};
  RunThread(QStringLiteral("K1ABC"));
  EXPECT_EQ(Entry.Fields[cbfName], QStringLiteral("Johnny"));
  EXPECT_EQ(Entry.Fields[cbfQTH], QStringLiteral("12 Main St, Boston"));
  EXPECT_EQ(Entry.Fields[cbfVia], QStringLiteral("W1XYZ"));
  EXPECT_EQ(Entry.Fields[cbfEMail], QStringLiteral("john@example.com"));
  EXPECT_EQ(Entry.Fields[cbfState], QStringLiteral("MA"));
  EXPECT_EQ(Entry.Fields[cbfCounty], QStringLiteral("Suffolk"));
  EXPECT_EQ(Entry.Fields[cbfWWLoc], QStringLiteral("FN42"));
  // With ReplaceInfo the typed name goes.
  Main->WriteBool(QStringLiteral("CallBook"), QStringLiteral("ReplaceInfo"), true);
  // The typed name is put back and the other fields dropped, so "John" below can only have
  // replaced "Johnny".
  Entry.Fields = {{cbfName, QStringLiteral("Johnny")}};
  RunThread(QStringLiteral("K1ABC"));
  EXPECT_EQ(Entry.Fields[cbfName], QStringLiteral("John"));
  // A portable call gets name, route and e-mail but no location.
  Entry.Call = QStringLiteral("K1ABC/P");
  Entry.Fields.clear();
  RunThread(QStringLiteral("K1ABC/P"));
  EXPECT_EQ(Entry.Fields[cbfName], QStringLiteral("John"));
  EXPECT_EQ(Entry.Fields[cbfVia], QStringLiteral("W1XYZ"));
  // Reading a missing field with [] adds an empty entry, which is why Fields is cleared again
  // before the check for an empty map further down.
  EXPECT_TRUE(Entry.Fields[cbfQTH].isEmpty() && Entry.Fields[cbfWWLoc].isEmpty() && Entry.Fields[cbfState].isEmpty());
  // The operator has changed the call since: shown, not copied.
  Entry.Call = QStringLiteral("K2NOG");
  Entry.Fields.clear();
  Shown.clear();
  RunThread(QStringLiteral("K1ABC"));
  // The result still reaches the window. ReplaceInfo is on at this point, so the fields stay empty
  // because of the changed call and not because old values were kept.
  EXPECT_TRUE(Shown.contains(QStringLiteral("=K1ABC")));
  EXPECT_TRUE(Entry.Fields.empty());
}

TEST_F(QRZcom, NewLookupStopsTheOldOne)
{
  auto runner = std::make_unique<TRunThreadsQueue>();
  runner->Add(std::make_unique<TGetCallDataFromQRZcomThread>(Recording, Entry, cUser, false, QStringLiteral("SLOW1"),
                                                             cPassword),
              false);
  QElapsedTimer clock;
  clock.start();
  // The look-up must be waiting for its answer before it is stopped. Messages are served meanwhile
  // so that the thread's window steps can run, and the limit of 10 seconds turns a thread that
  // never asks into a failure instead of a hang.
  while (Peer->Count(QStringLiteral("callsign=SLOW1")) == 0 && clock.elapsed() < 10000) {
    SleepWithMessages(20);
  }
  ASSERT_EQ(Peer->Count(QStringLiteral("callsign=SLOW1")), 1);
  clock.restart();
  runner.reset();  // what a new look-up does to the runner
  // Destroying the runner must break off the waiting request; sitting out the slow answer would
  // take longer than this.
  EXPECT_LT(clock.elapsed(), 5000);
  // Neither a result nor an error of the stopped look-up may reach the window, which by then
  // belongs to the new one.
  EXPECT_EQ(Shown, QStringList({QStringLiteral("!Begin search SLOW1")}));
}

TEST_F(QRZcom, PhotoIsSavedUnderAFileSafeNameAndShownAgainWithoutARequest)
{
  TNoOnlineWindowHost host;
  TQRZCOMFormPeer peer(host);
  // RunThread passes *Window to the thread, so this has to be changed before the first run.
  Window = &peer;
  auto* form = new TQRZCOMForm(peer);
  form->AutoSavePicMenu->setChecked(true);
  form->show();
  RunThread(QStringLiteral("K1ABC/P"));
  ASSERT_NE(form->PhotoBitmap, nullptr);
  EXPECT_EQ(form->CallEdit->text(), QStringLiteral("K1ABC/P"));
  EXPECT_EQ(form->InfoMemo->toPlainText(), QStringLiteral("Licensed in 1975 & active."));
  const QString saved = Folder.filePath(QStringLiteral("Downloads/Picture/QRZ_COM/K1ABC_P.png"));
  EXPECT_TRUE(QFile::exists(saved));
  // Taken after the first look-up, these numbers must stay the same through the second, which
  // finds the photo on disk.
  const int pages = Peer->Count(QStringLiteral("/db/"));
  const int pictures = Peer->Count(QStringLiteral("/pics/"));
  RunThread(QStringLiteral("K1ABC/P"));
  ASSERT_NE(form->PhotoBitmap, nullptr);
  // The title names the saved file, which shows that the photo came from there.
  EXPECT_THAT(form->windowTitle().toStdString(), HasSubstr(saved.toStdString()));
  EXPECT_EQ(Peer->Count(QStringLiteral("/db/")), pages);
  EXPECT_EQ(Peer->Count(QStringLiteral("/pics/")), pictures);
  // A photo link to a program is neither shown nor saved.
  RunThread(QStringLiteral("EXE1X"));
  EXPECT_EQ(form->PhotoBitmap, nullptr);
  EXPECT_TRUE(QDir(Folder.filePath(QStringLiteral("Downloads/Picture/QRZ_COM")))
                  .entryList({QStringLiteral("EXE1X*")})
                  .isEmpty());
  // The form was built on peer, a local object, so it has to go before peer and host leave scope.
  delete form;
}

TEST_F(QRZcom, UnreachableServiceGivesAMessage)
{
  // Nothing listens on the free port, so the connection is refused. With the session reset in
  // SetUp the login comes first, and it is the login that fails.
  Main->WriteString(QStringLiteral("QRZCOM"), QStringLiteral("XMLAddress"),
                    QStringLiteral("http://127.0.0.1:%1").arg(FreeTcpPort()));
  RunThread(QStringLiteral("K1ABC"));
  EXPECT_EQ(Shown, QStringList({QStringLiteral("!Begin search K1ABC"), QStringLiteral("Error get session key!")}));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(QRZcom, SavedPageCodeHasAFileSafeNameAndNoRequestAddress)
{
  SavePage = true;
  RunThread(QStringLiteral("DL/K1ABC"));
  // The page is saved even though the call was not found, with the slash replaced in the file name
  // but kept in the text.
  EXPECT_EQ(Shown.last(), QStringLiteral("DL/K1ABC: nothing"));
  QFile page(Folder.filePath(QStringLiteral("Downloads/QRZCOM_DL_K1ABC.txt")));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const std::string text = page.readAll().toStdString();
  EXPECT_THAT(text, HasSubstr("<Error>Not found: DL/K1ABC</Error>"));
  EXPECT_THAT(text, Not(HasSubstr("password")));
  EXPECT_TRUE(QDir(Folder.filePath(QStringLiteral("Downloads"))).entryList({QStringLiteral("*K1ABC*")}).size() == 1);
}

TEST(QRZcomViewer, RealSizeBoxGrowsAboutItsCentreAndStaysOnScreen)
{
  const QRect screen(0, 0, 1000, 800);
  struct TCase {
    QRect Window;
    QSize Photo;
    QRect Expected;
    bool Shrink;
  };
  // In the second case the width grows from 400 to 600, so x moves from 300 to 200, and the height
  // from 300 to 500, so y does the same. In the third the grown box would start at -300, -200; it
  // is cut to 1000 by 800, moved to 0, 0, and the shrink flag is set.
  const TCase cases[] = {
      // A photo smaller than the window: the window's box.
      {{100, 100, 400, 300}, {200, 100}, {100, 100, 400, 300}, false},
      // Wider and taller: grown by half the difference on each side.
      {{300, 300, 400, 300}, {600, 500}, {200, 200, 600, 500}, false},
      // Larger than the screen: cut to it, moved onto it.
      {{100, 100, 400, 300}, {1200, 900}, {0, 0, 1000, 800}, true},
  };
  for (const TCase& test : cases) {
    bool shrink = false;
    EXPECT_EQ(RealSizeBounds(test.Window, test.Photo, screen, shrink), test.Expected);
    EXPECT_EQ(shrink, test.Shrink);
  }
}
