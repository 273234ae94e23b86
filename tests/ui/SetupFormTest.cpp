// The settings dialog on a real settings file under the offscreen platform:
// every key of the table loads its default, OK writes what changed, Cancel
// and loading alone write nothing but what the colour page stores at once;
// the backup-folder guard, the bad-number messages, the ADIF mapping and
// the change flags, and the whole command through the main form.

#include "Utils/CountryStatus.h"
#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/NeighbourServices.h"
#include "Utils/SettingsHelpers.h"
#include "app/BandMapHooks.h"
#include "app/SetupDialogCommand.h"
#include "app/StationDataWiring.h"
#include "contest/gui/WkdCfmFrame.h"
#include "contest/gui/WorkedConfirmedForm.h"
#include "contest/statistic/CalculatedStatisticUnit.h"
#include "logstore/FieldTags.h"
#include "logstore/QSOSave.h"
#include "online/gui/SMTPForm.h"
#include "refdata/CountryLoader.h"
#include "station/Trx.h"
#include "tests/contest/FakeWkdCfmPeer.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/support/RigctldPeer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/DisplayFormats.h"
#include "ui/FileTypeRegistration.h"
#include "ui/ProgramStatistics.h"
#include "ui/SetupSettings.h"
#include "ui/gui/PrevQSOForm.h"
#include "ui/gui/SetupColorPage.h"
#include "ui/gui/SetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <gmock/gmock.h>

namespace {

// Gives a test its own temporary data folder and one settings store that it shares with the
// dialogs it opens, so a test reads what a dialog wrote straight from FIni. Display formats,
// country-status priorities and recorded messages belong to the whole process: SetUp and TearDown
// reset them so that one test does not colour the next.
class SetupFormTest : public testing::Test {
protected:
  void SetUp() override
  {
    // The folder name ends in a slash because the code below appends file names to it directly, as
    // in FData + "INI/zelqo.ini".
    FData = FDir.path() + u'/';
    QDir().mkpath(FData + QStringLiteral("INI"));
    FIni = std::make_unique<TQZIniFile>(FData + QStringLiteral("INI/zelqo.ini"));
    FIni->SaveWhenExit = false;
    // The ADIF tests look up and compare entries of the global FieldTags, which are prepared here
    // from this test's folder.
    InitFieldTags(FData);
    // A copy, not a reference: OK in a dialog changes the process-wide formats, and TearDown
    // assigns this copy back.
    FSavedFormats = DisplayFormats();
    TestMessages().Clear();
  }
  void TearDown() override
  {
    DisplayFormats() = FSavedFormats;
    // The colour-page test reads its own priorities into the process. Reading again from a store
    // other than FIni keeps them from outliving the test.
    ReadCountryStatusPriorities(TQZIniFile(QString()));
  }

  // Shows the dialog without a modal loop, so the test goes on at once and drives it with direct
  // calls. The context holds a bare pointer to FIni, so the form must go before the fixture does.
  // LogFile matters to the backup-folder test; the others leave it empty.
  std::unique_ptr<TSetupForm> NewForm(const QString& LogFile = QString())
  {
    TSetupContext context;
    context.MainIni = FIni.get();
    context.DataFolder = FData;
    context.ProgramFolder = TestProgramFolder() + u'/';
    context.LogFileName = LogFile;
    auto form = std::make_unique<TSetupForm>(context);
    form->show();
    return form;
  }
  // Button is an object name and must belong to a push button of the form. The click runs its
  // handlers before it returns, so results can be checked on the next line; a disabled button
  // would ignore it.
  static void Click(TSetupForm& Form, const char* Button)
  {
    Form.findChild<QPushButton*>(QLatin1String(Button))->click();
  }

  // Every entry of the store but the remembered page.
  QStringList Dump() const
  {
    // Two dumps are compared as lists, so an entry that was added, removed or moved between them
    // makes the comparison fail.
    QStringList sections;
    FIni->GetSectionList(sections);
    QStringList entries;
    for (const QString& section : sections) {
      // Closing the dialog stores the active page in this section even on Cancel, which would make
      // otherwise equal dumps differ.
      if (section != QLatin1String("Setup")) {
        QStringList lines;
        FIni->ReadSection(section, lines);
        for (const QString& line : lines) {
          entries << section + u'/' + line;
        }
      }
    }
    return entries;
  }

  // Declared first and so destroyed last: the store in FIni is gone before the folder that holds
  // its file is removed.
  QTemporaryDir FDir;
  QString FData;
  std::unique_ptr<TQZIniFile> FIni;
  TDisplayFormats FSavedFormats;
};

// Reads a control by its actual widget class, so the key's table entry must name a check box, spin
// box, combo box or line edit. A combo box gives its position for an sktIndex key and its text
// otherwise: with the third entry chosen, that is 2 or the entry's words.
QVariant ShownValue(TSetupForm& Form, const TSetupKey& Key)
{
  QWidget* control = Form.findChild<QWidget*>(QLatin1String(Key.Control));
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    return check->isChecked();
  }
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    return spin->value();
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    return Key.Type == sktIndex ? QVariant(combo->currentIndex()) : QVariant(combo->currentText());
  }
  return qobject_cast<QLineEdit*>(control)->text();
}

