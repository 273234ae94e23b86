// The account pages of the settings dialog on real settings files under the
// offscreen platform: passwords masked on screen and protected at rest, a
// plain password from an older file protected on the next save, and the
// accounts following "Save data of QSL-service in View".

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProtectedData.h"
#include "refdata/gui/AzimuthForm.h"
#include "tests/support/TestEnvironment.h"
#include "ui/SetupSettings.h"
#include "ui/gui/SetupForm.h"
#include "ui/gui/SetupLinksPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Both settings files live in a temporary folder and stay open for the whole test. The forms get
// pointers to these same objects, so a test can prepare values through FMain and FView before a
// form is built and read the results there after OK, without reopening anything.
class SetupPagesTest : public testing::Test {
protected:
  void SetUp() override
  {
    // The trailing slash matters because the later paths are made by plain concatenation. The INI
    // folder has to exist before a test saves a file into it.
    FData = FDir.path() + u'/';
    QDir().mkpath(FData + QStringLiteral("INI"));
    FMain = std::make_unique<TQZIniFile>(FData + QStringLiteral("INI/zelqo.ini"));
    FMain->SaveWhenExit = false;
    FView = std::make_unique<TQZIniFile>(FData + QStringLiteral("INI/view.ini"));
    FView->SaveWhenExit = false;
  }

  // The form receives raw pointers to the fixture's files, so it must not outlive them. Calling
  // this a second time in one test builds a fresh form over the same files, which is how the tests
  // check that saved values are read back.
  std::unique_ptr<TSetupForm> NewForm()
  {
    TSetupContext context;
    context.MainIni = FMain.get();
    context.ViewIni = FView.get();
    context.DataFolder = FData;
    context.ProgramFolder = TestProgramFolder() + u'/';
    auto form = std::make_unique<TSetupForm>(context);
    form->show();
    return form;
  }
  template <typename T>
  static T* Find(TSetupForm& Form, const char* Name)
  {
    // The lookup goes by object name and widget type together, so a renamed control or one of
    // another type gives null. The failure is recorded with the name before the caller uses the
    // pointer. ASSERT_NE cannot stand here, since it needs a function returning void.
    T* control = Form.findChild<T*>(QLatin1String(Name));
    EXPECT_NE(control, nullptr) << Name;
    return control;
  }
  // A click runs the connected handlers before it returns, so the values can be checked in the
  // files on the next line.
  static void ClickOK(TSetupForm& Form) { Find<QPushButton>(Form, "OKButton")->click(); }

  // Declared first and therefore destroyed last: the folder is removed only after both file
  // objects are gone.
  QTemporaryDir FDir;
  QString FData;
  std::unique_ptr<TQZIniFile> FMain;
  std::unique_ptr<TQZIniFile> FView;
};

// Every secret field of both account pages.
const struct {
  // Edit is the object name of the input field; Section and Key say where its value lands in the
  // main settings file. QRZCOM has two rows, as its password and its KEY are separate secrets.
  const char* Edit;
  const char* Section;
  const char* Key;
} SecretFields[] = {
    {"LoTWPasswordEdit", "LoTW", "Password"},     {"LoTWTQSLPasswordEdit", "LoTW", "TQSLPassword"},
    {"eQSLPasswordEdit", "eQSL", "Password"},     {"HRDlogPasswordEdit", "HRDlog", "Password"},
    {"HamQTHPasswordEdit", "HamQTH", "Password"}, {"ClubLogPasswordEdit", "ClubLog", "Password"},
    {"QRZCOMPasswordEdit", "QRZCOM", "Password"}, {"QRZCOMKEYEdit", "QRZCOM", "KEY"},
    {"QRZRUPasswordEdit", "QRZRU", "Password"},   {"EmailSetupPasswordEdit", "EmailSetup", "Password"},
};

