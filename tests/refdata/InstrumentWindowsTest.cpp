/*
 * Drives the instrument and reference windows without the main program: compass, beacons, master
 * call list, GPS settings and the RIC table. Small peer classes stand in for what the program
 * would supply, such as the clock, the sound card and the database files, and settings go to ini
 * files in temporary folders. Message boxes are recorded by TestMessages, which also gives the
 * answers queued beforehand. The radio pair, AppState and the entered call are process-wide, so a
 * test that changes the radio or the state has to restore it.
 */
#include "Utils/IniFile.h"
#include "Utils/gui/FormRegistry.h"
#include "controls/SpectrumSource.h"
#include "controls/gui/PanelQZ.h"
#include "platform/SqliteDatabase.h"
#include "refdata/GPS.h"
#include "refdata/gui/BeaconsForm.h"
#include "refdata/gui/CompasForm.h"
#include "refdata/gui/GPSSettingForm.h"
#include "refdata/gui/InstrumentWindows.h"
#include "refdata/gui/InternalCallbookForm.h"
#include "refdata/gui/MasterDatForm.h"
#include "refdata/gui/NonStandardCallForm.h"
#include "refdata/gui/ReferenceTableForms.h"
#include "station/Trx.h"
#include "tests/refdata/FixedMasterDatSources.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTime>

#include <memory>

namespace {

bool IsGreen(const QFrame* Shape)
{
  // Compares with the exact Qt::green in the palette's Window role; another shade of green does
  // not count.
  return Shape->palette().color(QPalette::Window) == QColor(Qt::green);
}

// One reference database, no user database.
class TFixedReferenceDatabases : public TReferenceDatabases {
public:
  explicit TFixedReferenceDatabases(QString File) : FFile(std::move(File)) {}
  QString ReferenceDatabaseFile() const override { return FFile; }
  QString UserDatabaseFile() const override { return QString(); }

private:
  QString FFile;
};

}  // namespace

TEST(Compass, AnglesHeadingsAndCoursePointer)
{
  ThhAvComp compass;
  compass.SetBearing(-10);
  // Negative angles wrap by a full turn, but 360 itself is kept and not turned into 0.
  EXPECT_EQ(compass.Bearing(), 350);
  compass.SetBearing(360);
  EXPECT_EQ(compass.Bearing(), 360);
  // The box shows H below 360: 360 reads as 000.
  EXPECT_EQ(ShownHeading(360, 0, true, true), 0);
  struct TCase {
    double Bearing, MagVar;
    bool IsMagnetic, ShowMagnetic;
    double Heading;
  };
  const TCase cases[] = {
      {10, 5, false, true, 15},    // true bearing shown as magnetic
      {10, 15, true, false, 355},  // magnetic shown as true, below zero wraps
      {10, 15, true, true, 10},
      {10, 15, false, false, 10},
  };
  for (const TCase& c : cases) {
    // A true bearing shown as magnetic adds the variation, and a magnetic one shown as true
    // subtracts it: 10 - 15 = -5, which wraps to 355. When both are of the same kind, the
    // variation is ignored.
    EXPECT_DOUBLE_EQ(ShownHeading(c.Bearing, c.MagVar, c.IsMagnetic, c.ShowMagnetic), c.Heading);
  }
  // Course 200 with bearing 10: d = -170 folds to -10, behind the heading.
  bool toFrom = true;
  // The offset is two units for each degree, so the folded -10 gives -20. The last argument is an
  // output that tells whether the course lies ahead; it starts as true here so that the change to
  // false shows.
  EXPECT_EQ(CoursePointerOffset(200, 10, 130, toFrom), -20);
  EXPECT_FALSE(toFrom);
  EXPECT_EQ(CoursePointerOffset(40, 10, 130, toFrom), 60);
  EXPECT_TRUE(toFrom);
  // 85 - 10 = 75 degrees would give 150, which is cut to the half width of 100.
  EXPECT_EQ(CoursePointerOffset(85, 10, 100, toFrom), 100);  // limited to the half width
}

