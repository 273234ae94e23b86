// The manual QSO editor on a real log: insert with carry-over, the frequency
// and band pairs, the print-queue marks, closing with a pending edit, the
// date edits and a date edit format changed while the editor is open.

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "contest/gui/ContestIDForm.h"
#include "online/gui/SMTPForm.h"
#include "platform/DateTime.h"
#include "tests/support/ModalDialogs.h"
#include "tests/ui/LogGridFixture.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/DisplayFormats.h"
#include "ui/EntryRadio.h"
#include "ui/HotKeyCommands.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/MainCommands.h"
#include "ui/gui/QSOManuallyEntryForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests share one editor, which is made on first use and may be deleted and made again within a
// test. Log contents are checked through Stored and QSOCount, which read the database, and unsaved
// values through the editor or the data set.
class QSOManualEntryTest : public TQSOEntryFixture {
protected:
  // The editor is built only when first asked for, so a test can put rows and settings in place
  // before it. After a delete the pointer is null and the next call builds a new window from the
  // same settings.
  TQSOManuallyEntryForm& Editor()
  {
    if (!FEditor) {
      FEditor = new TQSOManuallyEntryForm(*FModule, *FSave, FView.get());
      FEditor->show();
    }
    return *FEditor;
  }
  // The editor works on references to the module and the saver, so it has to go before the base
  // fixture takes those down. If it is already gone, the pointer is null and the delete does
  // nothing.
  void TearDown() override
  {
    delete FEditor.data();
    TQSOEntryFixture::TearDown();
  }
  // Reads the row from the log by its key, so a value that is only in the editor or in an unsaved
  // record does not show up here.
  QVariant Stored(qint64 Key, const char* Field)
  {
    TLogRecord values;
    EXPECT_TRUE(ReadLogRow(*FModule, Key, values));
    return values[size_t(GetFieldTagIndex(QLatin1String(Field)))];
  }
  qint64 QSOCount() { return FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1").toLongLong(); }
  // Sends key events to the field's own edit, so whatever the editor does during typing takes
  // part, such as upper case for calls and capitals for names.
  void Type(const QString& Field, const QString& Text)
  {
    QWidget* edit = Editor().FieldEditor(Field);
    edit->setFocus();
    QTest::keyClicks(edit, Text);
  }

  // Answers the text input dialog of "Set Caption" with Caption.
  void RenameTo(QWidget* Target, const QString& Caption, const QString& Asked)
  {
    // The handler is set before SetCaptionOf, which opens the dialog. Asked is the window title
    // expected, and it names the field by its original caption.
    WhenDialogShown<TValueInputForm>(ValueInputForm, [Caption, Asked](TValueInputForm& Dialog) {
      EXPECT_EQ(Dialog.windowTitle(), Asked);
      Dialog.StringEdit->setEditText(Caption);
      Dialog.accept();
    });
    Editor().SetCaptionOf(Target);
  }
  // The panels' pop-up menu as opened over Target: whether it offers
  // "Set Caption".
  bool OffersSetCaption(QWidget* Target)
  {
    // The panels scroll: the operator clicks what is in sight.
    Editor().findChild<QScrollArea*>("PanelsScrollBox")->ensureWidgetVisible(Target);
    // The event goes to the editor and not to Target, with Target's centre in the editor's
    // coordinates. The editor has to find out itself which widget lies under that point, as it
    // does for a real right click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, Target->mapTo(&Editor(), Target->rect().center()), QPoint(0, 0));
    QApplication::sendEvent(&Editor(), &event);
    // The pop-up is closed again so that it does not cover the next check. Whether the item is
    // offered can still be read from the item itself afterwards.
    Editor().PopupMenu->hide();
    return Editor().SetCaptionMenu->isVisible();
  }

  // Turns null by itself when the window is deleted elsewhere, for example after it was closed.
  // Editor() and TearDown both rely on that.
  QPointer<TQSOManuallyEntryForm> FEditor;
};

TEST_F(QSOManualEntryTest, SetCaptionRenamesLabelsAndUserBoxesAndTheNextWindowKeepsThemWithTheMenuStates)
{
  auto* label = Editor().findChild<QLabel*>("User1Label");
  auto* box = Editor().findChild<QCheckBox*>("User11DBCheckBox");
  ASSERT_TRUE(label != nullptr && box != nullptr);
  EXPECT_TRUE(OffersSetCaption(label));
  EXPECT_TRUE(OffersSetCaption(box));
  // An edit field has no caption of its own, so the menu must not offer to rename it.
  EXPECT_FALSE(OffersSetCaption(Editor().FieldEditor("Name")));
  RenameTo(label, "Town", "Set caption for User1");
  RenameTo(box, "Paid", "Set caption for User11");
  Editor().RealTimeInsertQSOMenu->setChecked(true);
  // Deleting the window is what this test uses to have its captions and menu states written. The
  // next Editor() call then reads them from the same settings.
  delete FEditor.data();

  EXPECT_EQ(FView->ReadString("QSOManuallyEntryForm", "User1Label_Caption", "").toStdString(), "Town");
  EXPECT_EQ(Editor().findChild<QLabel*>("User1Label")->text(), "Town");
  EXPECT_EQ(Editor().findChild<QCheckBox*>("User11DBCheckBox")->text(), "Paid");
  EXPECT_TRUE(Editor().RealTimeInsertQSOMenu->isChecked());
}

TEST_F(QSOManualEntryTest, CtrlInTheFrequencyListsTheBandsAndTheChosenOneMovesTheBand)
{
  TQSOManuallyEntryForm& form = Editor();
  form.Editor.Append();
  form.Editor.SetFieldValue("Freq", 7.025);
  QWidget* freq = form.FieldEditor("Freq");
  freq->setFocus();
  // Only the press of Ctrl is sent, without a release; the press alone has to open the list.
  QTest::keyPress(freq, Qt::Key_Control);
  ASSERT_TRUE(form.FreqListBox->isVisible());
  // The band of the field's frequency is the entry selected.
  ASSERT_NE(form.FreqListBox->currentItem(), nullptr);
  EXPECT_DOUBLE_EQ(form.FreqListBox->currentItem()->text().toDouble(), GetBandFromFreq(7.025));

  // The entries are band values as text, so the 20M entry is found from the band of 14.1, a
  // frequency inside that band. Exactly one match is required before it is chosen.
  const QList<QListWidgetItem*> twenty =
      form.FreqListBox->findItems(QString::number(GetBandFromFreq(14.1)), Qt::MatchExactly);
  ASSERT_EQ(twenty.size(), 1);
  form.FreqListBox->setCurrentItem(twenty[0]);
  // Return takes the selected entry and closes the list. The field was at 7.025, so both bands
  // have to move from 40M to 20M.
  QTest::keyClick(form.FreqListBox, Qt::Key_Return);
  EXPECT_FALSE(form.FreqListBox->isVisible());
  EXPECT_EQ(form.Editor.FieldText("BandADIF"), "20M");
  EXPECT_EQ(form.Editor.FieldText("BandADIF_Rx"), "20M");

  // Esc leaves the frequency as it was.
  QTest::keyPress(freq, Qt::Key_Control);
  QTest::keyClick(form.FreqListBox, Qt::Key_Escape);
  EXPECT_FALSE(form.FreqListBox->isVisible());
  EXPECT_EQ(form.Editor.FieldText("BandADIF"), "20M");
}

TEST_F(QSOManualEntryTest, TheContestNamesComeFromContestADIFDatWhenItIsThere)
{
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkpath("DATA"));
  QFile file(folder.filePath("DATA/ContestADIF.dat"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("CQ-WW-CW\nARRL-DX-SSB\n");
  // Closed before the list is filled, so that both lines are on disk when the editor reads the
  // file.
  file.close();
  auto* names = qobject_cast<QComboBox*>(Editor().FieldEditor("ContestName"));
  ASSERT_NE(names, nullptr);
  // The folder given is the one above DATA. Two lines in the file make two entries, in the order
  // of the file.
  Editor().FillContestNameList(folder.path());
  ASSERT_EQ(names->count(), 2);
  EXPECT_EQ(names->itemText(1), "ARRL-DX-SSB");
  // A folder without the file empties the list; the two names read before must not stay in it.
  Editor().FillContestNameList(folder.filePath("missing"));
  EXPECT_EQ(names->count(), 0);
}

TEST_F(QSOManualEntryTest, InsertPostsAndOpensANewQSOWithTheSameDateTimeFrequenciesAndMode)
{
  TQSOManuallyEntryForm& form = Editor();
  form.Editor.Append();
  // Date and time are set to fixed numbers rather than left at the current moment, so that the
  // carried-over values can be compared exactly.
  form.Editor.SetFieldValue("DateQSO", 45000.0);
  form.Editor.SetFieldValue("TimeQSO", 0.5);
  // A mode chosen on a new QSO moves the frequency to the segment's edge:
  // the frequency comes after it.
  form.Editor.SetFieldValue("Mode", "CW");
  form.Editor.SetFieldValue("Freq", 7.0123);
  Type("Call", "ua1abc");
  Type("Name", "Ivan");
  // Ctrl+Return is pressed in the Name field, so the shortcut has to work from inside an edit and
  // not only from the form.
  QTest::keyClick(form.FieldEditor("Name"), Qt::Key_Return, Qt::ControlModifier);

  // One row and not two: the record opened by the insert is still unsaved and so not in the table.
  ASSERT_EQ(QSOCount(), 1);
  const qint64 key = FModule->LogConnection.QueryValue("SELECT KeyField FROM Log1").toLongLong();
  EXPECT_EQ(Stored(key, "Call").toString(), "UA1ABC");
  EXPECT_EQ(Stored(key, "Name").toString(), "Ivan");
  // The new record carries the previous one's date, time, frequencies and
  // mode, the bands of those frequencies and the mode's reports.
  EXPECT_EQ(form.Editor.State(), dssInsert);
  EXPECT_EQ(form.Editor.FieldText("Call"), "");
  // The record the editor now stands on, not yet posted. Reading it shows what was carried over;
  // Stored could not, as this record has no row yet.
  const TLogDataSet& record = FModule->LogDataSet;
  EXPECT_DOUBLE_EQ(record.FindField("DateQSO")->Value().toDouble(), 45000.0);
  EXPECT_DOUBLE_EQ(record.FindField("TimeQSO")->Value().toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(record.FindField("Freq")->Value().toDouble(), 7.0123);
  EXPECT_DOUBLE_EQ(record.FindField("Freq_Rx")->Value().toDouble(), 7.0123);
  EXPECT_EQ(record.FindField("Mode")->Value().toString(), "CW");
  EXPECT_EQ(record.FindField("BandADIF")->Value().toString(), "40M");
  EXPECT_EQ(record.FindField("BandADIF_Rx")->Value().toString(), "40M");
  EXPECT_EQ(record.FindField("RSTS")->Value().toString(), GetDefaultReport("CW"));
  EXPECT_EQ(record.FindField("RSTR")->Value().toString(), GetDefaultReport("CW"));
}

TEST_F(QSOManualEntryTest, NameAndQTHBeginWithACapitalWhileTyped)
{
  Editor().Editor.Append();
  Type("Name", "ivan");
  Type("QTH", "moscow");
  // County is the counter-check: the same "moscow" stays in lower case there, so the capital
  // belongs to certain fields and is not a rule for all of them.
  Type("County", "moscow");
  EXPECT_EQ(Editor().Editor.FieldText("Name"), "Ivan");
  EXPECT_EQ(Editor().Editor.FieldText("QTH"), "Moscow");
  EXPECT_EQ(Editor().Editor.FieldText("County"), "moscow");
}

TEST_F(QSOManualEntryTest, CtrlSpaceCopiesTheCurrentQSOIntoTheLog)
{
  Editor().Editor.Append();
  Type("Call", "ua1abc");
  // The copy is made from the current QSO, so there has to be a saved one first. The count of one
  // is checked to be sure the second row comes from the shortcut.
  ASSERT_TRUE(Editor().Editor.Save());
  ASSERT_EQ(QSOCount(), 1);
  QTest::keyClick(Editor().FieldEditor("Name"), Qt::Key_Space, Qt::ControlModifier);
  ASSERT_EQ(QSOCount(), 2);
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT COUNT(*) FROM Log1 WHERE Call = 'UA1ABC'").toLongLong(), 2);
}

TEST_F(QSOManualEntryTest, DoubleClicksChooseTheContestAndWriteTheEMail)
{
  // The e-mail window opens over the main window with the main settings.
  QWidget mainForm;
  // Both globals are kept here and put back at the end, because mainForm is a local widget and
  // must not stay registered after the test.
  QWidget* previousMainForm = ApplicationMainForm();
  TQZIniFile* mainIni = MainIniFile();
  SetApplicationMainForm(&mainForm);
  SetMainIniFile(FSettings.get());
  Editor().Editor.Append();
  Editor().Editor.SetFieldText("EMail", "op@example.org");
  // Without the program's list the test gives the dialog its row. The
  // double click is sent directly: the answer waits for the dialog's loop.
  WhenModalShown<TContestIDForm>([](TContestIDForm& Dialog) {
    // Gives the list a single row, makes it the current one and chooses it, which also closes the
    // dialog so that the double click below can return.
    Dialog.Grid()->setRowCount(1);
    Dialog.Grid()->setItem(0, 0, new QTableWidgetItem("CQ-WW-CW"));
    Dialog.Grid()->setCurrentCell(0, 0);
    Dialog.ChooseCurrent();
  });
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
  QApplication::sendEvent(Editor().FieldEditor("ContestName"), &doubleClick);
  QTest::mouseDClick(Editor().FieldEditor("EMail"), Qt::LeftButton);
  EXPECT_EQ(Editor().Editor.FieldText("ContestName"), "CQ-WW-CW");
  // The mail window is looked up as a child of the main window, which therefore owns it and
  // deletes it when the test ends.
  const TSMTPForm* mail = mainForm.findChild<TSMTPForm*>();
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->ToEdit->text(), "op@example.org");
  SetMainIniFile(mainIni);
  SetApplicationMainForm(previousMainForm);
}

// A QSO saved from the editor keeps its QSL dates empty: the date boxes
// show a date even for an empty field, and it must not reach the log.
TEST_F(QSOManualEntryTest, EmptyQSLDatesStayEmptyWhenTheQSOIsSaved)
{
  Editor().Editor.Append();
  Type("Call", "ua1abc");
  Type("Name", "ivan");
  ASSERT_TRUE(Editor().Editor.Save());
  const qint64 key = FModule->LogConnection.QueryValue("SELECT KeyField FROM Log1").toLongLong();
  for (const char* field : {"QSLR_Date", "QSLS_Date"}) {
    const QVariant value = Stored(key, field);
    // Null and zero both count as an empty date.
    EXPECT_TRUE(value.isNull() || value.toDouble() == 0) << field << " " << value.toString().toStdString();
  }
}

TEST_F(QSOManualEntryTest, InsertWithAnEmptyCallCreatesNothing)
{
  TQSOManuallyEntryForm& form = Editor();
  form.Editor.Append();
  Type("Name", "Ivan");
  // The call is the one thing missing. The insert has to stop before posting and keep the same
  // unsaved record, with the name typed so far.
  form.InsertClick();
  EXPECT_EQ(QSOCount(), 0);
  EXPECT_EQ(form.Editor.State(), dssInsert);
  EXPECT_EQ(form.Editor.FieldText("Name"), "Ivan");
}

TEST_F(QSOManualEntryTest, AFrequencyOfAnotherBandMovesTheBandAndWithAutoRXTheReceivePair)
{
  struct TCase {
    bool AutoRX;
    const char* BandRX;  // the receive band afterwards
  };
  // Both cases start with 14.025 in both frequencies and then move only the transmit one to 7.025.
  // With the option on, the receive band follows to 40M; with it off, it stays at 20M.
  for (const TCase& c : {TCase{true, "40M"}, TCase{false, "20M"}}) {
    TQSOManuallyEntryForm& form = Editor();
    // Set in each round, since the same editor serves both cases and would otherwise keep the
    // option of the round before.
    form.AutoSetFreqBandRXMenu->setChecked(c.AutoRX);
    form.Editor.Append();
    form.Editor.SetFieldValue("Freq", 14.025);
    form.Editor.SetFieldValue("Freq_Rx", 14.025);
    form.Editor.SetFieldValue("Freq", 7.025);
    EXPECT_EQ(form.Editor.FieldText("BandADIF"), "40M") << c.AutoRX;
    EXPECT_EQ(form.Editor.FieldText("BandADIF_Rx"), c.BandRX) << c.AutoRX;
    // Drops the unsaved record, so that the next round's Append starts a new one and nothing
    // reaches the log.
    form.Editor.Cancel();
  }
}

TEST_F(QSOManualEntryTest, APrintedQSOShowsQSLPrintedAndCanBeCleared)
{
  // The row is inserted past the editor, straight through the module's insert command, which
  // returns the key. The data set is reopened afterwards so that the editor opens on it.
  ResetInsertParameters();
  SetValue(*FModule, "Call", "DL1AA");
  SetValue(*FModule, "PrintQueue", "P");
  const qint64 key = FModule->ExecuteInsertLogCommand();
  FModule->LogDataSetOpenAndSort(false);
  TQSOManuallyEntryForm& form = Editor();
  EXPECT_EQ(form.SetPrintQueueComboBox->currentText(), "QSL printed");

  // The choice changes only the record; it is SaveClick that brings the empty mark into the log.
  // The box then has no entry selected, index -1, instead of another text.
  form.Editor.ChoosePrintQueue(pqcClear);
  form.SaveClick();
  EXPECT_EQ(Stored(key, "PrintQueue").toString(), "");
  EXPECT_EQ(form.SetPrintQueueComboBox->currentIndex(), -1);
}

TEST_F(QSOManualEntryTest, ClosingCancelsAPendingEdit)
{
  ResetInsertParameters();
  SetValue(*FModule, "Call", "DL1AA");
  SetValue(*FModule, "Name", "Hans");
  const qint64 key = FModule->ExecuteInsertLogCommand();
  FModule->LogDataSetOpenAndSort(false);
  // One typed letter has to be enough to take the record from browsing to editing; otherwise there
  // would be no pending edit to cancel.
  Type("Name", "x");
  ASSERT_EQ(Editor().Editor.State(), dssEdit);
  Editor().close();
  // Checked in both places: the log row was not written, and the data set went back to the stored
  // name instead of keeping the typed letter.
  EXPECT_EQ(Stored(key, "Name").toString(), "Hans");
  EXPECT_EQ(FModule->LogDataSet.FindField("Name")->Value().toString(), "Hans");
}

TEST_F(QSOManualEntryTest, AClickIntoTheStartAndQSLDatesSelectsTheFirstCharacterAndTheirCalendarsAreTopMost)
{
  for (const char* field : {"DateQSO", "TimeQSO", "QSLR_Date", "QSLS_Date"}) {
    // A date or time edit holds an inner line edit that receives the mouse, so the click has to be
    // sent there.
    auto* line = Editor().FieldEditor(field)->findChild<QLineEdit*>();
    // The click lands 10 pixels from the right edge, far from the first character. A selection
    // starting at 0 with a length of one can then only come from the editor's own handling.
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 10, line->height() / 2));
    EXPECT_EQ(line->selectionStart(), 0) << field;
    EXPECT_EQ(line->selectedText().size(), 1) << field;
  }
  // The end date is not one of them.
  auto* end = Editor().FieldEditor("DateQSO_Off")->findChild<QLineEdit*>();
  QTest::mouseClick(end, Qt::LeftButton, {}, QPoint(end->width() - 10, end->height() / 2));
  EXPECT_FALSE(end->hasSelectedText());