TEST_F(SetupPagesTest, TypedPasswordsAreMaskedStoredProtectedAndReadBack)
{
  {
    // The inner block destroys this form before the second one is built, so the texts read back at
    // the end can come only from the settings.
    auto form = NewForm();
    for (const auto& field : SecretFields) {
      auto* edit = Find<QLineEdit>(*form, field.Edit);
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << field.Edit;
      // Each field gets a text of its own, such as "pw of QRZCOMKEYEdit", so two fields swapped or
      // sharing one key would show up.
      edit->setText(QStringLiteral("pw of ") + QLatin1String(field.Edit));
    }
    // A login is no secret and must stay readable in the file, in contrast to the passwords.
    Find<QLineEdit>(*form, "eQSLLoginEdit")->setText(QStringLiteral("N0CALL"));
    ClickOK(*form);
  }
  for (const auto& field : SecretFields) {
    const QString stored = FMain->ReadString(QLatin1String(field.Section), QLatin1String(field.Key), {});
    EXPECT_TRUE(IsProtectedText(stored)) << field.Edit;
    // Checks the content besides the protection mark: a mark put in front of the plain text would
    // pass the line above but fail here.
    EXPECT_FALSE(stored.contains(QStringLiteral("pw of"))) << field.Edit;
  }
  EXPECT_EQ(FMain->ReadString(QStringLiteral("eQSL"), QStringLiteral("Login"), {}), QStringLiteral("N0CALL"));
  auto again = NewForm();
  for (const auto& field : SecretFields) {
    EXPECT_EQ(Find<QLineEdit>(*again, field.Edit)->text(), QStringLiteral("pw of ") + QLatin1String(field.Edit));
  }
}

TEST_F(SetupPagesTest, PlainStoredPasswordIsShownAndWrittenBackProtected)
{
  FMain->WriteString(QStringLiteral("eQSL"), QStringLiteral("Password"), QStringLiteral("old plain"));
  FMain->WriteString(QStringLiteral("EmailSetup"), QStringLiteral("Password"), QStringLiteral("smtp plain"));
  {
    auto form = NewForm();
    EXPECT_EQ(Find<QLineEdit>(*form, "eQSLPasswordEdit")->text(), QStringLiteral("old plain"));
    EXPECT_EQ(Find<QLineEdit>(*form, "EmailSetupPasswordEdit")->text(), QStringLiteral("smtp plain"));
    ClickOK(*form);
  }
  // The file is read from disk next, so the values must be written out first. A failed save ends
  // the test, because searching an absent file for the old passwords would prove nothing.
  ASSERT_TRUE(FMain->SaveAnyWay());
  const QString raw = [this] {
    QFile file(FMain->FileName());
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
  }();
  EXPECT_FALSE(raw.contains(QStringLiteral("old plain")));
  EXPECT_FALSE(raw.contains(QStringLiteral("smtp plain")));
  // The password was converted and not just dropped: unprotecting it gives the old text.
  EXPECT_EQ(ReadProtectedString(*FMain, QStringLiteral("eQSL"), QStringLiteral("Password")),
            QStringLiteral("old plain"));
}

TEST_F(SetupPagesTest, AccountsFollowTheSaveInViewSwitch)
{
  {
    auto form = NewForm();
    EXPECT_TRUE(Find<QCheckBox>(*form, "eQSLShowInfoCheckBox")->isChecked());
    // The switch takes effect in the same OK that saves it: the switch itself goes to the main
    // file, the accounts already to the view file.
    Find<QCheckBox>(*form, "SaveInViewCheckBox")->setChecked(true);
    Find<QLineEdit>(*form, "ClubLogCallEdit")->setText(QStringLiteral("K1ABC"));
    ClickOK(*form);
  }
  EXPECT_TRUE(FMain->ReadBool(QStringLiteral("QSLService"), QStringLiteral("SaveInView"), false));
  EXPECT_EQ(FView->ReadString(QStringLiteral("ClubLog"), QStringLiteral("Call"), {}), QStringLiteral("K1ABC"));
  // The default "none" comes back only if the key is absent, which tells a call never written from
  // one written empty.
  EXPECT_EQ(FMain->ReadString(QStringLiteral("ClubLog"), QStringLiteral("Call"), QStringLiteral("none")),
            QStringLiteral("none"));
  // A competing value in the main file. The next form must still show K1ABC, so the accounts are
  // read from the view file too.
  FMain->WriteString(QStringLiteral("ClubLog"), QStringLiteral("Call"), QStringLiteral("MAINCALL"));
  auto again = NewForm();
  EXPECT_EQ(Find<QLineEdit>(*again, "ClubLogCallEdit")->text(), QStringLiteral("K1ABC"));
}