TEST(Compass, WindowShowsTheFix)
{
  TCompasForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("No GPS Connection"));
  TGPS receiver;
  ASSERT_TRUE(
      receiver.Accepted(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A")));
  form.ShowFix(receiver);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("GPS Connected"));
  // The locator follows from 48.1173 N, 11.5167 E. Longitude plus 180 is 191.5167: field J (9),
  // square 5, and the remaining 1.5167 * 12 = 18.2 gives S. Latitude plus 90 is 138.1173: field N
  // (13), square 8, and 0.1173 * 24 = 2.8 gives C.
  EXPECT_EQ(form.WWLocLabel->text(), QStringLiteral("WWLoc: JN58SC"));
  EXPECT_EQ(form.LatLabel->text(), QStringLiteral("Lat: N 48 07 02"));
  EXPECT_DOUBLE_EQ(form.Compass->Bearing(), 84.4);
  // The receiver holds west as -3.1, and the compass wraps it into the range of a full turn.
  EXPECT_NEAR(form.Compass->MagVar(), 356.9, 1e-9);  // the receiver's 3.1 W
  form.ShowNoConnection();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("No GPS Connection"));
}

// The program's clock at 00:03:00 and no sound.
class TBeaconsAtThreeMinutes : public TBeaconsPeer {
public:
  std::unique_ptr<TSpectrumSource> OpenSoundCard(int) override { return nullptr; }
  void FollowFFTColors(TFFTPanelQZ&) override {}
  void ForgetFFTColors(TFFTPanelQZ&) override {}
  void SetupColorFFT(QWidget*) override {}
  // The beacon on the air depends on the time of day, so a fixed time makes the expected beacon
  // numbers constant.
  QTime Now() const override { return QTime(0, 3, 0); }
};

class BeaconsWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    FMain = std::make_unique<TQZIniFile>(FDir.filePath(QStringLiteral("zelqo.ini")));
    FView = std::make_unique<TQZIniFile>(FDir.filePath(QStringLiteral("view.ini")));
  }

  // Declared before the ini files, so the folder is removed only after they are destroyed.
  QTemporaryDir FDir;
  std::unique_ptr<TQZIniFile> FMain;
  std::unique_ptr<TQZIniFile> FView;
  TBeaconsAtThreeMinutes FPeer;
};

TEST_F(BeaconsWindow, MarksTheSendingBeaconAndTunesTheBand)
{
  FMain->WriteString(QStringLiteral("Beacons"), QStringLiteral("MapFile"), FDir.filePath(QStringLiteral("none.gif")));
  TBeaconsForm form(FMain.get(), FView.get(), &FPeer);
  EXPECT_FALSE(form.HasMap());
  // A missing map gives one message, and the window stays usable without a picture.
  EXPECT_EQ(TestMessages().Count(), 1u);
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("not exists!")));

  form.UseCATMenu->setChecked(true);
  form.SetActiveBand(QStringLiteral("20M"));  // no radio pair: nothing is tuned
  // The radio takes data only while the program runs.
  const TAppState appState = AppState.exchange(asRunning);
  CreateTrx([](TTrxData*, quint32) {});
  TTrxData* radio = Trx()->Active();
  radio->CATType = ctNoRadio;
  // Starts as manual so that the later change to mfRadio can be seen.
  radio->SetModeFrom(mfManual);
  form.SetActiveBand(QStringLiteral("15M"));
  // The 18 beacons send for ten seconds each, so at 00:03:00 the three-minute cycle starts again
  // with beacon 1 on 14 MHz. Each higher band runs one beacon behind: 21 MHz is the third band,
  // two behind beacon 1, which wraps to 17. In the zero-based arrays that is frame 16, shape 2.
  EXPECT_EQ(form.ActiveBeacon(), 17);
  EXPECT_TRUE(IsGreen(form.BeaconFrame[16]->Shapes[2]));
  EXPECT_FALSE(IsGreen(form.BeaconFrame[0]->Shapes[0]));
  EXPECT_TRUE(form.BandButtons[2]->isChecked());
  // "Use CAT": upper sideband, the mode as the radio reports it, the beacon's frequency.
  EXPECT_EQ(radio->TrxFreqRx(), 21150000u);
  EXPECT_EQ(radio->TrxMode(), ParamBit(pmSSB_U));
  EXPECT_EQ(radio->ModeFrom(), mfRadio);
  // A band that is none of the five is 14 MHz.
  form.SetActiveBand(QStringLiteral("40M"));
  EXPECT_EQ(form.ActiveBeacon(), 1);
  EXPECT_TRUE(IsGreen(form.BeaconFrame[0]->Shapes[0]));
  // The mark of the previous band must be taken away, not just the new one added.
  EXPECT_FALSE(IsGreen(form.BeaconFrame[16]->Shapes[2]));
  EXPECT_TRUE(form.BandButtons[0]->isChecked());
  EXPECT_EQ(radio->TrxFreqRx(), 14100000u);
  // The name is saved as it was given, although the window fell back to 14 MHz.
  EXPECT_EQ(FView->ReadString(QStringLiteral("BeaconForm"), QStringLiteral("ActiveBand"), QString()),
            QStringLiteral("40M"));
  // Without "Use CAT" the radio stays.
  form.UseCATMenu->setChecked(false);
  form.SetActiveBand(QStringLiteral("10M"));
  // Still the frequency of the fallback band, not one of 10M.
  EXPECT_EQ(radio->TrxFreqRx(), 14100000u);
  // The radio pair is freed and the old state put back because later tests in the same process
  // share both.
  FreeTrx();
  AppState = appState;
}

