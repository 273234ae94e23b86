// The radio setup dialog and the back-end setup dialogs offscreen over a
// settings folder of the test's own: every control loading its key and
// default, OK writing it and Cancel writing nothing; the settings folder
// following "Link to Views"; the port types per CAT interface; the port
// clashes refused before anything is written; a back-end switch dropping
// unsaved changes; Hamlib's models from the real rigctl; the TCI, flrig and
// tune dialogs; and the set-up chosen here opening a Hamlib radio on a real
// rigctld.

#include "Utils/MessageBox.h"
#include "Utils/TimersUnit.h"
#include "platform/OmniRigX.h"
#include "station/OmniRig.h"
#include "station/OmniRigServer.h"
#include "station/RadioSetup.h"
#include "station/Rig.h"
#include "station/gui/BackEndSetupForms.h"
#include "station/gui/GeneralRadioSetupForm.h"
#include "tests/station/RadioTestSupport.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

namespace {

// Upper bound in milliseconds for waiting on a dialog or on the radio's frequency. Reaching it
// fails the test instead of letting it hang.
constexpr int WaitMs = 10000;

QStringList Items(const QComboBox* Box)
{
  QStringList items;
  for (int i = 0; i < Box->count(); ++i) {
    items.append(Box->itemText(i));
  }
  return items;
}

QByteArray FileBytes(const QString& Name)
{
  QFile file(Name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Answers the CAT setup dialog (or another TDialog) once it shows. Polled,
// because reading Hamlib's models before it shows keeps the event loop
// running.
template <class TDialog = TCATSetupForm>
void WhenCATSetupShown(std::type_identity_t<std::function<void(TDialog&)>> Act)
{
  // The function returns before the dialog exists, so the timer lives on the heap and schedules
  // its own deletion in both ending branches. The deadline is shared with the lambda for the same
  // reason. Call this before the code that opens the dialog, because that code blocks until the
  // dialog closes.
  auto* poll = new QTimer;
  auto deadline = std::make_shared<QElapsedTimer>();
  deadline->start();
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, deadline, Act = std::move(Act)] {
    // No modal window, or one of another type, makes the cast null, and the next tick 10 ms later
    // looks again.
    if (auto* dialog = dynamic_cast<TDialog*>(QApplication::activeModalWidget())) {
      // The timer is still emitting timeout here, so it is only scheduled for deletion, not
      // deleted on the spot.
      poll->deleteLater();
      Act(*dialog);
    } else if (deadline->elapsed() > WaitMs) {
      poll->deleteLater();
      ADD_FAILURE() << "the setup dialog is not shown";
      // ADD_FAILURE records the failure but does not leave the function, so a modal window that is
      // still open has to be closed for the blocked test to go on.
      CloseModalWindows();
    }
  });
  poll->start();
}

// Fixture that keeps the home settings under INI/ and a view's own settings under
// INI/Views/Contest/ in the test's data folder. Tests put stored values in through View or a
// back-end file, call Open(), work the controls, and then compare what reached the files.
class RadioSetupFormTest : public RadioTest {
protected:
  void SetUp() override
  {
    RadioTest::SetUp();
    // The 30 standard serial names, so the tests know the ports offered.
    Main->WriteBool("AutoCOMList", "AutoCOM", false);
    // CurrentView outlives the fixture, so its path is kept here and put back in TearDown. The
    // replacement ends in a slash because file names are appended to it directly.
    SavedViewPath = CurrentView.FPath;
    CurrentView.FPath = DataDir.path() + QStringLiteral("/INI/Views/Contest/");
    QDir().mkpath(CurrentView.FPath + QStringLiteral("CAT"));
  }

  void TearDown() override
  {
    // The dialog is destroyed first, while the view path and the base fixture's state it was
    // opened over are still in place.
    Form.reset();
    CurrentView.FPath = SavedViewPath;
    RadioTest::TearDown();
  }

  TGeneralRadioSetupForm& Open(int NumberRadio = 1)
  {
    // Tests store values through View, so these are saved before the dialog is built and looks for
    // them on disk.
    View->SaveIfChanged();
    // The new dialog is fully built before the assignment destroys the previous one, so references
    // from an earlier Open() are dead after this line.
    Form = std::make_unique<TGeneralRadioSetupForm>(nullptr, NumberRadio);
    return *Form;
  }

  // An empty argument gives the INI folder itself with its trailing slash, the form in which the
  // dialog's PathINI is compared.
  QString Ini(const QString& Relative) const { return DataDir.path() + QStringLiteral("/INI/") + Relative; }

  // Every settings file the dialog may write, as bytes.
  QList<QByteArray> AllFiles() const
  {
    QList<QByteArray> files;
    for (const char* name : {"zelqo_view.ini", "CAT/Rig1.ini", "CAT/Hamlib1.ini", "CAT/TCI1.ini", "CAT/NoRadio1.ini",
                             "CAT/OmniRigSetup1.ini", "Views/Contest/zelqo_view.ini"}) {
      files.append(FileBytes(Ini(QLatin1String(name))));
    }
    return files;
  }

  // The button ids of the group are the CAT types. click() is used because it runs the click
  // handlers, as the operator's choice would.
  void ChooseCAT(int CATType) { Form->CATRadioGroup->button(CATType)->click(); }

