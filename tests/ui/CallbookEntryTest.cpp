// Callbook results reach the real QSO entry window (offscreen) through the
// program's side of the callbooks.

#include "Utils/GlobalTypes.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "app/CallbookHooks.h"
#include "online/CallbookLookup.h"
#include "online/eQSLSearch.h"
#include "online/gui/HamQTHForm.h"
#include "tests/online/CallbooksPeer.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/gui/MainFormSubsystems.h"
#include "ui/gui/QSOManuallyEntryForm.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

class CallbookEntry : public TQSOEntryFixture {
protected:
  void SetUp() override
  {
    TQSOEntryFixture::SetUp();
    RegisterCallbookHooks();
    Values.Name = QStringLiteral("John");
    Values.QTH = QStringLiteral("Boston");
    Values.WWLoc = QStringLiteral("FN42AA");
    Values.Via = QStringLiteral("W1XYZ");
  }
  QString Field(int Ident) { return Form().GetTextFromEditForLogField(Ident); }

  TProgramCallbookEntry Entry;
  TCallbookValues Values;
};

TEST_F(CallbookEntry, EmptyLinesFilledTypedOnesKept)
{
  Form().CallEdit->SetText(QStringLiteral("K1ABC"));
  Form().SetTextForEditForLogField(cbfName, QStringLiteral("Johnny"), false, false);
  CopyIntoQSOEntry(Entry, QStringLiteral("K1ABC"), true, Values);
  EXPECT_EQ(Field(cbfName), QStringLiteral("Johnny"));
  EXPECT_EQ(Field(cbfQTH), QStringLiteral("Boston"));
  EXPECT_EQ(Field(cbfWWLoc), QStringLiteral("FN42AA"));
  // "Insert in log" replaces what is there.
  InsertIntoQSOEntry(Entry, QStringLiteral("K1ABC"), true, Values);
  EXPECT_EQ(Field(cbfName), QStringLiteral("John"));
}

TEST_F(CallbookEntry, PortableOrChangedCallsGetNoLocationOrNothing)
{
  ASSERT_NE(Form().MenuItem(QStringLiteral("CheckPortableMenu")), nullptr);
  Form().MenuItem(QStringLiteral("CheckPortableMenu"))->setChecked(true);
  Form().CallEdit->SetText(QStringLiteral("K1ABC/P"));
  CopyIntoQSOEntry(Entry, QStringLiteral("K1ABC/P"), true, Values);
  EXPECT_EQ(Field(cbfName), QStringLiteral("John"));
  EXPECT_EQ(Field(cbfQTH), QString());
  EXPECT_EQ(Field(cbfWWLoc), QString());
  // A result for a call the operator has since changed is not copied.
  Form().CallEdit->SetText(QStringLiteral("W2XYZ"));
  Form().SetTextForEditForLogField(cbfName, QString(), false, false);
  CopyIntoQSOEntry(Entry, QStringLiteral("K1ABC/P"), true, Values);
  EXPECT_EQ(Field(cbfName), QString());
}

// The manual editor's look-up asks the callbooks checked in its button's
// menu (here eQSL alone, which needs no log-in) and fills the empty fields.
TEST_F(CallbookEntry, ManualEditorAsksTheCheckedCallbooks)
{
  TCallbooksPeer peer;
  ASSERT_TRUE(peer.Listening);
  FSettings->WriteString(QStringLiteral("eQSLSearch"), QStringLiteral("MemberAddress"), peer.Base());
  SetMainIniFile(FSettings.get());
  eQSLSearchService().Reset();
  TQSOManuallyEntryForm editor(*FModule, *FSave, FView.get());
  editor.Editor.Append();
  editor.Editor.SetFieldText(QStringLiteral("Call"), QStringLiteral("DL1ABC"));
  EXPECT_TRUE(editor.QRZRUMenu->isChecked() && editor.QRZCOMMenu->isChecked() && editor.HamQTHMenu->isChecked());
  EXPECT_FALSE(editor.eQSLMenu->isChecked());
  for (QAction* item : {editor.QRZRUMenu, editor.QRZCOMMenu, editor.HamQTHMenu}) {
    item->setChecked(false);
  }
  editor.FindInInternetButton->click();
  EXPECT_EQ(peer.Count(QStringLiteral("/Member.cfm")), 0);
  EXPECT_TRUE(editor.Editor.FieldText(QStringLiteral("Name")).isEmpty());

  editor.eQSLMenu->setChecked(true);
  editor.FindInInternetButton->click();
  EXPECT_EQ(peer.Count(QStringLiteral("/Member.cfm?DL1ABC")), 1);
  EXPECT_EQ(editor.Editor.FieldText(QStringLiteral("Name")), QStringLiteral("Hans Müller"));
  EXPECT_EQ(editor.Editor.FieldText(QStringLiteral("QTH")), QStringLiteral("Berlin"));
  SetMainIniFile(nullptr);
}

// The window menu's QRZ.com, QRZ.ru and HamQTH items put the active call into
// the window they open and search it (without a login the search stops at
// the login message); other items and an empty call search nothing.
TEST_F(CallbookEntry, WindowMenuSearchesTheActiveCallInTheCallbookWindow)
{
  std::unique_ptr<QWidget> window(CreateFormByClassName(QStringLiteral("THamQTHForm"), nullptr));
  ASSERT_NE(HamQTHForm(), nullptr);
  struct TCase {
    const char* Menu;
    const char* Call;
    const char* Shown;  // the window's call box afterwards
    bool Searched;
  };
  for (const TCase& c : {TCase{"ClockMenu", "K1ABC", "", false}, TCase{"HamQTHMenu", "", "", false},
                         TCase{"HamQTHMenu", "K1ABC", "K1ABC", true}}) {
    TestMessages().Clear();
    ActiveCall().SetQSOEntryCall(QLatin1String(c.Call));
    SearchActiveCallInCallbookWindow(QLatin1String(c.Menu));
    EXPECT_EQ(HamQTHForm()->CallEdit->text(), QLatin1String(c.Shown)) << c.Menu << c.Call;
    EXPECT_EQ(TestMessages().AllText().contains(QStringLiteral("HamQTH is blank")), c.Searched) << c.Menu << c.Call;
  }
  ActiveCall().SetQSOEntryCall(QString());
}