TEST_F(BeaconsWindow, ShippedMapLoads)
{
  const QString map = QStringLiteral(ZELQO_SOURCE_DIR "/data/Maps/GreenMap.gif");
  if (!QFile::exists(map)) {
    GTEST_SKIP() << "no map picture";
  }
  FMain->WriteString(QStringLiteral("Beacons"), QStringLiteral("MapFile"), map);
  TBeaconsForm form(FMain.get(), FView.get(), &FPeer);
  EXPECT_TRUE(form.HasMap()) << TestMessages().AllText().toStdString();
}

TEST(MasterDatWindow, ListsCallsWhileACallIsTyped)
{
  const QString file = TestProgramFolder() + QStringLiteral("/DATA/MasterDat.mdb");
  {
    TSqlConnection db;
    ASSERT_TRUE(db.Open(file, somExisting));
    // The table is emptied first, so the search results depend on these two calls alone. The inner
    // scope closes the connection before the window opens the file.
    db.Execute(QStringLiteral("DELETE FROM MasterDat; INSERT INTO MasterDat (Call) VALUES ('K1ABC'), ('W1ABD')"));
  }
  const TFixedMasterDatSources sources({file, QString(), QString()});
  TMasterDatForm form(false, &sources);
  form.show();
  MasterDatEntryCallChanged(QStringLiteral("1A"));
  // Waits for the search timer to stop; an empty list before that would prove nothing. Two
  // characters give no list, although both calls would fit with three.
  EXPECT_TRUE(WaitForCondition(3000, [&form] { return !form.SearchInLogsTimer.isActive(); }));
  EXPECT_TRUE(form.CallsArray.empty());
  MasterDatEntryCallChanged(QStringLiteral("1ab"));
  // The text is found inside a call and in either case: "1ab" matches K1ABC and W1ABD.
  EXPECT_TRUE(WaitForCondition(5000, [&form] { return form.CallsArray.size() == 2; }));
  EXPECT_EQ(form.CallsArray[0].S, QStringLiteral("K1ABC"));
  // A click on a listed call hands it on.
  form.MasterDatPanel->grab();  // lays the calls out
  // The rectangles are filled in by painting, so without the grab above there would be no place to
  // click.
  ASSERT_FALSE(form.CallsArray[1].Rect.isNull());
  QSignalSpy chosen(&form, &TMasterDatForm::CallChosen);
  // The rectangle is in the panel's coordinates, but the press is sent to the form, so the point
  // is converted.
  const QPoint at = form.MasterDatPanel->mapTo(&form, form.CallsArray[1].Rect.center());
  QMouseEvent press(QEvent::MouseButtonPress, at, form.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&form, &press);
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("W1ABD"));
  MasterDatEntryCallChanged(QStringLiteral("1XY"));
  // When no call matches, the list holds the single entry "Unique" and is not empty.
  EXPECT_TRUE(WaitForCondition(
      5000, [&form] { return form.CallsArray.size() == 1 && form.CallsArray[0].S == QStringLiteral("Unique"); }));
}