  QString SavedViewPath;
  // Owned here so that a test can destroy the dialog early with reset(); TearDown does it
  // otherwise.
  std::unique_ptr<TGeneralRadioSetupForm> Form;
};

// One setting of the radio settings file: what the control shows for the
// stored value, the operator's change, and what OK then stores.
struct TRadioKey {
  const char* Section;
  const char* Key;
  // Raw text as it stands in the file, which may differ from what the control shows: CWPriority
  // "2" appears as "Highest".
  const char* Stored;
  std::function<QString(TGeneralRadioSetupForm&)> Shown;
  // What Shown returns when the key is absent from the file.
  const char* ShownDefault;
  std::function<void(TGeneralRadioSetupForm&)> Change;
  // Raw text expected in the file after Change was applied on top of Stored. A checkbox stored as
  // "True" is toggled once and so ends as "False".
  const char* Written;
};

// The rows are written for radio 2: the section is CATSetup2 and the default names end in 2. Tests
// using them must call Open(2). The MMVariSetup section carries no radio number.
const std::vector<TRadioKey>& RadioKeys()
{
  using F = TGeneralRadioSetupForm;
  // Takes a pointer to member because no dialog exists yet when the table is built. The returned
  // lambda copies that pointer and gets the dialog at each call, so the static table works for one
  // dialog after another.
  const auto check = [](QCheckBox* F::*Box) {
    return [Box](F& Form) { return (Form.*Box)->isChecked() ? QStringLiteral("on") : QStringLiteral("off"); };
  };
  const auto toggle = [](QCheckBox* F::*Box) { return [Box](F& Form) { (Form.*Box)->click(); }; };
  static const std::vector<TRadioKey> keys = {
      {"CATSetup2", "CATType", "3", [](F& Form) { return QString::number(Form.CATIndex()); }, "0",
       [](F& Form) { Form.CATRadioGroup->button(4)->click(); }, "4"},
      {"CATSetup2", "RovADName", "My rig", [](F& Form) { return Form.RovADNameEdit->text(); }, "RovAD2",
       [](F& Form) { Form.RovADNameEdit->setText("FT-991"); }, "FT-991"},
      {"CATSetup2", "FlrigName", "F", [](F& Form) { return Form.FlrigNameEdit->text(); }, "Flrig2",
       [](F& Form) { Form.FlrigNameEdit->setText("G"); }, "G"},
      {"CATSetup2", "CWPriority", "2", [](F& Form) { return Form.CWPriorityEdit->currentText(); }, "Normal",
       [](F& Form) { Form.CWPriorityEdit->setCurrentIndex(3); }, "3"},
      {"CATSetup2", "NotCheckRxTX", "True", check(&F::NotCheckRXTXCheckBox), "off", toggle(&F::NotCheckRXTXCheckBox),
       "False"},
      {"CATSetup2", "OnePortCWPTT", "False", check(&F::OnePortCWPTTCheckBox), "on", toggle(&F::OnePortCWPTTCheckBox),
       "True"},
      {"CATSetup2", "HideCOMPortErrors", "True", check(&F::HideErrorsFromCOMPortsCheckBox), "off",
       toggle(&F::HideErrorsFromCOMPortsCheckBox), "False"},
      {"MMVariSetup", "MMVariPort", "/dev/ttyS4", [](F& Form) { return Form.MMVariPortBox->currentText(); },
       "PTT via log", [](F& Form) { Form.MMVariPortBox->setCurrentText("EXTFSK"); }, "EXTFSK"},
  };
  return keys;
}

}  // namespace

// Checks the dialog twice: first over settings without these keys, where the defaults must show,
// then over the stored value of each row.
TEST_F(RadioSetupFormTest, EachControlLoadsItsKeyAndDefault)
{
  Open(2);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Radio2 Setup"));
  for (const TRadioKey& key : RadioKeys()) {
    EXPECT_EQ(key.Shown(*Form), QLatin1String(key.ShownDefault)) << key.Key;
  }
  // The default MMVari port, "PTT via log", is not a serial port, so there is no PTT line to
  // choose. The second half stores /dev/ttyS4, which enables the box.
  EXPECT_FALSE(Form->MMVariPTTLineBox->isEnabled());
  EXPECT_EQ(Form->PTT_PortTypeComboBox->currentText(), QStringLiteral("None"));

  for (const TRadioKey& key : RadioKeys()) {
    View->WriteString(key.Section, key.Key, key.Stored);
  }
  View->WriteInteger("MMVariSetup", "MMVariPTTLine", 1);
  Open(2);
  // Spelled out instead of looped, because the rows hold the stored text and not the displayed
  // one: "2" must show as "Highest", and line number 1 as "DTR".
  EXPECT_EQ(Form->CATIndex(), 3);
  EXPECT_EQ(Form->RovADNameEdit->text(), QStringLiteral("My rig"));
  EXPECT_EQ(Form->CWPriorityEdit->currentText(), QStringLiteral("Highest"));
  EXPECT_TRUE(Form->NotCheckRXTXCheckBox->isChecked());
  EXPECT_FALSE(Form->OnePortCWPTTCheckBox->isChecked());
  EXPECT_EQ(Form->MMVariPortBox->currentText(), QStringLiteral("/dev/ttyS4"));
  EXPECT_TRUE(Form->MMVariPTTLineBox->isEnabled());
  EXPECT_EQ(Form->MMVariPTTLineBox->currentText(), QStringLiteral("DTR"));
}

