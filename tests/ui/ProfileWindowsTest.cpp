// The station profile window, the own data and colour of a QSO, the QSO
// pictures with a real scan from SANE's test backend, and the small dialogs.

#include "Utils/IniFile.h"
#include "logstore/LogMaintenance.h"
#include "logstore/gui/CorrectLogDataForm.h"
#include "logstore/gui/MemoOutputForm.h"
#include "logstore/gui/ProfileForm.h"
#include "logstore/gui/SynhForm.h"
#include "tests/logstore/LogStoreFixture.h"
#include "ui/LogGridCommands.h"
#include "ui/gui/MyDataForQSOForm.h"
#include "ui/gui/QSOPictureForms.h"
#include "ui/gui/QSOPictures.h"
#include "ui/gui/SmallDialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// it proves something only when one side is known to have content.
QByteArray FileBytes(const QString& Path)
{
  QFile file(Path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ---- "Profile"

TEST(ProfileFormTest, NewNameClearsTheFieldsAndOKCreatesTheSection)
{
  QTemporaryDir dir;
  TQZIniFile profiles(dir.path() + "/profile.ini");
  profiles.WriteString("Home", "Callsign", "DL1ABC");
  profiles.WriteBool("Home", "UseGPS", true);
  TQZIniFile main(dir.path() + "/zelqo.ini");
  main.WriteString("MainSetup", "ProfileName", "Home");

  // The form starts on the profile named in the main file, here "Home", so its fields are filled
  // before anything is typed.
  TProfileForm form(profiles, &main);
  EXPECT_EQ(form.TextEdits[0]->text(), "DL1ABC");
  EXPECT_TRUE(form.UseGPSCheckBox->isChecked());
  // "Portable" has no section yet. Typing such a name empties the fields, so the values of "Home"
  // cannot slip into the new profile.
  form.ProfileNameComboBox->setEditText("Portable");
  EXPECT_TRUE(form.TextEdits[0]->text().isEmpty());
  EXPECT_FALSE(form.UseGPSCheckBox->isChecked());
  // Index 0 is written as "Callsign" and index 4 as "Locator", as the keys read back below show.
  form.TextEdits[0]->setText("DL1ABC/P");
  form.TextEdits[4]->setText("JO50AA");
  form.OKButtonClick();

  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Read through a second object, so the check does not lean on values held by the one the form
  // worked with.
  TQZIniFile reread(dir.path() + "/profile.ini");
  EXPECT_EQ(reread.ReadString("Portable", "Callsign", ""), "DL1ABC/P");
  EXPECT_EQ(reread.ReadString("Portable", "Locator", ""), "JO50AA");
  EXPECT_EQ(reread.ReadString("Home", "Callsign", ""), "DL1ABC");
}

TEST(ProfileFormTest, EmptyNameWritesNothingAndCancelLeavesTheFile)
{
  QTemporaryDir dir;
  const QString path = dir.path() + "/profile.ini";
  TQZIniFile profiles(path);
  profiles.WriteString("Home", "Callsign", "DL1ABC");
  // The file has to be written before its bytes are taken, or the comparison at the end would not
  // start from the stored "Home" section.
  profiles.SaveAnyWay();
  const QByteArray before = FileBytes(path);

  // Without a main file no profile name is handed over: this form gets its name typed, and the
  // second one below keeps an empty name.
  TProfileForm cancelled(profiles, nullptr);
  cancelled.ProfileNameComboBox->setEditText("Home");
  cancelled.TextEdits[0]->setText("CHANGED");
  cancelled.reject();
  TProfileForm empty(profiles, nullptr);
  empty.TextEdits[0]->setText("NOBODY");
  empty.OKButtonClick();

  // One comparison covers both forms. OK with an empty name still closes the window as accepted,
  // it just writes nothing.
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(empty.result(), QDialog::Accepted);
}

// ---- Own data, colour and pictures of a QSO

class QSOWindowsTest : public TLogStoreTest {
protected:
  void SetUp() override
  {
    TLogStoreTest::SetUp();
    ASSERT_TRUE(OpenDefaultLog(*FModule, QString(), QString()));
    FModule->CreateTable("A");
    ASSERT_TRUE(FModule->SetLogName("A"));
    // The keys are kept in this order, so FKeys[0] is DL1AA, FKeys[1] is DL2BB and FKeys[2] is
    // DL3CC throughout the tests.
    for (const char* call : {"DL1AA", "DL2BB", "DL3CC"}) {
      FKeys.push_back(AddQSO(*FModule, {call, 45000, 0.5, "CW", "DL", ""}));
    }
    // Tests search the collected message text, so whatever the setup reported must not be left in
    // it.
    TestMessages().Clear();
  }
  // Reads straight from the table through the log connection. The column name is quoted into the
  // text because SQL cannot bind a name; the key is bound. A missing row gives an invalid
  // QVariant, which converts to 0 or an empty string just as an empty field does.
  QVariant Value(qint64 Key, const QString& Field)
  {
    TSqlStatement select =
        FModule->LogConnection.Prepare("SELECT " + QuoteSqlName(Field) + " FROM A WHERE KeyField = ?1");
    select.Bind(1, Key);
    return select.Step() ? select.ColumnValue(0) : QVariant();
  }
  // A small JPEG file with a picture that is not symmetric.
  QString JpegFile()
  {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const QString path = FDir.path() + "/card.jpg";
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
  }

  std::vector<qint64> FKeys;
};

TEST_F(QSOWindowsTest, MyDataSavesOnlyChangedOwnColumnsWithoutTheSaveActions)
{
  // The station is there before the save, so a refresh sent by it would reach this listener.
  TListedStation station(*FModule);
  // Set before the form is made, since the form takes its values when it is built. The rig is left
  // unedited and must survive the save.
  SetQSOFields(*FModule, FKeys[1], {{"MyRIG", "IC-7300"}});
  TMyDataForQSOForm form(*FModule, FKeys[1]);
  EXPECT_EQ(form.Edits[5]->text(), "IC-7300");
  form.Edits[1]->setText("JO62QM");

  QTest::keyClick(&form, Qt::Key_Return, Qt::ControlModifier);

  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Value(FKeys[1], "MyLocator").toString(), "JO62QM");
  EXPECT_EQ(Value(FKeys[1], "MyRIG").toString(), "IC-7300");
  EXPECT_EQ(Value(FKeys[0], "MyLocator").toString(), "");
  EXPECT_EQ(station.NextMessageType(300), 0) << "no refresh asked of the log network";
}

TEST_F(QSOWindowsTest, QSOColorGoesToTheSelectedQSOsOrTheCurrentOne)
{
  // With the box checked the form's own QSO is no fallback: if no QSO is selected, FKeys[2] keeps
  // its colour 0.
  TColorQSOForm none(*FModule, FKeys[2]);
  none.SelectColor(0x0000FF);
  none.SelCheckBox->setChecked(true);
  none.OKButtonClick();
  EXPECT_EQ(Value(FKeys[2], "Color").toInt(), 0) << "no QSO is selected";

  SetQSOFields(*FModule, FKeys[0], {{"SelectField", true}});
  SetQSOFields(*FModule, FKeys[1], {{"SelectField", true}});
  // Opened on FKeys[2], which is not selected; with the box checked the colour goes to FKeys[0]
  // and FKeys[1]. The next form leaves the box alone and colours just its own QSO.
  TColorQSOForm selected(*FModule, FKeys[2]);
  selected.SelectColor(0x0000FF);
  selected.SelCheckBox->setChecked(true);
  selected.OKButtonClick();
  TColorQSOForm current(*FModule, FKeys[2]);
  current.SelectColor(0x123456);
  current.OKButtonClick();

  EXPECT_EQ(Value(FKeys[0], "Color").toInt(), 0x0000FF);
  EXPECT_EQ(Value(FKeys[1], "Color").toInt(), 0x0000FF);
  EXPECT_EQ(Value(FKeys[2], "Color").toInt(), 0x123456);
  TColorQSOForm reopened(*FModule, FKeys[2]);
  EXPECT_EQ(reopened.ChosenColor(), 0x123456);
}

TEST_F(QSOWindowsTest, JPEGStoredAsLinkAndAsBytesReadsBack)
{
  const QString jpeg = JpegFile();
  // The last argument picks the form of storage: true keeps the path in Photo, false the bytes of
  // the file.
  ASSERT_TRUE(StoreQSOPicture(*FModule, FKeys[0], jpeg, true));
  ASSERT_TRUE(StoreQSOPicture(*FModule, FKeys[1], jpeg, false));

  EXPECT_EQ(Value(FKeys[0], "Photo").toString(), jpeg) << "only the path";
  EXPECT_EQ(Value(FKeys[1], "Photo").toByteArray(), FileBytes(jpeg));
  for (qint64 key : {FKeys[0], FKeys[1]}) {
    EXPECT_EQ(QSOPicture(*FModule, key).size(), QSize(40, 20));
  }
  const QString exported = FDir.path() + "/out.jpg";
  ASSERT_TRUE(SaveQSOPictureAs(*FModule, FKeys[0], exported));
  // Equal bytes mean that the export of a linked picture copies the file and does not encode the
  // picture anew.
  EXPECT_EQ(FileBytes(exported), FileBytes(jpeg));
  EXPECT_TRUE(QSOPicture(*FModule, FKeys[2]).isNull());

  // The form gets a function for the key instead of a fixed key, so it can ask which QSO is meant.
  TPhotoForm form(*FModule, [this] { return FKeys[1]; });
  EXPECT_FALSE(form.ImageLabel->pixmap().isNull());
  form.ClearButtonClick();
  EXPECT_EQ(form.ImageLabel->text(), "No Picture");
  EXPECT_FALSE(QSOHasFile(*FModule, FKeys[1]));
}

TEST_F(QSOWindowsTest, SynchronizingWithACopyOfTheDatabaseListsTheNewQSOs)
{
  const QString copy = FDir.path() + "/copy.qzd2";
  ASSERT_TRUE(QFile::copy(FModule->LogConnection.FileName(), copy));
  {
    // The block ends this connection before the form opens the same file.
    TSqlConnection other;
    ASSERT_TRUE(other.Open(copy, somExisting));
    // The one QSO the log lacks. Day 45001 is 16 March 2023 and 0.25 of a day is 6 hours, which
    // gives the "16-Mar-2023 0600" expected in the output.
    other.Execute(
        "INSERT INTO A (Call, DateQSO, TimeQSO, Freq, BandADIF, Mode) "
        "VALUES ('K1ABC', 45001, 0.25, 7.025, '40M', 'CW')");
    // DL1AA is in both files, so this change must be merged into the existing QSO and not counted
    // as a new one.
    other.Execute("UPDATE A SET QSLR = 1 WHERE Call = 'DL1AA'");
  }
  TSynhForm form(*FModule);
  QSignalSpy recalculations(&form, &TSynhForm::StatisticRecalculationNeeded);
  // A failed open reports its error and leaves the form usable for the next file.
  form.OpenBaseFile(FDir.path() + "/copy-missing.qzd2");
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Error open DataBase!"));
  form.OpenBaseFile(copy);
  ASSERT_EQ(form.TablesListBox->count(), 1);
  form.TablesListBox->setCurrentRow(0);

  form.SynchronizeButtonClick();

  TMemoOutputForm* output = OpenOutputWindow();
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->windowTitle(), "New QSOs:");
  EXPECT_THAT(output->Lines(), testing::ElementsAre("16-Mar-2023 0600  K1ABC             7.025 Mhz   CW  ",
                                                    QString(54, '-'), "Total QSO Add: 1"));
  EXPECT_EQ(Value(FKeys[0], "QSLR").toInt(), 1);
  ASSERT_EQ(recalculations.count(), 2);
  EXPECT_EQ(recalculations[0].first().toString(), "CountryStatistic");
  EXPECT_EQ(recalculations[1].first().toString(), "DupeQSO");
  output->close();
}