// Puts a value other than the default into the key's control; gives the
// value the store must then hold.
QVariant ChangeValue(TSetupForm& Form, const TSetupKey& Key)
{
  QWidget* control = Form.findChild<QWidget*>(QLatin1String(Key.Control));
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    check->setChecked(!check->isChecked());
    return check->isChecked();
  }
  if (auto* spin = qobject_cast<QSpinBox*>(control)) {
    // The maximum, or the minimum if the maximum is already shown, differs from the current value
    // for any range of more than one number: in a range of 0 to 10, a shown 4 becomes 10 and a
    // shown 10 becomes 0.
    spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->maximum());
    return spin->value();
  }
  // The process priority is applied to this test process on OK, and a
  // lowered priority cannot be raised again: it stays as it is shown.
  if (QLatin1String(Key.Key) == QLatin1String("SetPriorityClass")) {
    return ShownValue(Form, Key);
  }
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // Free text can be put into an editable box only; on a fixed list setCurrentText would do
    // nothing for an unlisted word, so such a box steps to another entry below.
    if (combo->isEditable() && Key.Type != sktIndex) {
      combo->setCurrentText(QStringLiteral("ZX"));
      return QStringLiteral("ZX");
    }
    // Steps to the next entry and wraps at the end: with four entries, index 3 becomes (3 + 1) % 4
    // = 0. The list must not be empty, and it needs two entries for the value to change.
    combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    return Key.Type == sktIndex ? QVariant(combo->currentIndex()) : QVariant(combo->currentText());
  }
  auto* edit = qobject_cast<QLineEdit*>(control);
  // The own position must stay a position: OK refuses a wrong one.
  const QString key = QLatin1String(Key.Key);
  if (key.startsWith(QStringLiteral("Latitude")) || key.startsWith(QStringLiteral("Longitude"))) {
    edit->setText(QStringLiteral("12"));
    return QStringLiteral("12");
  }
  // A character key gets a single character. The comma lands in the decimal separator too, which
  // the OK test later looks for in DisplayFormats.
  const QString text = Key.Type == sktChar    ? QStringLiteral(",")
                       : Key.Type == sktFloat ? QStringLiteral("2.5")
                                              : QStringLiteral("ZX");
  edit->setText(text);
  return Key.Type == sktFloat ? QVariant(QStringLiteral("2.5")) : QVariant(text);
}

TEST_F(SetupFormTest, EveryKeyShowsItsDefaultAndShowingOrCancelWritesNothing)
{
  // An entry that no control owns makes the dump non-empty, so the comparisons below also show
  // that foreign entries survive.
  FIni->WriteString(QStringLiteral("MainSetup"), QStringLiteral("Unrelated"), QStringLiteral("1"));
  const QStringList before = Dump();
  auto form = NewForm();
  for (const TSetupKey& key : SetupKeys()) {
    QVariant expected = SetupKeyDefault(key, FData);
    // A float key is shown as text in a line edit, so its default is compared in the form the edit
    // displays.
    if (key.Type == sktFloat) {
      expected = QStringLiteral("0");
    }
    // The priority box shows the class the process runs with.
    if (QLatin1String(key.Key) == QLatin1String("SetPriorityClass")) {
      expected = CurrentPriorityClass();
    }
    EXPECT_EQ(ShownValue(*form, key), expected) << key.Section << "/" << key.Key;
  }
  // Compared once before Cancel and once after, so a failure tells whether loading or cancelling
  // wrote something.
  EXPECT_EQ(Dump(), before);
  Click(*form, "CancelButton");
  EXPECT_EQ(Dump(), before);
  EXPECT_EQ(SetupChanges(), 0u);
}

TEST_F(SetupFormTest, OKWritesEveryChangedKeyAndCancelWritesNoneOfThem)
{
  const QStringList before = Dump();
  std::map<QString, QVariant> expected;
  // Cancel goes first, while the store is still untouched. The second dialog therefore starts from
  // the same defaults, and its values replace those noted in the first round.
  for (const bool ok : {false, true}) {
    auto form = NewForm();
    for (const TSetupKey& key : SetupKeys()) {
      expected[QLatin1String(key.Key)] = ChangeValue(*form, key);
    }
    // "Check for new Prereleases" checks the releases box again.
    expected[QStringLiteral("CheckNewVersion")] = true;
    Click(*form, ok ? "OKButton" : "CancelButton");
    if (!ok) {
      EXPECT_EQ(Dump(), before);
    }
  }
  // Reads back through the same key table the dialog uses, so a value written under another
  // section or key shows up as a mismatch.
  for (const TSetupKey& key : SetupKeys()) {
    QVariant stored = ReadSetupKey(*FIni, key, FData);
    // The decimal separator was changed to a comma in the same dialog, so a number may be stored
    // with either sign. "2,5" and "2.5" both become 2.5 here and print as "2.5".
    if (key.Type == sktFloat) {
      stored = QString::number(stored.toString().replace(u',', u'.').toDouble());
    }
    EXPECT_EQ(stored, expected[QLatin1String(key.Key)]) << key.Section << "/" << key.Key;
  }
  // The language, the separate-view and the wheel-hook switches changed.
  EXPECT_EQ(SetupChanges() & (scRestart | scReloadView), unsigned(scRestart | scReloadView));
  // OK must also apply the separator to the running program, not just store it.
  EXPECT_EQ(DisplayFormats().DecimalSeparator, u',');
}