  // TimeQSO is left out here, as a time has no calendar. The flag is looked for on the calendar's
  // window, because that is the pop-up shown on screen, not the calendar widget inside it.
  for (const char* field : {"DateQSO", "QSLR_Date", "QSLS_Date"}) {
    auto* date = qobject_cast<QDateEdit*>(Editor().FieldEditor(field));
    ASSERT_NE(date->calendarWidget(), nullptr) << field;
    EXPECT_TRUE(date->calendarWidget()->window()->windowFlags() & Qt::WindowStaysOnTopHint) << field;
  }
}

TEST_F(QSOManualEntryTest, ListsDropDownWhileTypedIntoUntilTheFirstInsert)
{
  TQSOManuallyEntryForm& form = Editor();
  form.Editor.Append();
  auto* band = qobject_cast<QComboBox*>(form.FieldEditor("BandADIF"));
  // Clears the band, types "2" and tells whether a list of suggestions came up. The list is hidden
  // again so that one left open cannot count for the next call.
  const auto dropsDown = [band] {
    band->setFocus();
    band->lineEdit()->clear();
    QTest::keyClicks(band->lineEdit(), "2");
    // Without automatic drop-down the completer may have no list at all.
    QAbstractItemView* list = band->completer()->popup();
    const bool shown = list != nullptr && list->isVisible();
    if (list != nullptr) {
      list->hide();
    }
    return shown;
  };
  EXPECT_TRUE(dropsDown());
  form.Editor.SetFieldValue("Freq", 14.025);
  // Without a call InsertClick would create nothing, and the state after the first insert would
  // never be reached.
  Type("Call", "ua1abc");
  form.InsertClick();
  ASSERT_EQ(QSOCount(), 1);
  EXPECT_FALSE(dropsDown());
}