TEST(GPSSettingWindow, ChecksThePortAndSaves)
{
  QTemporaryDir dir;
  TQZIniFile ini(dir.filePath(QStringLiteral("GPS.ini")));
  auto* form = new TGPSSettingForm(ini);
  // The form must outlive its closing, because its result is read after OK; the test therefore
  // deletes it itself.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(form->BaudRateComboBox->currentText(), QStringLiteral("4800"));
  // A Linux port, also where an older file names a Windows one.
  EXPECT_EQ(form->PortComboBox->currentText(), QStringLiteral("ttyUSB0"));
  {
    TQZIniFile windows(dir.filePath(QStringLiteral("Windows.ini")));
    windows.WriteString(QStringLiteral("GPSSettingForm"), QStringLiteral("PortComboBox_Text"), QStringLiteral("COM1"));
    TGPSSettingForm fromWindows(windows);
    EXPECT_EQ(fromWindows.PortComboBox->currentText(), QStringLiteral("ttyUSB0"));
  }
  form->PortComboBox->setCurrentText(QString());
  form->show();
  form->OKButtonClick();
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("Please, enter a valid port name.")));
  // An empty port name keeps the window open, so the entry can be corrected.
  EXPECT_TRUE(form->isVisible());
  form->PortComboBox->setCurrentText(QStringLiteral("ttyUSB0"));
  form->BaudRateComboBox->setCurrentIndex(6);
  form->OKButtonClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  TQZIniFile reread(dir.filePath(QStringLiteral("GPS.ini")));
  EXPECT_EQ(ReadGPSPortSettings(reread).PortName, QStringLiteral("ttyUSB0"));
  // This is the position in the list of rates, not the rate itself.
  EXPECT_EQ(ReadGPSPortSettings(reread).BaudRate, 6);
  delete form;
}

// "Clear RIC table" asks first; "No" keeps every row.
TEST(RICTableWindow, ClearAsksFirst)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("DataBase.mdb"));
  ASSERT_TRUE(QFile::copy(TestProgramFolder() + QStringLiteral("/DATA/DataBase.mdb"), file));
  // The copy takes over the permissions of its source, which may be read-only, and the test has to
  // write to it.
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  {
    TSqlConnection db;
    ASSERT_TRUE(db.Open(file, somExisting));
    db.Execute(QStringLiteral("INSERT INTO RIC (CALL, FAM) VALUES ('UA3ABC', 'X'), ('RA9XYZ', 'Y')"));
  }
  const TFixedReferenceDatabases databases(file);
  TRICTableForm form(&databases);
  EXPECT_EQ(form.Rows->rowCount(), 2);
  // The answer is queued first because ClearRICTable asks during the call.
  TestMessages().QueueAnswers({idNo});
  form.ClearRICTable();
  EXPECT_EQ(form.Rows->rowCount(), 2);
  TestMessages().QueueAnswers({idYes});
  form.ClearRICTable();
  EXPECT_EQ(form.Rows->rowCount(), 0);
  EXPECT_EQ(TestMessages().Count(), 2u);
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Warning!"));
}

// Every row of the Windows menu that these windows serve finds its class.
TEST(InstrumentWindows, MenuRowsFindTheirWindows)
{
  // The windows are registered with null peers, so creating one and reading its title must work
  // without them.
  RegisterInstrumentWindows();
  RegisterBeaconsForm(nullptr, nullptr, nullptr);
  RegisterMasterDatForms(nullptr, nullptr);
  RegisterReferenceTableForms(nullptr);
  RegisterInternalCallbookForm(nullptr);
  RegisterNonStandardCallForm(nullptr, nullptr);
  for (const char* name : {"Compas", "Beacons", "MasterDat", "ContestMasterDat", "InternalCallbook", "RICTable",
                           "LocatorsBase", "NonStandardCall", "GPSSetting"}) {
    const QString className = QStringLiteral("T") + QString::fromLatin1(name) + QStringLiteral("Form");
    // Windows are found by class name as text, "T" + name + "Form", so "Compas" must match
    // TCompasForm exactly; renaming a class without its registration and menu row would break the
    // lookup.
    ASSERT_TRUE(IsFormClassRegistered(className)) << name;
    std::unique_ptr<QWidget> form(CreateFormByClassName(className, nullptr));
    ASSERT_NE(form, nullptr) << name;
    EXPECT_FALSE(form->windowTitle().isEmpty()) << name;
  }
}