TEST_F(SetupFormTest, TheCallShownPicksItsCountryOnlyAfterLoading)
{
  // The country of a call is looked up in the reference data, which has to be loaded before the
  // dialog is built.
  LoadCountryDataFiles(TestProgramFolder() + u'/');
  FIni->WriteString(QStringLiteral("MainSetup"), QStringLiteral("Call"), QStringLiteral("DL1ABC"));
  auto form = NewForm();
  auto* country = form->findChild<QComboBox*>(QStringLiteral("CountryComboBox"));
  EXPECT_EQ(country->currentText(), QStringLiteral("DL"));
  // setText raises textChanged but not textEdited, so this covers a call changed by code as well
  // as one typed by the user.
  form->findChild<QLineEdit*>(QStringLiteral("CallEdit"))->setText(QStringLiteral("K1ABC"));
  EXPECT_EQ(country->currentText(), QStringLiteral("K"));
}

TEST_F(SetupFormTest, LocatorAndCoordinatesFollowEachOther)
{
  auto form = NewForm();
  auto* locator = form->findChild<QLineEdit*>(QStringLiteral("LocatorEdit"));
  auto edit = [&form](const char* Name) { return form->findChild<QLineEdit*>(QLatin1String(Name)); };
  locator->setText(QStringLiteral("JO01"));
  // setText does not raise textEdited, so the signal is sent by hand to stand for typing.
  emit locator->textEdited(locator->text());
  // The centre of the square as the system completes it (JO01MM55MM).
  EXPECT_EQ(edit("LatitudeGrEdit")->text(), QStringLiteral("51"));
  // J and O begin at 0° east and 50° north, and the square 01 adds 0° and 1°, which gives 51°. The
  // first M adds 12 × 2.5' = 30', the digit 5 adds 5 × 0.25' = 1.25' and the last M adds 7.5", so
  // the latitude is 51° 31.375' and 31 minutes are shown. In longitude the first M adds 12 × 5' =
  // 60', the one degree checked next.
  EXPECT_EQ(edit("LatitudeMinEdit")->text(), QStringLiteral("31"));
  EXPECT_EQ(edit("LongitudeGrEdit")->text(), QStringLiteral("1"));
  // Ten minutes still lie between 51° and 52°, so the square stays JO01 and just the letters after
  // it change.
  edit("LatitudeMinEdit")->setText(QStringLiteral("10"));
  EXPECT_EQ(locator->text().size(), 6);
  EXPECT_TRUE(locator->text().startsWith(QStringLiteral("JO01")));
  const QString kept = locator->text();
  // A latitude ends at 90 degrees, so 91 raises the warning while the locator keeps its last valid
  // value.
  edit("LatitudeGrEdit")->setText(QStringLiteral("91"));
  // isHidden asks for the label's own state. isVisible would also be false whenever the label's
  // page is not the current one.
  EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("WrongLabel"))->isHidden());
  EXPECT_EQ(locator->text(), kept);
  locator->setText(QStringLiteral("ZZ99"));
  emit locator->textEdited(locator->text());
  EXPECT_FALSE(form->findChild<QLabel*>(QStringLiteral("WrongLocatorLabel"))->isHidden());
  // OK says so, stays open and saves nothing.
  const QStringList before = Dump();
  Click(*form, "OKButton");
  EXPECT_TRUE(form->isVisible());
  EXPECT_THAT(TestMessages().AllText().toStdString(), testing::HasSubstr("Wrong locator!"));
  EXPECT_EQ(Dump(), before);
}

// The stored locator length (6, 8 or 10) gives the locator of the home
// position its length, and a new length recomputes it.
TEST_F(SetupFormTest, TheLocatorLengthSettingSizesTheLocator)
{
  FIni->WriteString(QStringLiteral("MainSetup"), QStringLiteral("LatitudeGr"), QStringLiteral("52"));
  FIni->WriteString(QStringLiteral("MainSetup"), QStringLiteral("LongitudeGr"), QStringLiteral("13"));
  // The store holds the position in the length list, not the length: 0, 1 and 2 stand for 6, 8 and
  // 10 characters.
  FIni->WriteInteger(QStringLiteral("MainSetup"), QStringLiteral("LocatorLen"), 1);
  auto form = NewForm();
  auto* locator = form->findChild<QLineEdit*>(QStringLiteral("LocatorEdit"));
  EXPECT_EQ(locator->text().size(), 8);
  EXPECT_EQ(locator->maxLength(), 8);
  form->findChild<QComboBox*>(QStringLiteral("LocatorLenComboBox"))->setCurrentIndex(2);
  EXPECT_EQ(locator->text().size(), 10);
  EXPECT_EQ(locator->maxLength(), 10);
  // Longitude 13 + 180 = 193 gives field 9 (J) with 13 left, and 13 / 2 gives 6. Latitude 52 + 90
  // = 142 gives field 14 (O) with 2 left, so the square is 62.
  EXPECT_TRUE(locator->text().startsWith(QStringLiteral("JO62")));
}