TEST_F(QSOManualEntryTest, AChangedDateEditFormatReachesTheOpenEditorOnlyWhenItChanged)
{
  // The formats read again (after the settings dialog) and an edit-format
  // item of the main menu each tell the open editor.
  RegisterQSOManuallyEntryForm(nullptr, nullptr, nullptr);
  ResetInsertParameters();
  SetValue(*FModule, "Call", "DL1AA");
  FModule->ExecuteInsertLogCommand();
  FModule->LogDataSetOpenAndSort(false);
  auto* date = qobject_cast<QDateEdit*>(Editor().FieldEditor("DateQSO"));
  ASSERT_EQ(Editor().Editor.State(), dssBrowse);

  // Menu item 5 stands for yyyy-MM-dd and item 2, used below, for dd-MM-yy.
  DisplayFormats().DateEditMenuName = "SetTimeEditFormatMenu5";
  ShowDateEditFormatInEditor();
  EXPECT_EQ(date->displayFormat(), "yyyy-MM-dd");
  // Showing a new format puts the browsed record into edit. That is why the editor must be left
  // alone when the format is the same, and why the edit is cancelled before the repeated call.
  EXPECT_EQ(Editor().Editor.State(), dssEdit);
  // Read again unchanged, a browsed record stays browsed.
  Editor().Editor.Cancel();
  ShowDateEditFormatInEditor();
  EXPECT_EQ(Editor().Editor.State(), dssBrowse);

  DisplayFormats().DateEditMenuName = "SetTimeEditFormatMenu2";
  ShowDateEditFormatInEditor();
  EXPECT_EQ(date->displayFormat(), "dd-MM-yy");
  // The QSL dates take the new format too, not just the start date checked above.
  EXPECT_EQ(qobject_cast<QDateEdit*>(Editor().FieldEditor("QSLS_Date"))->displayFormat(), "dd-MM-yy");

  // The formats are global, so they go back to their defaults for the tests that follow.
  DisplayFormats() = TDisplayFormats();
}

