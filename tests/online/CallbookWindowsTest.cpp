// The windows of HamQTH, the eQSL member look-up, the Russian QRZ callbook
// and the user lists under the offscreen platform, fed by look-ups against
// the loopback fake (tests/online/callbooks_peer.py).

#include "tests/online/CallbookPeerTest.h"

#include "online/ServiceUsers.h"
#include "online/gui/DownloadServiceUsersForm.h"
#include "online/gui/HamQTHForm.h"
#include "online/gui/QRZRUForm.h"
#include "online/gui/eQSLSearchForm.h"

#include "controls/gui/StringGridQZ.h"
#include "tests/online/NoOnlineWindowHost.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <map>

// Members are built in the order written here: Entry refers into Host, and the three form peers
// keep working with Host while a test runs. Host therefore has to stay first, which also makes it
// the last to be destroyed.
class CallbookWindows : public TCallbookPeerTest {
protected:
  // A main program whose QSO entry records what it is given.
  class THost final : public TNoOnlineWindowHost {
  public:
    TCallbookEntry& Entry() override { return Recorded; }
    TRecordingEntry Recorded;
  };

  THost Host;
  TRecordingEntry& Entry = Host.Recorded;
  TQRZRUFormPeer QRZru{Host};
  THamQTHFormPeer HamQTH{Host};
  TeQSLSearchFormPeer eQSL{Host};
};

TEST_F(CallbookWindows, QRZruGridShowsTheAnswerAndClearsEveryRow)
{
  auto form = std::make_unique<TQRZRUForm>(QRZru);
  form->PhotoPanelMenu->setChecked(false);
  Run<TGetCallDataFromQRZruThread>(QRZru, Entry, User, false, QStringLiteral("UA3ABC"), Password);
  EXPECT_EQ(form->DataGrid->RowCount(), cQRZruRows);
  EXPECT_EQ(form->Caption(), cQRZruDisplayName + QStringLiteral(": UA3ABC"));
  // Cells takes the column first and the row second: (0, 6) is the label of row 6 and (1, 6) the
  // value beside it.
  EXPECT_EQ(form->DataGrid->Cells(0, 6), QStringLiteral("Ename"));
  EXPECT_EQ(form->DataGrid->Cells(1, 6), QStringLiteral("Ivan"));
  EXPECT_EQ(form->DataGrid->Cells(1, 9), QStringLiteral("MO-05"));

  // "Insert in log" takes the English name when its box is checked, and
  // splits the state.
  form->ENameCheckBox->click();
  // The click alone must store the setting; the window is still open, so a write made only on
  // closing would fail here.
  EXPECT_TRUE(View->ReadBool(QStringLiteral("QRZRUForm"), QStringLiteral("ENameCheckBox_Checked"), false));
  Entry.Call = QStringLiteral("UA3ABC");
  form->InsertInLogButtonClick();
  EXPECT_EQ(Entry.Fields[cbfName], QStringLiteral("Ivan"));
  // The window's "MO-05" goes into two fields, cut at the hyphen: MO is the state and 05 the
  // county.
  EXPECT_EQ(Entry.Fields[cbfState], QStringLiteral("MO"));
  EXPECT_EQ(Entry.Fields[cbfCounty], QStringLiteral("05"));

  form->ClearForm(QStringLiteral("gone"));
  // The loop starts at row 1 because ClearForm writes its text into the value cell of row 0, which
  // is checked below.
  for (int row = 1; row < form->DataGrid->RowCount(); ++row) {
    EXPECT_TRUE(form->DataGrid->Cells(1, row).isEmpty()) << row;
  }
  EXPECT_EQ(form->DataGrid->Cells(1, 0), QStringLiteral("gone"));
  EXPECT_EQ(form->Caption(), cQRZruDisplayName);
}