// Without a web browser the check of the locator says so in a message.
TEST_F(SetupFormTest, ALocatorCheckWithoutABrowserSaysSo)
{
  // Puts a script named xdg-open ahead of the system's own, which fails the way the real one does
  // when it finds no browser. The result then does not depend on what is installed on the machine.
  QTemporaryDir bin;
  QFile opener(bin.filePath(QStringLiteral("xdg-open")));
  ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
  opener.write("#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
  opener.close();
  // Without the execute permission the search through PATH would pass over the script and find the
  // real opener.
  opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
  auto form = NewForm();
  form->findChild<QLineEdit*>(QStringLiteral("LocatorEdit"))->setText(QStringLiteral("JO01"));
  form->findChild<QPushButton*>(QStringLiteral("CheckLocatorButton"))->click();
  // The opener runs as a process of its own, so the message is waited for. EXPECT rather than
  // ASSERT lets the test go on to put PATH back even when no message comes.
  EXPECT_TRUE(WaitForCondition(10000, [] { return TestMessages().AllText().contains("No web browser"); }));
  qputenv("PATH", path);
}

TEST_F(SetupFormTest, TheRememberedPageIsUsedOnlyWhenAsked)
{
  FIni->WriteInteger(QStringLiteral("Setup"), QStringLiteral("ActivePageIndex"), 8);
  auto form = NewForm();
  EXPECT_EQ(form->PageControl()->currentWidget()->objectName(), QStringLiteral("BackupTabSheet"));
  form->PageControl()->setCurrentIndex(2);
  Click(*form, "CancelButton");
  // Cancel discards the settings but still remembers the page that was open, here 2 in place of
  // the 8 stored above.
  EXPECT_EQ(FIni->ReadInteger(QStringLiteral("Setup"), QStringLiteral("ActivePageIndex"), -1), 2);

  TSetupContext context;
  context.MainIni = FIni.get();
  context.DataFolder = FData;
  TSetupForm chosen(context);
  // With this off, the page chosen by the caller wins over the remembered one and is not
  // remembered itself: after OK the store must still hold the 2 left by the first dialog.
  chosen.RestoreSaveActivePage = false;
  chosen.SelectPage(QStringLiteral("ColorSetupTabSheet"));
  chosen.show();
  EXPECT_EQ(chosen.PageControl()->currentWidget()->objectName(), QStringLiteral("ColorSetupTabSheet"));
  Click(chosen, "OKButton");
  EXPECT_EQ(FIni->ReadInteger(QStringLiteral("Setup"), QStringLiteral("ActivePageIndex"), -1), 2);
}

TEST_F(SetupFormTest, MakeArchiveNowStoresOnlyTheArchiveFolder)
{
  TSetupContext context;
  context.MainIni = FIni.get();
  context.DataFolder = FData;
  int archives = 0;
  // Stands for the program's archive step and counts its calls, so no real archive is made.
  context.MakeArchive = [&archives] {
    ++archives;
    return QStringLiteral("backup.zip");
  };
  TSetupForm form(context);
  form.show();
  // A pending edit on another page: the archive button must not store it, which the missing
  // MainSetup section shows at the end.
  form.findChild<QLineEdit*>(QStringLiteral("CallEdit"))->setText(QStringLiteral("ZX9ZZ"));
  form.findChild<QLineEdit*>(QStringLiteral("DirDatabaseArchiveEdit"))->setText(QStringLiteral("/archives"));
  Click(form, "MakeArchiveNowButton");
  EXPECT_EQ(archives, 1);
  // The result of a dialog starts as Rejected, so this shows that the button did not accept the
  // dialog.
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(FIni->ReadString(QStringLiteral("BackupSetup"), QStringLiteral("DirDatabaseArchive"), QString()),
            QStringLiteral("/archives"));
  EXPECT_FALSE(FIni->SectionExists(QStringLiteral("MainSetup")));
}

TEST_F(SetupFormTest, TheArchiveForTheAuthorGoesIntoAMailToTheSupportAddress)
{
  TSetupContext context;
  context.MainIni = FIni.get();
  context.DataFolder = FData;
  const QString archive = FData + QStringLiteral("backup.zip");
  context.MakeArchive = [archive] { return archive; };
  TSetupForm form(context);
  form.show();
  form.findChild<QLineEdit*>(QStringLiteral("CallEdit"))->setText(QStringLiteral("ZX9ZZ"));
  bool mailed = false;
  // Must be arranged before the click: the mail window is modal, and the click returns only once
  // that window has closed.
  WhenModalShown<TSMTPForm>([&](TSMTPForm& Mail) {
    mailed = true;
    EXPECT_EQ(Mail.ToEdit->text(), QStringLiteral("support@zelqo.org"));
    // The call comes from the dialog's edit, as nothing has been saved to the store yet.
    EXPECT_EQ(Mail.SubjectEdit->text(), QStringLiteral("INI-files from ZX9ZZ"));
    ASSERT_EQ(Mail.FilesListBox->count(), 1);
    EXPECT_TRUE(Mail.FilesListBox->item(0)->text().contains(QStringLiteral("backup.zip")));
    // Ends the modal window without sending, so that the click below can return.
    Mail.reject();
  });
  Click(form, "MakeArchiveAndSendButton");
  // Without this flag the test would pass even if the mail window had never opened and its checks
  // had never run.
  EXPECT_TRUE(mailed);
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(SetupFormTest, ABackupIntoTheLogsOwnFolderIsRefused)
{
  const QString logFolder = FData + QStringLiteral("Log");
  auto form = NewForm(logFolder + QStringLiteral("/Station.qzd2"));
  form->findChild<QCheckBox*>(QStringLiteral("UseBackupIntervalCheckBox"))->setChecked(true);
  // The folder is given with a trailing slash, while the log's own path has none at that place, so
  // the guard has to recognise the same folder in both spellings.
  form->findChild<QLineEdit*>(QStringLiteral("DirDatabaseBackupEdit"))->setText(logFolder + u'/');
  Click(*form, "OKButton");
  ASSERT_EQ(TestMessages().Count(), 1u);
  EXPECT_EQ(TestMessages().Messages()[0].Text, MessageBoxText(QStringLiteral("I can't copy the database to itself")));
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Error Backup!"));
  // The fallback is true, so false proves that the key was written: the refusal switches off the
  // interval backup and the backup at exit instead of leaving the keys out.
  EXPECT_FALSE(FIni->ReadBool(QStringLiteral("BackupSetup"), QStringLiteral("UseBackupInterval"), true));
  EXPECT_FALSE(FIni->ReadBool(QStringLiteral("BackupSetup"), QStringLiteral("ExitBackup"), true));
  // Saving went on.
  EXPECT_TRUE(FIni->SectionExists(QStringLiteral("MainSetup")));
}

TEST_F(SetupFormTest, BadNumbersAreReportedAndHandledAsDocumented)
{
  // One line edit, the text typed into it, the expected message (empty for none) and the value the
  // key must hold after OK.
  struct TCase {
    const char* Control;
    QString Text;
    QString Message;
    const char* Key;
    QString Stored;
  };
  const TCase cases[] = {
      {"UTCEdit", QStringLiteral("abc"), QStringLiteral("Wrong different from UTC value!"), "UTC", QStringLiteral("0")},
      // A refused decimal separator keeps the old one.
      {"DecimalSeparatorEdit", QString(), QStringLiteral("Wrong decimal separator!"), "DecimalSeparator",
       QStringLiteral(";")},
      // An empty thousand separator is stored empty: no grouping.
      {"ThousandSeparatorEdit", QString(), QString(), "ThousandSeparator", QStringLiteral("")},
  };
  // Has to be stored before the first dialog loads, as it is the old value that the refused
  // separator falls back to.
  FIni->WriteString(QStringLiteral("MainSetup"), QStringLiteral("DecimalSeparator"), QStringLiteral(";"));
  for (const TCase& c : cases) {
    TestMessages().Clear();
    auto form = NewForm();
    form->findChild<QLineEdit*>(QLatin1String(c.Control))->setText(c.Text);
    Click(*form, "OKButton");
    // The count decides the case without a message, since the text check below accepts an empty
    // message whatever was recorded.
    EXPECT_EQ(TestMessages().Count(), c.Message.isEmpty() ? 0u : 1u) << c.Control;
    EXPECT_TRUE(TestMessages().AllText().contains(c.Message)) << c.Control;
    const QString section = QLatin1String(c.Control) == QLatin1String("UTCEdit") ? QStringLiteral("TimeSetup")
                                                                                 : QStringLiteral("MainSetup");
    // The fallback text tells a key stored empty from a key that was not written.
    EXPECT_EQ(FIni->ReadString(section, QLatin1String(c.Key), QStringLiteral("<missing>")), c.Stored) << c.Control;
  }
  // The thousand separator is the last case, so the formats now reflect its OK: an empty text
  // becomes a null character.
  EXPECT_TRUE(DisplayFormats().ThousandSeparator.isNull());
}

TEST_F(SetupFormTest, TheADIFMappingIsStoredUpperCaseAndReadIntoTheFieldModel)
{
  const int call = GetFieldTagIndex(QStringLiteral("Call"));
  // The lookup must give an index above 0, as it is used below to index FieldTags; entry 0 serves
  // at the end as a field that the grid does not show.
  ASSERT_GT(call, 0);
  ASSERT_TRUE(FieldTags[size_t(call)].ADIFVisible);
  const QString file = ADIFMappingFileName(FData);
  // Cancel goes first, while no mapping file exists, so the file's existence afterwards depends on
  // the button alone.
  for (const bool ok : {false, true}) {
    auto form = NewForm();
    auto* grid = form->findChild<QTableWidget*>(QStringLiteral("ADIFGrid"));
    // The search covers every cell of the grid and respects case, so a single hit is needed to be
    // sure of the row. Column 2 of that row holds the name used for export.
    const QList<QTableWidgetItem*> rows = grid->findItems(QStringLiteral("Call"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    grid->item(rows[0]->row(), 2)->setText(QStringLiteral("my_call"));
    Click(*form, ok ? "OKButton" : "CancelButton");
    EXPECT_EQ(QFile::exists(file), ok);
  }
  TQZIniFile stored(file);
  EXPECT_EQ(stored.ReadString(QStringLiteral("Call"), QStringLiteral("ToADIFName"), QString()),
            QStringLiteral("MY_CALL"));
  // OK must change the field model in memory as well, so that the new name counts without a
  // restart.
  EXPECT_EQ(FieldTags[size_t(call)].ToADIFName, QByteArray("MY_CALL"));
  // Fields the grid does not show keep what the file holds.
  EXPECT_FALSE(stored.SectionExists(FieldTags[0].FieldName));
}

TEST_F(SetupFormTest, AMappingFileWithoutASectionShowsTheFieldModel)
{
  // With no file to read, each row has to repeat the export name and the file switch of its field
  // tag.
  const TADIFMapping rows = LoadADIFMapping(FData + QStringLiteral("missing.ini"));
  ASSERT_FALSE(rows.empty());
  for (const TADIFMappingRow& row : rows) {
    const TFieldTag& tag = FieldTags[size_t(row.FieldIndex)];
    EXPECT_TRUE(tag.ADIFVisible);
    EXPECT_EQ(row.ToADIF, QString::fromLatin1(tag.ToADIFName));
    EXPECT_EQ(row.ExportToFile, tag.ExportToADIFFile);
  }
  // Rows are sorted by name and not by their place in FieldTags, so FieldIndex is the link from a
  // row back to its field.
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const TADIFMappingRow& A, const TADIFMappingRow& B) {
    return A.FieldName < B.FieldName;
  }));
}

TEST_F(SetupFormTest, TheColourPageStoresAtOnceEvenWhenCancelled)
{
  auto form = NewForm();
  auto* page = form->findChild<TSetupColorPage*>();
  TSetupForCountryStatusFrame* frame = page->Frame(cfsiNewCall);
  frame->findChild<QCheckBox*>(QStringLiteral("HighlightCheckBox"))->setChecked(true);
  frame->findChild<QLineEdit*>(QStringLiteral("SoundFileEdit"))->setText(QStringLiteral("new.wav"));
  frame->findChild<QCheckBox*>(QStringLiteral("SoundCheckBox"))->setChecked(true);
  // "New call" to the top of the five groups.
  page->PriorityList()->model()->moveRow(QModelIndex(), 4, QModelIndex(), 0);
  Click(*form, "CancelButton");

  const QString section = QStringLiteral("ColorOfCountryStatus");
  EXPECT_TRUE(FIni->ReadBool(section, QStringLiteral("UseHighlightNewCallStatus"), false));
  EXPECT_EQ(FIni->ReadString(QStringLiteral("SpotMachine"), QStringLiteral("AlarmSoundNewCall"), QString()),
            QStringLiteral("new.wav"));
  EXPECT_TRUE(FIni->ReadBool(QStringLiteral("SpotMachine"), QStringLiteral("AlarmNewCall"), false));
  EXPECT_TRUE(FIni->ReadString(section, QStringLiteral("Priority"), QString()).startsWith(QStringLiteral("New call#")));
  // Applied: a new call that is also a not-confirmed country now shows as a
  // new call (status 15 is highlighted too, but comes later).
  FIni->WriteBool(section, QStringLiteral("UseHighlightNotCfmStatus"), true);
  ReadCountryStatusPriorities(*FIni);
  TFontQZ font;
  TColor color = clWhite;
  bool transparent = false;
  // Both status bits are set, so the colour that comes back shows which group stands first in the
  // priorities.
  GetCountryStatusFont(AlarmStatusInfo(cfsiNewCall).StatusBit | AlarmStatusInfo(cfsiNotCfm).StatusBit, font, color,
                       DefaultFontQZ(), clWhite, transparent);
  EXPECT_EQ(color, AlarmStatusInfo(cfsiNewCall).DefaultColor);
}

TEST_F(SetupFormTest, AlarmControlsOnlyForAlarmStatusesAndABadPriorityListLoadsTheDefault)
{
  // Names two of the five groups, so the list is incomplete and the page shows the default order
  // instead.
  FIni->WriteString(QStringLiteral("ColorOfCountryStatus"), QStringLiteral("Priority"),
                    QStringLiteral("Dupes#New call"));
  auto form = NewForm();
  auto* page = form->findChild<TSetupColorPage*>();
  EXPECT_EQ(page->PriorityGroups().join(u'#'), DefaultStatusPriorityText());
  for (int i = 0; i < cCountryStatusCount; ++i) {
    // The pointer turns into a bool: true when the frame has a sound file edit. The comparison
    // relies on the alarm statuses coming last in the enumeration, from cfsiNewCall on.
    const bool alarms = page->Frame(TAlarmStatusIdent(i))->findChild<QLineEdit*>(QStringLiteral("SoundFileEdit"));
    EXPECT_EQ(alarms, i >= cfsiNewCall) << i;
  }
  Click(*form, "CancelButton");
  // Although the page stores changes at once, merely showing the default must not overwrite the
  // user's text.
  EXPECT_EQ(FIni->ReadString(QStringLiteral("ColorOfCountryStatus"), QStringLiteral("Priority"), QString()),
            QStringLiteral("Dupes#New call"));
}

TEST(FileTypeRegistrationTest, TheLogFileTypeOpensWithTheProgram)
{
  QTemporaryDir home;
  // The temporary folder takes the place of the user's data folder, so the desktop of whoever runs
  // the test is not changed.
  ASSERT_TRUE(RegisterFileType(QStringLiteral("qzd2"), QStringLiteral("/opt/zelqo/Zelqo3"), home.path()));
  QFile entry(home.filePath(QStringLiteral("applications/zelqo-qzd2.desktop")));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(entry.readAll());
  // The quotes keep a program path with blanks in one piece, and %f is where the desktop puts the
  // file that was opened.
  EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/zelqo/Zelqo3\" %f\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("MimeType=application/x-zelqo-qzd2;")));
  // The rebuilt database knows the extension.
  QFile globs(home.filePath(QStringLiteral("mime/globs2")));
  // This file is generated when the MIME database is rebuilt, so finding the type in it shows that
  // the rebuild ran and not just that a description was written.
  ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(globs.readAll()).contains(QStringLiteral("application/x-zelqo-qzd2:*.qzd2")));
}