TEST_F(QSOWindowsTest, CorrectionCancelledAtTheQuestionChangesNothingAndStaysOpen)
{
  SetQSOFields(*FModule, FKeys[0], {{"Name", "A &amp; B"}});
  TCorrectLogDataForm form(*FModule);
  form.ActionGroup->button(cliDeleteHTML)->setChecked(true);
  // The question is asked and answered inside OKButtonClick, so the answer has to be queued before
  // the click.
  TestMessages().QueueAnswers({idCancel});
  form.OKButtonClick();
  EXPECT_EQ(form.result(), 0) << "still open";
  EXPECT_EQ(Value(FKeys[0], "Name").toString(), "A &amp; B");

  // No lets the correction run, in contrast to Cancel, and the same form can be used for the
  // second try.
  TestMessages().QueueAnswers({idNo});
  form.OKButtonClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Value(FKeys[0], "Name").toString(), "A & B");
  // Items 0-5 hand their command to the main form.
  TCorrectLogDataForm other(*FModule);
  QSignalSpy commands(&other, &TCorrectLogDataForm::MainHotKeyRequested);
  other.ActionGroup->button(1)->setChecked(true);
  other.OKButtonClick();
  ASSERT_EQ(commands.count(), 1);
  EXPECT_EQ(commands.first().first().toInt(), 26);
}