TEST_F(RadioSetupFormTest, OKWritesEveryControlAndCancelWritesNothing)
{
  for (const TRadioKey& key : RadioKeys()) {
    View->WriteString(key.Section, key.Key, key.Stored);
  }
  Open(2);
  for (const TRadioKey& key : RadioKeys()) {
    key.Change(*Form);
  }
  // Taken after the controls were changed, so the comparison covers reject() and the destruction
  // of the dialog that follows it.
  const QList<QByteArray> before = AllFiles();
  Form->reject();
  Form.reset();
  EXPECT_EQ(AllFiles(), before);

  // Cancel stored nothing, so this dialog starts from the Stored values again and the same changes
  // lead to the Written ones. Had the toggles been kept, a second click would turn them back.
  Open(2);
  for (const TRadioKey& key : RadioKeys()) {
    key.Change(*Form);
  }
  TTimersZelqo timers;
  // The global points at a local object, so it is cleared again right after OK and before the
  // object goes out of scope.
  SetTimersZelqo(&timers);
  Form->FreqStepEdit->setValue(250);
  Form->OKButtonClick();
  SetTimersZelqo(nullptr);
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  // The step of 250 set in the dialog must arrive in the running timers, not just in a file.
  EXPECT_EQ(timers.TrxControlTag, 250);
  // A fresh file object reads what is on disk, not what the dialog or View holds in memory.
  TQZIniFile written(Ini("zelqo_view.ini"));
  for (const TRadioKey& key : RadioKeys()) {
    // "<missing>" matches no expected text, so a key that was not written fails the check.
    EXPECT_EQ(written.ReadString(key.Section, key.Key, "<missing>"), QLatin1String(key.Written)) << key.Key;
  }
  EXPECT_EQ(written.ReadInteger("MMVariSetup", "MMVariPTTLine", 0), -1);  // not a serial port
  EXPECT_EQ(TestMessages().Count(), 0u) << qPrintable(TestMessages().AllText());
}

// The same key has a different value in each folder, which shows where the dialog reads from and
// writes to. The link flag itself is in Main, outside both folders, so it can be read before a
// folder is chosen.
TEST_F(RadioSetupFormTest, LinkToViewsSwitchesTheSettingsFolder)
{
  Main->WriteBool("Radio1 Setup", "LinkToViews", true);
  TQZIniFile viewRadio(CurrentView.FPath + QStringLiteral("zelqo_view.ini"));
  viewRadio.WriteString("CATSetup", "HamlibName", "Contest rig");
  viewRadio.SaveAnyWay();
  View->WriteString("CATSetup", "HamlibName", "Home rig");
  Open();
  EXPECT_TRUE(Form->LinkToViewsCheckBox->isChecked());
  EXPECT_EQ(Form->HamlibNameEdit->text(), QStringLiteral("Contest rig"));
  EXPECT_EQ(Form->PathINI, CurrentView.FPath);

  // Unlinking reloads the controls from the home folder at once, without waiting for OK.
  Form->LinkToViewsCheckBox->click();
  EXPECT_EQ(Form->HamlibNameEdit->text(), QStringLiteral("Home rig"));
  EXPECT_EQ(Form->PathINI, Ini(QString()));
  Form->HamlibNameEdit->setText("Home rig 2");
  Form->OKButtonClick();
  // The fallback is true, so the check fails if the flag was not stored. The two checks below make
  // sure only the home file took the edit.
  EXPECT_FALSE(Main->ReadBool("Radio1 Setup", "LinkToViews", true));
  EXPECT_EQ(TQZIniFile(Ini("zelqo_view.ini")).ReadString("CATSetup", "HamlibName", ""), QStringLiteral("Home rig 2"));
  EXPECT_EQ(TQZIniFile(CurrentView.FPath + "zelqo_view.ini").ReadString("CATSetup", "HamlibName", ""),
            QStringLiteral("Contest rig"));
}