TEST(SetupFollowUpTest, OnlyTheFirstFlagCounts)
{
  // Each case adds a stronger flag to the ones before it. With all three set the execution level
  // decides, then the restart, and the view reload counts when it stands alone.
  const std::pair<TSetupChanges, TSetupFollowUp> cases[] = {
      {0, sfNothing},
      {scReloadView, sfReloadView},
      {scRestart | scReloadView, sfRestartQuestion},
      {scExecutionLevel | scRestart | scReloadView, sfManualReloadMessage},
  };
  for (const auto& [changes, followUp] : cases) {
    EXPECT_EQ(SetupFollowUp(changes), followUp) << changes;
  }
}

// The whole command through the running program.
class SetupCommandTest : public TProgramRun {};

// Keeps what the last listener was asked for and makes none.
class TLastListenerAsked final : public TDigitalServices {
public:
  // Returning null means that no port is opened. A later request overwrites the noted values, so
  // the last one is what a test sees.
  std::unique_ptr<TBroadcastDataServerBase> CreateBroadcastDataServer(int Accept, TListenInterface Interface,
                                                                      quint16 Port) const override
  {
    FAccept = Accept;
    FInterface = Interface;
    FPort = Port;
    return nullptr;
  }

  // Mutable because the overridden method is const. The starting values differ from those the test
  // expects, so an unused listener cannot pass for a correct one.
  mutable int FAccept = 0;
  mutable TListenInterface FInterface = liAny;
  mutable quint16 FPort = 0;
};