TEST_F(SetupPagesTest, CATPortsAndBaudRatesLoadFromTheViewFile)
{
  FMain->WriteBool(QStringLiteral("AutoCOMList"), QStringLiteral("AutoCOM"), false);
  // The stored number is a position in the list of rates, not a rate: 12 is shown as 115200, and 6
  // stands for 9600.
  FView->WriteInteger(QStringLiteral("LogCATSetup"), QStringLiteral("BaudRate"), 12);
  FView->WriteString(QStringLiteral("LogCATSetup"), QStringLiteral("COMPort"), QStringLiteral("/dev/ttyS3"));
  FView->WriteString(QStringLiteral("LogPTTSetup"), QStringLiteral("COMPort"), QStringLiteral("COM77"));
  auto form = NewForm();
  EXPECT_EQ(Find<QComboBox>(*form, "LogCATBaudRateComboBox")->currentText(), QStringLiteral("115200"));
  EXPECT_EQ(Find<QComboBox>(*form, "LogCATPortComboBox")->currentText(), QStringLiteral("/dev/ttyS3"));
  auto* ptt = Find<QComboBox>(*form, "LogPTTPortComboBox");
  // COM77 is not among the offered ports, so nothing is selected although the list has entries.
  EXPECT_EQ(ptt->currentIndex(), -1);
  EXPECT_GT(ptt->count(), 0);
  Find<QComboBox>(*form, "LogCATBaudRateComboBox")->setCurrentIndex(6);
  ClickOK(*form);
  EXPECT_EQ(FView->ReadInteger(QStringLiteral("LogCATSetup"), QStringLiteral("BaudRate"), 0), 6);
  EXPECT_EQ(LogCATBaudRates[6], 9600);
  EXPECT_EQ(FView->ReadString(QStringLiteral("LogCATSetup"), QStringLiteral("COMPort"), {}),
            QStringLiteral("/dev/ttyS3"));
  // With nothing selected, OK replaces COM77 by an empty text. The default "x" would come back if
  // the key were missing.
  EXPECT_EQ(FView->ReadString(QStringLiteral("LogPTTSetup"), QStringLiteral("COMPort"), QStringLiteral("x")),
            QString());
}

TEST_F(SetupPagesTest, BroadcastListenerDefaultsToTheLocalHost)
{
  {
    auto form = NewForm();
    auto* interfaces = Find<QComboBox>(*form, "Receive_ListenInterfaceComboBox");
    // The list must be complete before its third entry is read below, hence the ASSERT.
    ASSERT_EQ(interfaces->count(), 3);
    EXPECT_EQ(interfaces->currentText(), QStringLiteral("Localhost (127.0.0.1)"));
    EXPECT_TRUE(interfaces->itemText(2).startsWith(QStringLiteral("Ethernet (")));
    EXPECT_EQ(Find<QSpinBox>(*form, "ContactPort_Send_ADIFSpinEdit")->value(), 2237);
    Find<QCheckBox>(*form, "Contact_Receive_ADIFCheckBox")->setChecked(true);
    ClickOK(*form);
  }
  // The row number is stored: 1 is the Localhost entry. The default 0 makes a missing key fail.
  EXPECT_EQ(FMain->ReadInteger(QStringLiteral("BroadcastData"), QStringLiteral("Receive_ListenInterface"), 0), 1);
  EXPECT_TRUE(FMain->ReadBool(QStringLiteral("BroadcastData"), QStringLiteral("Contact_Receive_ADIF"), false));
}