TEST_F(CallbookWindows, MemoWindowsShowLinesAndInsertWhatTheyShow)
{
  auto hamqth = std::make_unique<THamQTHForm>(HamQTH);
  Run<TGetCallDataFromHamQTHThread>(HamQTH, Entry, User, false, QStringLiteral("W1AW"), Password);
  const QString text = hamqth->Memo->toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("nick = Hiram\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("adr_name = a b =  c"))) << text.toStdString();
  EXPECT_EQ(hamqth->CallEdit->text(), QStringLiteral("W1AW"));

  // With text selected the menu offers the copies; the QSO entry gets the
  // trimmed selection.
  QTextCursor cursor = hamqth->Memo->textCursor();
  // The memo begins with "nick = Hiram" and a line break. The label takes positions 0 to 6, so 7
  // to 13 selects the name and the break after it, which gives the trimming something to remove.
  cursor.setPosition(7);
  cursor.setPosition(13, QTextCursor::KeepAnchor);
  hamqth->Memo->setTextCursor(cursor);
  hamqth->BuildCopyMenu();
  QAction* copyToCall = nullptr;
  for (QAction* item : hamqth->MainPopupMenu->actions()) {
    // The loop runs to the end and keeps the last match; with no match the pointer stays null and
    // the assertion stops the test before it is used.
    copyToCall = item->text() == QStringLiteral("Copy to Call") ? item : copyToCall;
  }
  ASSERT_NE(copyToCall, nullptr);
  EXPECT_FALSE(hamqth->FindOnlyHomeCallMenu->isVisible());
  copyToCall->trigger();
  EXPECT_EQ(Entry.Fields[1], QStringLiteral("Hiram"));

  auto eqsl = std::make_unique<TeQSLSearchForm>(eQSL);
  Run<TGetCallDataFromeQSLSearchThread>(eQSL, Entry, QStringLiteral("DL1ABC"), false);
  // State and county are empty in this answer, yet they keep their labelled lines.
  EXPECT_EQ(eqsl->Memo->toPlainText(), QStringLiteral("Name:   Hans Müller\nQTH:    Berlin\nState:  \nCounty: \n"
                                                      "WWLoc:  JO62qm"));
  // The memo is edited so that it differs from the answer. Potsdam can reach the entry only if the
  // button reads the memo's text.
  eqsl->Memo->setPlainText(eqsl->Memo->toPlainText().replace(QStringLiteral("Berlin"), QStringLiteral("Potsdam")));
  Entry.Call = QStringLiteral("DL1ABC");
  eqsl->InsertInLogButtonClick();
  EXPECT_EQ(Entry.Fields[cbfQTH], QStringLiteral("Potsdam"));
  EXPECT_EQ(Entry.Fields[cbfWWLoc], QStringLiteral("JO62qm"));

  // In automatic mode closing hides the eQSL window but frees HamQTH's.
  for (TCallbookMemoForm* form : std::initializer_list<TCallbookMemoForm*>{hamqth.release(), eqsl.get()}) {
    form->AutoShowHideMenu->setChecked(true);
    form->show();
    form->close();
  }
  // A deferred delete waits for an event loop, and none runs here, so the events are delivered by
  // hand before the window pointers are checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(HamQTHForm(), nullptr);
  EXPECT_EQ(eQSLSearchForm(), eqsl.get());
}

TEST_F(CallbookWindows, UsersWindowCountsItsListsAndFindsTheActiveCall)
{
  // QFile creates no folders, so DATA must exist before the lists are written.
  QDir(Folder.path()).mkpath(QStringLiteral("DATA"));
  // The lists differ in line ends and length: three lines with LF, one with CRLF, and an empty
  // one. The caption must count them as 3, 1 and 0.
  const std::pair<TServiceUserList, QByteArray> lists[] = {
      {sulLoTW, "K1ABC\nDL1ABC\nW1AW\n"}, {sulEQSL, "DL1ABC\r\n"}, {sulHamlog, ""}};
  for (const auto& [list, text] : lists) {
    QFile file(ServiceUserListFile(list));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Written before the form is built, which takes the state of its boxes from the settings.
  Main->WriteBool(QStringLiteral("eQSL"), QStringLiteral("AutoLoadUsers"), true);
  TDownloadServiceUsersForm form;
  form.show();
  form.FindUser(QStringLiteral("W1AW"));
  EXPECT_EQ(form.Caption(), QStringLiteral("LoTW: 3/eQSL: 1/Hamlog: 0"));
  EXPECT_TRUE(form.AutoLoadBoxes[sulEQSL]->isChecked());
  EXPECT_FALSE(form.AutoLoadBoxes[sulLoTW]->isChecked());
  // Rows count from 0, so W1AW on the third line is row 2. The eQSL list lacks the call and must
  // have no current row, not a wrong one.
  EXPECT_EQ(form.ListBoxes[sulLoTW]->currentIndex().row(), 2);
  EXPECT_FALSE(form.ListBoxes[sulEQSL]->currentIndex().isValid());
  form.FindUser(QStringLiteral("DL1ABC"));
  EXPECT_EQ(form.ListBoxes[sulLoTW]->currentIndex().row(), 1);
  EXPECT_EQ(form.ListBoxes[sulEQSL]->currentIndex().row(), 0);
  form.AutoLoadBoxes[sulHamlog]->click();
  EXPECT_TRUE(ServiceUsersAutoLoad(sulHamlog));
  // The menu is never opened here, so its signal is sent by hand before the item's text is read.
  emit form.MainPopupMenu->aboutToShow();
  EXPECT_EQ(form.LoadFromInetMenu->text(), QStringLiteral("Load from https://lotw.arrl.org/lotw/lotw1.txt"));
}