TEST_F(SetupCommandTest, ACallChangedInTheDialogShowsInTheCaptionAndAStyleChangeAsksForARestart)
{
  Start();
  // Registering the station data services replaces this process-wide pointer, so it is kept here
  // and put back after the dialog.
  const TRefDataQuestions* refData = RefDataQuestions();
  QString caption;
  QObject::connect(&MainFormCaption(), &TMainFormCaption::CaptionChanged,
                   [&caption](const QString& Text) { caption = Text; });
  RegisterStationDataServices();
  WhenModalShown<TSetupForm>([](TSetupForm& Form) {
    Form.findChild<QLineEdit*>(QStringLiteral("CallEdit"))->setText(QStringLiteral("ZX9ZZ"));
    Form.findChild<QRadioButton*>(QStringLiteral("UseStylesRadioButton"))->setChecked(true);
    Form.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
  });
  TestMessages().Clear();
  // Declines the question about the restart. The answer must be queued before the dialog runs, as
  // the question comes up inside RunSetupDialog.
  TestMessages().QueueAnswers({idNo});
  RunSetupDialog(*FForm, QString());
  // The connected lambda writes to the local variable caption, so it must be cut off before the
  // test ends and the variable goes away.
  MainFormCaption().disconnect();
  SetRefDataQuestions(refData);
  EXPECT_TRUE(caption.endsWith(QStringLiteral(" ZX9ZZ"))) << caption.toStdString();
  ASSERT_EQ(TestMessages().Count(), 1u) << TestMessages().AllText().toStdString();
  EXPECT_EQ(TestMessages().Messages()[0].Caption, QStringLiteral("Warning!"));
  EXPECT_TRUE(TestMessages().AllText().contains(QStringLiteral("need reload log!")));
}