TEST_F(SetupPagesTest, DigitalModeSwitchesPairUpAndGreyAsTheyShould)
{
  auto form = NewForm();
  auto* notChange = Find<QCheckBox>(*form, "NotChangeTrxModeCheckBox");
  auto* asSSB = Find<QCheckBox>(*form, "DigitalModesAsSSBCheckBox");
  auto* ssbFromMap = Find<QCheckBox>(*form, "SSBChangeFromBMinDigCheckBox");
  auto* ssbUSB = Find<QCheckBox>(*form, "SSBinDigAsUSBCheckBox");
  auto* digFromMap = Find<QCheckBox>(*form, "DigChangeFromBMCheckBox");
  ASSERT_TRUE(asSSB->isChecked());
  ASSERT_TRUE(ssbUSB->isChecked());
  EXPECT_TRUE(ssbFromMap->isEnabled());
  EXPECT_FALSE(digFromMap->isEnabled());

  // The two SSB boxes are opposites: clearing one ticks the other. A real click is used, since
  // setChecked would not emit clicked.
  ssbUSB->click();
  EXPECT_FALSE(ssbUSB->isChecked());
  EXPECT_TRUE(ssbFromMap->isChecked());
  asSSB->click();
  // Without digital modes as SSB, the choice passes from the SSB box to the digital one. The
  // greyed box keeps its tick, and it is saved as true below.
  EXPECT_FALSE(ssbFromMap->isEnabled());
  EXPECT_TRUE(digFromMap->isEnabled());
  notChange->click();
  EXPECT_FALSE(Find<QWidget>(*form, "ModeForDigitalGroupBox")->isEnabled());

  auto* port = Find<QSpinBox>(*form, "SDCPortSpinEdit");
  // isHidden asks about the control's own state, so the check works even when its page is not the
  // one in front; isVisible would be false there.
  EXPECT_TRUE(port->isHidden());
  Find<QComboBox>(*form, "DigitalEngineComboBox")->setCurrentText(QStringLiteral("SDC"));
  EXPECT_FALSE(port->isHidden());
  ClickOK(*form);
  EXPECT_EQ(FView->ReadInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), 0), 3);
  EXPECT_TRUE(FView->ReadBool(QStringLiteral("DigitalSetup"), QStringLiteral("SSBChangeFromBMinDig"), false));
  // The default is the opposite of the expected value, as in the line above, so a key that was
  // never written fails.
  EXPECT_FALSE(FView->ReadBool(QStringLiteral("DigitalSetup"), QStringLiteral("SSBinDigAsUSB"), true));
}

// The open band maps follow at once too (BandMapWiring.ThePositionLineDivisionActsAtOnce).
TEST_F(SetupPagesTest, PositionLineDivisionIsStoredAtOnceOnlyInsideItsRange)
{
  auto form = NewForm();
  auto* division = Find<QSpinBox>(*form, "PositionLineDivisionSpinEdit");
  // 40 is refused and the key stays unwritten, so the read gives its default 0. This must come
  // before 70, which creates the key.
  division->setValue(40);
  EXPECT_EQ(FMain->ReadInteger(QStringLiteral("BandMapSetup"), QStringLiteral("PositionLineDivision"), 0), 0);
  division->setValue(70);
  // Cancel does not take the 70 back, because it was stored when the value changed and not by OK.
  Find<QPushButton>(*form, "CancelButton")->click();
  EXPECT_EQ(FMain->ReadInteger(QStringLiteral("BandMapSetup"), QStringLiteral("PositionLineDivision"), 0), 70);
}

TEST_F(SetupPagesTest, MapResetKeepsTheOutMapColourAndRedraws)
{
  FMain->WriteColor(QStringLiteral("MapColor"), QStringLiteral("OutmapColor"), 0x123456);
  FMain->WriteColor(QStringLiteral("MapColor"), QStringLiteral("Water"), 0x654321);
  // An open azimuthal map, turned away from the own station: the redraw
  // centres it on the station again.
  const TMyData savedStation = MyData;
  // MyData is global, so the test puts the saved copy back once the redraw is checked; otherwise
  // later tests would run with this station.
  MyData.HomeCoordinate = {51.5, 10.25};
  TAzimuthForm azimuth(nullptr);
  azimuth.Azimuth().Center_Lat = -20;
  azimuth.Azimuth().Center_Lon = 100;
  auto form = NewForm();
  Find<QPushButton>(*form, "MapResetButton")->click();
  EXPECT_DOUBLE_EQ(azimuth.Azimuth().Center_Lat, 51.5);
  EXPECT_DOUBLE_EQ(azimuth.Azimuth().Center_Lon, 10.25);
  MyData = savedStation;
  const auto color = [&](const char* Key) {
    return FMain->ReadColor(QStringLiteral("MapColor"), QLatin1String(Key), clNone);
  };
  EXPECT_EQ(color("OutmapColor"), TColor(0x123456));
  // Water had a colour of its own and returns to its default, while OutmapColor keeps 0x123456.
  // SelfSpotColor was never set here, so the reset also writes keys that were absent. None of this
  // needs OK.
  EXPECT_EQ(color("Water"), clAqua);
  EXPECT_EQ(color("SelfSpotColor"), clPurple);
}