// RadioPort is offered for ctRovAD and ctOmniRig only. For those two the shared list grows from
// four entries to five and the separate PTT and CW lists from five to six.
TEST_F(RadioSetupFormTest, PortTypesFollowTheCATInterface)
{
  struct TCase {
    int CATType;
    bool RadioPort;
  };
  for (const TCase& c : {TCase{ctNoRadio, false}, TCase{ctRovAD, true}, TCase{ctOmniRig, true}, TCase{ctTCI, false},
                         TCase{ctHamlib, false}, TCase{ctFlrig, false}}) {
    QStringList onePort = {"None", "COM", "LPT", "LPT (Vrel or Tamsk int.)"};
    // Copied before RadioPort is appended, so RadioPort comes last in each list, after "PTT via
    // CAT" or "WinKey2".
    QStringList ptt = onePort + QStringList{"PTT via CAT"};
    QStringList cw = onePort + QStringList{"WinKey2"};
    if (c.RadioPort) {
      for (QStringList* list : {&onePort, &ptt, &cw}) {
        list->append("RadioPort");
      }
    }
    // Shared and separate port settings are stored side by side in their own sections. One file
    // can then serve both positions of the one-port checkbox.
    auto backEnd = std::make_unique<TQZIniFile>(RadioBackEndFileName(Ini(QString()), c.CATType, 1));
    backEnd->WriteString("CWPTTSetup", "PortType", "RadioPort");
    backEnd->WriteString("CWPTTSetup", "PTT", "DTR");
    backEnd->WriteString("PTTSetup", "PortType", "PTT via CAT");
    backEnd->WriteString("CWSetup", "PortType", "WinKey2");
    backEnd->SaveAnyWay();
    View->WriteInteger("CATSetup", "CATType", c.CATType);
    View->WriteBool("CATSetup", "OnePortCWPTT", true);
    Open();
    EXPECT_EQ(Items(Form->PTT_PortTypeComboBox), onePort) << c.CATType;
    // A stored "RadioPort" that is not offered shows the first entry.
    EXPECT_EQ(Form->PTT_PortTypeComboBox->currentText(), c.RadioPort ? "RadioPort" : "None") << c.CATType;
    // With one port for both, the CW list holds just the type chosen for PTT.
    EXPECT_EQ(Items(Form->CW_PortTypeComboBox), QStringList{Form->PTT_PortTypeComboBox->currentText()});
    if (c.RadioPort) {
      EXPECT_EQ(Form->PTT_ControlComboBox->currentText(), QStringLiteral("DTR"));
      // RadioPort means the port the radio already uses, so there is no port number to pick.
      EXPECT_FALSE(Form->PTT_PortNumberComboBox->isEnabled());
      EXPECT_TRUE(Form->HideErrorsFromCOMPortsCheckBox->isVisibleTo(Form.get()));
    }
    // Unticking the box switches to the separate PTTSetup and CWSetup values stored above, and the
    // lists gain their own entries.
    Form->OnePortCWPTTCheckBox->click();
    EXPECT_EQ(Items(Form->PTT_PortTypeComboBox), ptt) << c.CATType;
    EXPECT_EQ(Items(Form->CW_PortTypeComboBox), cw) << c.CATType;
    EXPECT_EQ(Form->PTT_PortTypeComboBox->currentText(), QStringLiteral("PTT via CAT"));
    EXPECT_EQ(Form->CW_PortTypeComboBox->currentText(), QStringLiteral("WinKey2"));
    EXPECT_FALSE(Form->HideErrorsFromCOMPortsCheckBox->isVisibleTo(Form.get()));
  }
}

TEST_F(RadioSetupFormTest, OnePortVrelShowsPin16AndPin17)
{
  // Neither a CAT type nor the one-port flag is stored, so the dialog stands on its defaults: no
  // radio, and one port for CW and PTT.
  auto backEnd = BackEndFile("NoRadio");
  backEnd->WriteString("CWPTTSetup", "PortType", "LPT (Vrel or Tamsk int.)");
  backEnd->WriteString("CWPTTSetup", "Port", "/dev/parport0");
  backEnd->SaveAnyWay();
  Open();
  EXPECT_EQ(Items(Form->PTT_ControlComboBox), QStringList{"Pin 16"});
  EXPECT_EQ(Items(Form->CW_ControlComboBox), QStringList{"Pin 17"});
  // The CW side mirrors the shared port even though only one Port key is stored.
  EXPECT_EQ(Form->CW_PortNumberComboBox->currentText(), QStringLiteral("/dev/parport0"));

  Form->PTT_PortTypeComboBox->setCurrentText("LPT");
  // value(7) gives an empty string if the list is too short, so the check fails without stopping
  // the program.
  EXPECT_EQ(Items(Form->PTT_ControlComboBox).value(7), QStringLiteral("D7 pin(9)"));
  EXPECT_EQ(Items(Form->CW_ControlComboBox), Items(Form->PTT_ControlComboBox));
  Form->PTT_ControlComboBox->setCurrentIndex(3);
  Form->CW_ControlComboBox->setCurrentIndex(5);
  Form->OKButtonClick();
  TQZIniFile written(Ini("CAT/NoRadio1.ini"));
  EXPECT_EQ(written.ReadString("CWPTTSetup", "PortType", ""), QStringLiteral("LPT"));
  // For LPT the control is stored as its list index, not as text like "DTR". The indexes 3 and 5
  // differ so that swapped PTT and CW keys would show.
  EXPECT_EQ(written.ReadInteger("CWPTTSetup", "PTT", -1), 3);
  EXPECT_EQ(written.ReadInteger("CWPTTSetup", "CW", -1), 5);
}