TEST_F(SetupCommandTest, OKHandsTheBroadcastSettingsToTheListenerAndTheQSOSave)
{
  Start();
  const TDigitalServices* saved = DigitalServices();
  TLastListenerAsked digital;
  SetDigitalServices(&digital);
  WhenModalShown<TSetupForm>([](TSetupForm& Form) {
    Form.findChild<QCheckBox*>(QStringLiteral("Contact_Receive_ADIFCheckBox"))->setChecked(true);
    Form.findChild<QCheckBox*>(QStringLiteral("Contact_Send_ADIFCheckBox"))->setChecked(true);
    Form.findChild<QSpinBox*>(QStringLiteral("Receive_PortSpinEdit"))->setValue(12345);
    Form.findChild<QPushButton*>(QStringLiteral("OKButton"))->click();
  });
  RunSetupDialog(*FForm, QString());
  // The fake lives on this test's stack, so the former services must be back in place before it is
  // destroyed.
  SetDigitalServices(saved);
  EXPECT_EQ(digital.FAccept, 8);
  EXPECT_EQ(digital.FInterface, liLocalhost);
  EXPECT_EQ(digital.FPort, 12345);
  // The QSO save sends the next contact as the page now says.
  EXPECT_TRUE(FForm->QSOSave()->Settings().ContactSendADIF);
}