TEST(QSOPicturesTest, TwoQuarterTurnsEachWayAreEqual)
{
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::black);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(2, 1, qRgb(0, 0, 255));

  const QImage once = TurnQuarter(image, true);
  EXPECT_EQ(once.size(), QSize(2, 3));
  // A clockwise turn moves (x, y) to (height - 1 - y, x): in the 3 by 2 image, red goes from (0,
  // 0) to (1, 0) and blue from (2, 1) to (0, 2).
  EXPECT_EQ(once.pixel(1, 0), qRgb(255, 0, 0)) << "the top left goes to the top right";
  // Two quarter turns make a half turn whichever way they go.
  EXPECT_EQ(TurnQuarter(once, true), TurnQuarter(TurnQuarter(image, false), false));
  EXPECT_EQ(TurnQuarter(TurnQuarter(once, false), true), once);
}

TEST_F(QSOWindowsTest, ScanFromTheSaneTestBackendIsStoredInTheQSO)
{
  // SANE reads its backends from this folder: only the test backend.
  QTemporaryDir sane;
  QFile dll(sane.path() + "/dll.conf");
  ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
  dll.write("test\n");
  dll.close();
  qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());

  TTwainForm form(
      *FModule, [this] { return FKeys[2]; }, FDir.path());
  // The source list is already filled by the constructor. The variable is removed before the skip
  // and the assertions, which may leave the test early and would pass it on to later tests.
  qunsetenv("SANE_CONFIG_DIR");
  if (!form.Scanner.Available()) {
    GTEST_SKIP() << "scanimage is not installed (sane-utils)";
  }
  EXPECT_TRUE(QDir(FDir.path() + "/ScanFile").exists());
  ASSERT_THAT(form.cbSource->findText("test:0"), testing::Ge(0));
  form.cbSource->setCurrentText("test:0");
  form.pnAdditional->setVisible(true);
  form.cbDPI->setCurrentText("50");
  EXPECT_FALSE(form.SaveToLogButton->isEnabled()) << "nothing scanned yet";

  form.ScanButtonClick();
  QElapsedTimer waited;
  waited.start();
  // The test calls the timer's step itself, and qWait runs the event loop in between. After 30
  // seconds the loop gives up, and the assertion below fails on the state reached.
  while (form.scanState != "idle" && form.scanState != "error" && waited.elapsed() < 30000) {
    form.ScanTimerTick();
    QTest::qWait(50);
  }
  ASSERT_EQ(form.scanState, "idle") << form.errorText.toStdString();
  EXPECT_TRUE(form.SaveToLogButton->isEnabled());
  // Taken before the turn, as the expected size is this one with width and height swapped, both in
  // the form and in the stored picture.
  const QSize scanned = form.Image.size();
  ASSERT_FALSE(scanned.isEmpty());
  form.Rotate(true);
  EXPECT_EQ(form.Image.size(), scanned.transposed());

  ASSERT_TRUE(form.SaveToLog());
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Picture saved for DL3CC"));
  EXPECT_EQ(QSOPicture(*FModule, FKeys[2]).size(), scanned.transposed());
}