// The radio's port is /dev/ttyS2 in each row, and the first four rows clash with it or between CW
// and PTT. The last row uses ttyS2, ttyS4 and ttyS3, has no clash and must be accepted, which its
// empty message marks.
TEST_F(RadioSetupFormTest, ClashingPortsAreRefusedWithNothingSaved)
{
  struct TCase {
    int CATType;
    bool OnePort;
    const char* PTTType;
    const char* PTTPort;
    const char* CWType;
    const char* CWPort;
    const char* Message;
  };
  const TCase cases[] = {
      {ctRovAD, true, "COM", "/dev/ttyS2", "", "",
       "Set different COM port for Radio and CW/PTT\nor use for CW/PTT RadioPort!"},
      {ctTCI, false, "LPT", "LPT1", "LPT", "LPT1",
       "Set different ports for CW and PTT\nor use \"One port for CW/PTT\" setting!"},
      {ctHamlib, false, "COM", "/dev/ttyS2", "None", "",
       "Set different COM port for Radio and PTT\nor use for CW/PTT RadioPort!"},
      {ctRovAD, false, "None", "", "COM", "/dev/ttyS2",
       "Set different COM port for Radio and CW\nor use for CW/PTT RadioPort!"},
      {ctHamlib, false, "COM", "/dev/ttyS4", "COM", "/dev/ttyS3", ""},
  };
  for (const TCase& c : cases) {
    auto backEnd = std::make_unique<TQZIniFile>(RadioBackEndFileName(Ini(QString()), c.CATType, 1));
    backEnd->WriteString("RIGSetup", "COMPort", "/dev/ttyS2");
    const QString one = "CWPTTSetup";
    // The one-port flag decides which section the PTT columns go to, matching the section the
    // dialog reads in that mode.
    backEnd->WriteString(c.OnePort ? one : "PTTSetup", "PortType", c.PTTType);
    backEnd->WriteString(c.OnePort ? one : "PTTSetup", "Port", c.PTTPort);
    backEnd->WriteString("CWSetup", "PortType", c.CWType);
    backEnd->WriteString("CWSetup", "Port", c.CWPort);
    backEnd->SaveAnyWay();
    View->WriteInteger("CATSetup", "CATType", c.CATType);
    View->WriteBool("CATSetup", "OnePortCWPTT", c.OnePort);
    Open();
    Form->LinkToViewsCheckBox->setChecked(false);
    // A pending edit makes the file comparison meaningful: if OK saved the radio settings before
    // checking the ports, the new name would appear in the file.
    Form->RovADNameEdit->setText("changed");
    const QList<QByteArray> before = AllFiles();
    TestMessages().Clear();
    Form->OKButtonClick();
    // The accepted row stands last, since what its OK stores would carry over into the checks of a
    // refused row after it.
    if (*c.Message == '\0') {
      EXPECT_EQ(Form->result(), QDialog::Accepted);
      EXPECT_EQ(TestMessages().Count(), 0u);
      continue;
    }
    // An assertion that ends the test, because the next lines index the first message.
    ASSERT_EQ(TestMessages().Count(), 1u) << c.Message;
    EXPECT_EQ(TestMessages().Messages()[0].Text, MessageBoxText(QString::fromUtf8(c.Message)));
    EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error!"));
    EXPECT_NE(Form->result(), QDialog::Accepted);
    EXPECT_EQ(AllFiles(), before) << c.Message;
    // Main's settings are not among the files in AllFiles(), so its section is checked separately.
    EXPECT_FALSE(Main->SectionExists("Radio1 Setup")) << c.Message;
  }
}

TEST_F(RadioSetupFormTest, SwitchingBackEndDropsUnsavedChanges)
{
  View->WriteInteger("CATSetup", "CATType", ctRovAD);
  Open();
  // Set up before the click, because the click does not return until the CAT dialog has closed.
  WhenModalShown<TCATSetupForm>([](TCATSetupForm& Dialog) {
    Dialog.TimeoutEdit->setValue(1234);
    Dialog.SaveButtonClick();
  });
  Form->CatSetupButton->click();
  // The CAT dialog's Save reaches the back-end file the form holds. Going to OmniRig and back
  // replaces that file, so the same read gives the fallback 0 further down.
  EXPECT_EQ(Form->RadioSetupFile->ReadInteger("RIGSetup", "Timeout", 0), 1234);
  ChooseCAT(ctOmniRig);
  EXPECT_TRUE(Form->OmniRigV2CheckBox->isVisibleTo(Form.get()));
  ChooseCAT(ctRovAD);
  EXPECT_FALSE(Form->OmniRigV2CheckBox->isVisibleTo(Form.get()));
  EXPECT_EQ(Form->RadioSetupFile->ReadInteger("RIGSetup", "Timeout", 0), 0);
  // An edit made after the switch proves that OK does write Rig1.ini, so the missing Timeout is
  // due to the switch and not to a skipped save.
  Form->UsedFreqComboBox->setCurrentText("Freq B");
  Form->OKButtonClick();
  TQZIniFile written(Ini("CAT/Rig1.ini"));
  EXPECT_EQ(written.ReadInteger("RIGSetup", "Timeout", 0), 0);
  EXPECT_EQ(written.ReadInteger("FreqSetup", "UsedFreq", 0), 8);
}