TEST_F(SetupCommandTest, OKOpensTheDigitalWindowsModemAgainAndRecountsWorkedConfirmed)
{
  Start();
  ASSERT_NE(Trx(), nullptr);
  QSignalSpy switches(Trx(), &TTrx::DigitalModemSwitch);
  TFakeWkdCfmPeer noLog;
  TWorkedConfirmedForm statistic(noLog);
  ASSERT_FALSE(statistic.Frames().empty());
  // Stops the counting that building the form may have started, so timers found active later come
  // from the dialog's OK.
  statistic.StopStatistic(QString());
  // Each frame counts again on its paint timer.
  const auto counting = [&statistic] {
    size_t frames = 0;
    for (const TWkdCfmFrame* frame : statistic.Frames()) {
      const QList<QTimer*> timers = frame->findChildren<QTimer*>();
      // Adds at most one per frame, however many timers it runs, so a total equal to the number of
      // frames means that all of them are counting.
      frames += std::any_of(timers.begin(), timers.end(), [](const QTimer* Timer) { return Timer->isActive(); });
    }
    return frames;
  };
  ASSERT_EQ(counting(), 0u);
  WhenModalShown<TSetupForm>(
      [](TSetupForm& Form) { Form.findChild<QPushButton*>(QStringLiteral("OKButton"))->click(); });
  RunSetupDialog(*FForm, QString());
  // ASSERT, since the next lines index into the recorded signals. The modem is switched off first
  // and then on again, which reopens it with the new settings.
  ASSERT_EQ(switches.count(), 2);
  EXPECT_FALSE(switches[0][0].toBool());
  EXPECT_TRUE(switches[1][0].toBool());
  EXPECT_EQ(counting(), statistic.Frames().size());
}

TEST_F(SetupCommandTest, ChosenStatisticLogsAreStoredAndCountedAgain)
{
  Start();
  // The contact goes straight into the table, past the program's own saving, so the statistic
  // still calls the country new until it is counted again.
  FForm->LogDataModule()->LogConnection.Execute(QStringLiteral(
      "INSERT INTO Main (Call, Country, BandADIF, Mode, DateQSO) VALUES ('F1AA', 'F', '40M', 'CW', 45000)"));
  ASSERT_EQ(CountryStatistic()->AreaStatistic(QStringLiteral("F")), asNew);
  WhenModalShown<TSetupForm>([](TSetupForm& Form) {
    // Arranged inside the outer handler and before the click, because the list of logs opens as a
    // second modal window while the settings dialog is still running.
    WhenModalShown<TSelectLogsForm>([](TSelectLogsForm& Logs) {
      ASSERT_EQ(Logs.LogsListBox->count(), 1);
      Logs.accept();
    });
    Form.findChild<QPushButton*>(QStringLiteral("CountryStatisticLogsButton"))->click();
    // The settings dialog is cancelled, yet the chosen logs are stored and counted: the selection
    // takes effect when its own window is accepted.
    Form.reject();
  });
  RunSetupDialog(*FForm, QString());
  EXPECT_EQ(CountryStatistic()->AreaStatistic(QStringLiteral("F")), asWkd);
  QStringList logs;
  ReadLogsList(QStringLiteral("CountryStatisticLogs"), logs);
  EXPECT_EQ(logs, QStringList{LogName});
}

}  // namespace

namespace {

// The country-mode switches build the open spot windows anew; closed ones
// stay closed.
TEST_F(SetupCommandTest, ACountryModeSwitchBuildsTheOpenSpotWindowsAnew)
{
  RegisterBandMapHooks();
  Start();
  FForm->WindowMenuClick(QStringLiteral("BandmapMenu"));
  // A QPointer becomes null when its widget is destroyed, so the check after the dialog tells a
  // window that was replaced from one that was merely hidden.
  const QPointer<QWidget> old = FForm->FormVariable(QStringLiteral("BandMap"));
  ASSERT_NE(old, nullptr);
  WhenModalShown<TSetupForm>([](TSetupForm& Form) {
    // The dialog is rejected right after the click, so the windows must be rebuilt by the switch
    // itself and not by OK.
    Form.findChild<QCheckBox*>(QStringLiteral("P150CCheckBox"))->click();
    Form.reject();
  });
  RunSetupDialog(*FForm, QString());
  EXPECT_EQ(old, nullptr);
  const QPointer<QWidget> renewed = FForm->FormVariable(QStringLiteral("BandMap"));
  ASSERT_NE(renewed, nullptr);
  EXPECT_TRUE(renewed->isVisible());
  // The second band map was not open before the switch, so the rebuild must not create it.
  EXPECT_EQ(FForm->FormVariable(QStringLiteral("BandMap2")), nullptr);
}

}  // namespace