TEST_F(QSOManualEntryTest, ADoubleClickedRowAndTheGridsEditOpenTheEditorOnThatQSOWhichFitsTheScreen)
{
  for (const char* call : {"DL1AA", "DL2BB", "DL3CC"}) {
    ResetInsertParameters();
    SetValue(*FModule, "Call", call);
    FModule->ExecuteInsertLogCommand();
  }
  FModule->LogDataSetOpenAndSort(false);
  // No main window: the editor opens on its own.
  SetHotKeyCommands(nullptr);
  // The grid opens the editor itself, so it gets the module, the saver and the settings through
  // these providers and not through Editor().
  RegisterQSOManuallyEntryForm([this] { return FModule.get(); }, [this] { return FSave.get(); },
                               [this] { return FView.get(); });
  std::unique_ptr<TGridForm> grid = std::make_unique<TGridForm>(*FModule, FView.get());
  grid->show();
  grid->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
  auto* table = grid->findChild<QTableView*>("GridLog");
  // The rows have to be loaded before they can be clicked; rows 0 to 2 are the three inserted
  // above.
  ASSERT_TRUE(WaitForGridRows(*static_cast<const TLogGridModel*>(table->model()), 0, 2));
  const auto currentCall = [this] { return FModule->LogDataSet.FindField("Call")->Value().toString(); };

  const QModelIndex second = table->model()->index(1, 0);
  table->setCurrentIndex(second);
  // Taken from the data set, which follows the grid's current row, so the test does not depend on
  // the order in which the grid sorts the calls.
  const QString secondCall = currentCall();
  // A table view receives its mouse events on the viewport, and visualRect gives positions in the
  // viewport's coordinates.
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(second).center());
  // Takes over the editor that the grid opened, so that TearDown deletes it even if a check below
  // ends the test.
  FEditor = QSOManuallyEntryForm();
  ASSERT_NE(FEditor, nullptr);
  EXPECT_EQ(FEditor->Editor.FieldText("Call"), secondCall);
  // A double click only shows the QSO: the record is browsed and not yet being edited.
  EXPECT_EQ(FEditor->Editor.State(), dssBrowse);
  // All of the window and its buttons are on a 1366x768 screen.
  const QRect screen = FEditor->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(FEditor->frameGeometry())) << FEditor->height();
  for (auto* button : FEditor->findChildren<QPushButton*>()) {
    if (button->text().startsWith("Save")) {
      // The button's place is translated into the editor's coordinates, since it may sit inside a
      // panel, and its whole area has to lie inside the window.
      EXPECT_TRUE(FEditor->rect().contains(QRect(button->mapTo(FEditor.data(), QPoint(0, 0)), button->size())));
    }
  }
  FEditor->close();
  // Lets the closing finish. The global pointer has to be null before the next step, or the menu
  // item could reach the old window instead of opening a new one.
  QCoreApplication::processEvents();
  ASSERT_EQ(QSOManuallyEntryForm(), nullptr);

  table->setCurrentIndex(table->model()->index(2, 0));
  const QString thirdCall = currentCall();
  // A different call in the third row makes sure that the check after "Edit QSO" cannot pass on
  // the QSO shown before.
  ASSERT_NE(thirdCall, secondCall);
  // A place kept from a taller screen still shows the whole window.
  FView->WriteInteger("QSOManuallyEntryForm", "Top", 478);
  QAction* edit = MenuAction(grid->MainPopupMenu(), "Edit QSO");
  ASSERT_NE(edit, nullptr);
  edit->trigger();
  FEditor = QSOManuallyEntryForm();
  ASSERT_NE(FEditor, nullptr);
  EXPECT_TRUE(screen.contains(FEditor->frameGeometry())) << FEditor->y() << "+" << FEditor->height();
  EXPECT_EQ(FEditor->Editor.FieldText("Call"), thirdCall);
  // Opened from the menu item, the editor has to be ready for typing in the Call field.
  EXPECT_EQ(FEditor->focusWidget(), FEditor->FieldEditor("Call"));
  grid.reset();
}

}  // namespace