TEST(HamlibModelList, RealRigctlListHoldsDummyAndNetRigctl)
{
  const std::vector<THamlibModel> models = ReadHamlibModels();
  // Stops the test when the list was not really read, before single models are looked up. It needs
  // Hamlib's rigctl on the machine.
  ASSERT_GT(models.size(), 100u);
  const auto model = [&models](const QString& Name) {
    for (const THamlibModel& m : models) {
      if (m.Name == Name) {
        return m.Model;
      }
    }
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(model("Dummy"), QStringLiteral("1"));
  EXPECT_EQ(model("NET rigctl"), QStringLiteral("2"));
  // The order is by the joined text "Name=Model", not by name alone. A space sorts before "=", so
  // "AB C=5" comes before "AB=9", although "AB" is the shorter name.
  EXPECT_TRUE(std::is_sorted(models.begin(), models.end(), [](const THamlibModel& A, const THamlibModel& B) {
    return A.Name + '=' + A.Model < B.Name + '=' + B.Model;
  }));
}

TEST_F(RadioSetupFormTest, HamlibStoresTheModelNumberAndNetworkKeysOnly)
{
  auto file = BackEndFile("Hamlib");
  // The file holds the model number while the box shows the name: "2" is displayed as "NET
  // rigctl", and choosing "Dummy" stores "1".
  file->WriteString("RIGSetup", "Radio", "2");
  file->WriteString("RIGSetup", "COMPort", "/dev/ttyS5");
  TCATSetupForm dialog(nullptr, *file, 1);
  // Set before FormShow(), which shows the boxes for this type: the network box for Hamlib and the
  // old-mode box for the own engine.
  dialog.CATType = ctHamlib;
  dialog.FormShow();
  EXPECT_EQ(dialog.RadioComboBox->itemText(0), QStringLiteral("None"));
  EXPECT_EQ(dialog.RadioComboBox->currentText(), QStringLiteral("NET rigctl"));
  EXPECT_FALSE(dialog.YaesuIcomOldModeCheckBox->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.NetworkRadioCheckBox->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.NetworkGroup->isVisibleTo(&dialog));
  dialog.RadioComboBox->setCurrentText("Dummy");
  dialog.NetworkRadioCheckBox->click();
  EXPECT_FALSE(dialog.SerialGroup->isVisibleTo(&dialog));
  dialog.NetAddressEdit->setText("192.0.2.7");
  dialog.NetPortEdit->setValue(4600);
  dialog.SaveButtonClick();
  EXPECT_EQ(file->ReadString("RIGSetup", "Radio", ""), QStringLiteral("1"));
  EXPECT_EQ(file->ReadString("RIGSetup", "NetAddress", ""), QStringLiteral("192.0.2.7"));
  EXPECT_EQ(file->ReadInteger("RIGSetup", "NetPort", 0), 4600);
  EXPECT_TRUE(file->ReadBool("RIGSetup", "NetworkRadio", false));
  // With the network box ticked, the serial keys are left alone: the earlier port survives and no
  // baud rate is added.
  EXPECT_EQ(file->ReadString("RIGSetup", "COMPort", ""), QStringLiteral("/dev/ttyS5"));
  EXPECT_EQ(file->ReadString("RIGSetup", "BaudRate", "<none>"), QStringLiteral("<none>"));

  // A second dialog over the same file shows that the stored number finds its name again and that
  // the network group opens with the saved flag.
  TCATSetupForm reopened(nullptr, *file, 1);
  reopened.CATType = ctHamlib;
  reopened.FormShow();
  EXPECT_EQ(reopened.RadioComboBox->currentText(), QStringLiteral("Dummy"));
  EXPECT_TRUE(reopened.NetworkGroup->isVisibleTo(&reopened));
}

TEST_F(RadioSetupFormTest, OwnEngineOffersNonEmptyRigFilesAndTheEngineDefaults)
{
  const QString rigs = DataDir.path() + QStringLiteral("/Rigs");
  QDir().mkpath(rigs);
  // Four candidates of which two may be offered: Empty.ini has no content and notes.txt has the
  // wrong extension. The rest appear sorted after "None".
  for (const auto& [name, text] : {std::pair{"IC-7300.ini", "[INIT1]\n"}, std::pair{"Empty.ini", ""},
                                   std::pair{"FT-991.ini", "[INIT1]\n"}, std::pair{"notes.txt", "x"}}) {
    QFile file(rigs + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  TRig::SetRigsFolder(rigs);
  auto file = BackEndFile("Rig");
  file->WriteString("RIGSetup", "Radio", "IC-7300");
  TCATSetupForm dialog(nullptr, *file, 1);
  dialog.FormShow();
  // The folder is static state of TRig, so it is reset as soon as FormShow() has filled the list
  // and cannot reach other tests.
  TRig::SetRigsFolder(QString());
  EXPECT_EQ(Items(dialog.RadioComboBox), (QStringList{"None", "FT-991", "IC-7300"}));
  EXPECT_EQ(dialog.RadioComboBox->currentText(), QStringLiteral("IC-7300"));
  // The engine's own defaults, from its one definition.
  const TRigSettings defaults;
  EXPECT_EQ(dialog.TimeoutEdit->value(), defaults.Timeout);
  EXPECT_EQ(dialog.StatusCommandPollTimeEdit->value(), defaults.StatusCommandPollInterval);
  EXPECT_EQ(dialog.SetCommandPollTimeEdit->value(), defaults.SetCommandPollInterval);
  EXPECT_EQ(dialog.BaudRateComboBox->currentText(), QStringLiteral("9600"));
  EXPECT_EQ(dialog.DataBitsComboBox->currentText(), QStringLiteral("8"));
  EXPECT_TRUE(dialog.CheckAnswerSetCommandsCheckBox->isChecked());
  EXPECT_FALSE(dialog.CWviaHamlibCheckBox->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.NetworkGroup->isVisibleTo(&dialog));

  dialog.PortComboBox->setCurrentText("/dev/ttyS1");
  dialog.BaudRateComboBox->setCurrentText("19200");
  dialog.RTSControlComboBox->setCurrentText("Handshake");
  dialog.YaesuIcomOldModeCheckBox->click();
  dialog.SaveButtonClick();
  // What the engine reads is what the dialog showed.
  const TRigSettings read = ReadRigSettings(*file);
  EXPECT_EQ(read.COMPort, QStringLiteral("/dev/ttyS1"));
  EXPECT_EQ(read.BaudRate, br19200);
  // The texts picked in the boxes come back as the engine's enumerators, "19200" as br19200 and
  // "Handshake" as rtsHandshake. The untouched Timeout must still equal the default.
  EXPECT_EQ(read.RTSControl, rtsHandshake);
  EXPECT_EQ(read.Timeout, defaults.Timeout);
  EXPECT_TRUE(file->ReadBool("RIGSetup", "YaesuIcomOldMode", false));
}

// Each back end opens its own dialog; the serial CAT dialog shows the boxes
// of the back end it was opened for.
TEST_F(RadioSetupFormTest, EachBackEndOpensItsOwnSetupDialog)
{
  // These two types have no dialog, so a caller has to test the returned function for null before
  // calling it.
  EXPECT_EQ(BackEndSetupDialog(ctNoRadio), nullptr);
  EXPECT_EQ(BackEndSetupDialog(ctUnopened), nullptr);
  auto file = BackEndFile("Rig");
  std::vector<std::unique_ptr<TOmniRigHold>> heldServers;
  // Opens the dialog modally and returns true only if it was accepted. A missing dialog is
  // recorded as a failure and gives false instead of a call through null.
  const auto opens = [&](int Type) {
    const TBackEndSetupDialog show = BackEndSetupDialog(Type);
    EXPECT_NE(show, nullptr) << Type;
    return show != nullptr && show({nullptr, *file, 1, Type, false, heldServers});
  };
  for (const int type : {ctRovAD, ctHamlib}) {
    bool network = false;
    WhenCATSetupShown([&network](TCATSetupForm& Dialog) {
      network = Dialog.NetworkRadioCheckBox->isVisibleTo(&Dialog);
      // Exactly one of the two boxes may be visible, the network box for Hamlib and the old-mode
      // box for the own engine.
      EXPECT_NE(Dialog.YaesuIcomOldModeCheckBox->isVisibleTo(&Dialog), network);
      Dialog.reject();
    });
    EXPECT_FALSE(opens(type));
    EXPECT_EQ(network, type == ctHamlib);
  }
  WhenCATSetupShown<TTCISetupForm>([](TTCISetupForm& Dialog) { Dialog.OKButtonClick(); });
  EXPECT_TRUE(opens(ctTCI));
  WhenCATSetupShown<TFlrigSetupForm>([](TFlrigSetupForm& Dialog) { Dialog.reject(); });
  EXPECT_FALSE(opens(ctFlrig));
  EXPECT_TRUE(heldServers.empty());

  // OmniRig's own dialog shows the engine settings of the asking radio's
  // rig; the server started for it is held until the radio setup closes.
  RegisterOmniRigEngine();
  QString title;
  WhenCATSetupShown([&title](TCATSetupForm& Dialog) {
    title = Dialog.windowTitle();
    Dialog.reject();
  });
  // Radio 2 asks here, although the file belongs to radio 1, so the title shows that the rig
  // follows the radio number passed in.
  EXPECT_FALSE(BackEndSetupDialog(ctOmniRig)({nullptr, *file, 2, ctOmniRig, false, heldServers}));
  EXPECT_EQ(title, QStringLiteral("OmniRig setup - Rig2"));
  // Rejecting the dialog does not release the server. The hold stays in the caller's list, and it
  // is cleared before the factory is taken away.
  EXPECT_EQ(heldServers.size(), 1u);
  heldServers.clear();
  SetOmniRigXFactory(nullptr);
}

TEST_F(RadioSetupFormTest, TCIAndFlrigDialogsWriteTheirKeys)
{
  auto tci = BackEndFile("TCI", 2);
  TTCISetupForm tciDialog(nullptr, *tci, 2);
  EXPECT_EQ(tciDialog.AddressEdit->text(), QStringLiteral("localhost"));
  EXPECT_EQ(tciDialog.PortEdit->value(), 40001);
  EXPECT_EQ(tciDialog.RadioNumberEdit->value(), 2);
  EXPECT_TRUE(tciDialog.ShowSpotsCheckBox->isChecked());
  tciDialog.AddressEdit->setText("sdr.local");
  tciDialog.PortEdit->setValue(50001);
  tciDialog.StartCheckBox->click();
  tciDialog.OKButtonClick();
  // Read through a second file object, so OK itself must have saved the keys to disk.
  TQZIniFile tciWritten(tci->FileName());
  EXPECT_EQ(tciWritten.ReadString("", "Address", ""), QStringLiteral("sdr.local"));
  EXPECT_EQ(tciWritten.ReadInteger("", "Port", 0), 50001);
  EXPECT_TRUE(tciWritten.ReadBool("", "AutoStart", false));
  // No colour was touched, so OK also writes the defaults of settings the operator left alone.
  EXPECT_EQ(tciWritten.ReadInteger("SpotColors", "NewCountry", 0), 0x0000FF);
  EXPECT_EQ(tciWritten.ReadInteger("SpotColors", "NewBand", 0), 0xFF0000);

  auto flrig = BackEndFile("Flrig");
  flrig->WriteString("", "DigModeR", "NOT-A-MODE");
  TFlrigSetupForm flrigDialog(nullptr, *flrig, 1);
  EXPECT_EQ(flrigDialog.DigModeEdit->currentText(), QStringLiteral("FSK"));
  // An unknown stored mode leaves the box without a selection, whereas an absent key, as for
  // DigModeEdit above, shows the default.
  EXPECT_EQ(flrigDialog.DigModeREdit->currentIndex(), -1);
  EXPECT_EQ(flrigDialog.DigModeEdit->count(), 34);
  EXPECT_EQ(flrigDialog.FlrigPortEdit->value(), 12345);
  flrigDialog.DigModeREdit->setCurrentText("USB-D1");
  flrigDialog.FlrigPortEdit->setValue(12346);
  flrigDialog.RunFlrigCheckBox->click();
  flrigDialog.OKButtonClick();
  EXPECT_EQ(flrig->ReadString("", "DigModeR", ""), QStringLiteral("USB-D1"));
  EXPECT_EQ(flrig->ReadInteger("", "Port", 0), 12346);
  // The box starts ticked and one click clears it. The fallback of true makes a missing key fail.
  EXPECT_FALSE(flrig->ReadBool("", "RunFlrig", true));
}

TEST_F(RadioSetupFormTest, TuneCommandsAreEditableOnlyForCATCommandAndSurvive)
{
  auto file = BackEndFile("Rig");
  file->WriteInteger("Tune", "Type", 2);
  file->WriteString("Tune", "StartCommandCAT", "AC111;");
  file->WriteString("Tune", "StopCommandCAT", "AC110;");
  TTuneSetupForm dialog(nullptr, *file);
  EXPECT_TRUE(dialog.StartTuneCommandEdit->isEnabled());
  // The button index is the stored type, so this moves from 2, the CAT command, to 1. The command
  // fields are disabled but keep their text, and OK must store it unchanged.
  dialog.TuneSetupRadioGroup[1]->click();
  EXPECT_FALSE(dialog.StartTuneCommandEdit->isEnabled());
  EXPECT_FALSE(dialog.StopTuneCommandEdit->isEnabled());
  dialog.OKButtonClick();
  TQZIniFile written(file->FileName());
  EXPECT_EQ(written.ReadInteger("Tune", "Type", 0), 1);
  EXPECT_EQ(written.ReadString("Tune", "StartCommandCAT", ""), QStringLiteral("AC111;"));
  EXPECT_EQ(written.ReadString("Tune", "StopCommandCAT", ""), QStringLiteral("AC110;"));
}

// The whole road: the operator picks Hamlib's Dummy on a network rigctld in
// the dialogs, and the radio opened from what they wrote follows it.
TEST_F(RadioSetupFormTest, HamlibChosenHereOpensOnRigctld)
{
  TRigctldPeer peer;
  ASSERT_TRUE(peer.Listening());
  Open();
  ChooseCAT(ctHamlib);
  WhenCATSetupShown([&peer](TCATSetupForm& Dialog) {
    Dialog.RadioComboBox->setCurrentText("Dummy");
    Dialog.NetworkRadioCheckBox->click();
    // The port comes from the running peer, while the address keeps the dialog's default.
    Dialog.NetPortEdit->setValue(peer.Port);
    Dialog.SaveButtonClick();
  });
  Form->CatSetupButton->click();
  Form->PTT_PortTypeComboBox->setCurrentText("None");
  Form->OKButtonClick();
  // Without an accepted dialog there are no settings to open a radio from, so the test stops here.
  ASSERT_EQ(Form->result(), QDialog::Accepted);
  Form.reset();

  // The dialog saved through a file object of its own, so View still holds the older contents
  // until it is reloaded.
  View->ReloadIniFile();
  CreateTrx([](TTrxData*, quint32) {});
  TTrxData& radio = *Trx()->GetData(1);
  // The stored settings are restored before opening, since they decide which back end OpenRadio()
  // uses.
  radio.RestoreData();
  radio.OpenRadio();
  EXPECT_EQ(radio.CATType, ctHamlib);
  // The frequency is changed at the rigctld and not through the radio object, so the radio has to
  // pick it up from there. That takes time, hence the wait.
  peer.Rigctl({"F", "7074000"});
  EXPECT_TRUE(WaitForCondition(WaitMs, [&radio] { return radio.TrxFreqRx() == 7074000; }));
  // Frees the radio while the peer is still running, and the reference above is dead from here on.
  // The message check comes last so that it also covers errors raised while closing.
  FreeTrx();
  EXPECT_EQ(TestMessages().Count(), 0u) << qPrintable(TestMessages().AllText());
}