TEST_F(QSOWindowsTest, ScanWithoutScannerEndsInAnError)
{
  TTwainForm form(
      *FModule, [this] { return FKeys[0]; }, FDir.path());
  // With no source to choose, one tick is enough to reach the error state.
  form.cbSource->clear();
  form.ScanButtonClick();
  form.ScanTimerTick();
  EXPECT_EQ(form.scanState, "error");
  EXPECT_FALSE(form.errorText.isEmpty());
}

// ---- Small dialogs

TEST(SmallDialogsTest, ASecondOutputAfterTheFirstWasClosedOpensANewWindow)
{
  TMemoOutputForm* first = OutputWindow("New QSOs:");
  first->AddLine("one");
  // While the window is open, asking for the same title returns it again.
  EXPECT_EQ(OutputWindow("New QSOs:"), first);
  first->close();
  QTest::qWait(1);
  // Qt may hold back a deferred delete while events are processed in a nested loop, so it is
  // delivered explicitly before the check that the window is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenOutputWindow(), nullptr);
  TMemoOutputForm* second = OutputWindow("New QSOs:");
  EXPECT_EQ(second->windowTitle(), "New QSOs:");
  // The new window starts with a single empty line; "one" from the closed window is not carried
  // over.
  EXPECT_THAT(second->Lines(), testing::ElementsAre(""));
  second->close();
}

TEST(SmallDialogsTest, AboutShowsMemoryWithThousandsSeparators)
{
  // Just the MemTotal line counts, and the padding before its number is skipped.
  EXPECT_EQ(MemoryLine("MemTotal:       16314232 kB\nMemFree: 1 kB\n"), "Available Windows Memory : 16,314,232 KB");
  // A number below 1000 gets no separator, and the line is found without a line break at its end.
  EXPECT_EQ(MemoryLine("MemTotal: 512 kB"), "Available Windows Memory : 512 KB");
}

}  // namespace