TEST(RotorSectionsTest, DeletingTheFirstOfThreeMovesTheOthersUp)
{
  TQZIniFile rotors{QString()};
  for (int n = 1; n <= 3; ++n) {
    rotors.WriteString(QStringLiteral("Rotor") + QString::number(n), QStringLiteral("Bands"),
                       QStringLiteral("band") + QString::number(n));
  }
  // Rotor2 moves into Rotor1 and Rotor3 into Rotor2, then the emptied last section goes, so the
  // numbering stays without gaps.
  DeleteRotorSection(rotors, 1);
  EXPECT_EQ(rotors.ReadString(QStringLiteral("Rotor1"), QStringLiteral("Bands"), {}), QStringLiteral("band2"));
  EXPECT_EQ(rotors.ReadString(QStringLiteral("Rotor2"), QStringLiteral("Bands"), {}), QStringLiteral("band3"));
  EXPECT_FALSE(rotors.SectionExists(QStringLiteral("Rotor3")));
}

TEST_F(SetupPagesTest, CallbookQueueMovesWithinItsEndsAndIsWrittenInItsOrder)
{
  // QRZ.com is missing from this stored list of three, and the form shows the default queue of
  // four in its place.
  FMain->WriteList(QStringLiteral("CallBook"), QStringLiteral("InetQueue"),
                   {QStringLiteral("eQSL"), QStringLiteral("HamQTH"), QStringLiteral("QRZ.ru")});
  auto form = NewForm();
  auto* queue = Find<QListWidget>(*form, "InetQueueListBox");
  const auto shown = [queue] {
    QStringList entries;
    for (int row = 0; row < queue->count(); ++row) {
      entries << queue->item(row)->text();
    }
    return entries;
  };
  ASSERT_EQ(shown(), DefaultInetQueue());
  auto* down = Find<QPushButton>(*form, "InetQueueDownButton");
  down->click();  // nothing selected
  queue->setCurrentRow(3);
  down->click();  // the last entry
  EXPECT_EQ(shown(), DefaultInetQueue());
  queue->setCurrentRow(0);
  down->click();
  EXPECT_EQ(queue->currentRow(), 1);
  // The first click brings the entry back to row 0; the second finds it at the top and changes
  // nothing. The Down that follows swaps the first two entries, which gives the expected order
  // with QRZ.ru ahead of QRZ.com.
  Find<QPushButton>(*form, "InetQueueUpButton")->click();
  Find<QPushButton>(*form, "InetQueueUpButton")->click();
  down->click();
  ClickOK(*form);
  const QStringList expected{QStringLiteral("QRZ.ru"), QStringLiteral("QRZ.com"), QStringLiteral("HamQTH"),
                             QStringLiteral("eQSL")};
  EXPECT_EQ(ReadInetQueue(*FMain), expected);
}

TEST(LocatorCheckTest, TheLocatorFillsTheTemplateAndOnlyWebAddressesOpen)
{
  const struct {
    const char* Template;
    const char* Locator;
    // An empty address means the template was refused: only http and https pass, so file,
    // javascript and a bare locator give nothing.
    const char* Address;
  } cases[] = {
      {"https://www.k7fry.com/grid/?qth=<WWLoc>", "JO62qm", "https://www.k7fry.com/grid/?qth=JO62qm"},
      {"http://map.example/<WWLoc>/<WWLoc>", "KO85", "http://map.example/KO85/KO85"},
      {"https://map.example/?q=<WWLoc>", "JO62&x=1", "https://map.example/?q=JO62%26x%3D1"},
      {"file:///etc/passwd?<WWLoc>", "JO62", ""},
      {"javascript:alert(<WWLoc>)", "JO62", ""},
      {"<WWLoc>", "JO62", ""},
  };
  for (const auto& c : cases) {
    // Each placeholder in the template is filled, and the locator is percent-encoded first:
    // "JO62&x=1" becomes "JO62%26x%3D1" and cannot add a parameter of its own to the address.
    EXPECT_EQ(LocatorCheckAddress(QString::fromUtf8(c.Template), QString::fromUtf8(c.Locator)),
              QString::fromUtf8(c.Address))
        << c.Template;
  }
}

}  // namespace
