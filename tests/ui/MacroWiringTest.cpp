// The macro language wired into Zelqo3: its variables read the real QSO
// entry, the hot-key text commands run their groups on the radio pair, and
// the radio's "Open CW/PTT Port" item follows its lines.

#include "Utils/IniFile.h"
#include "app/MacroHooksRegistration.h"
#include "app/ProgramHotKeyCommands.h"
#include "app/RadioHooks.h"
#include "logstore/FieldTags.h"
#include "platform/KeyboardState.h"
#include "station/MacroSettings.h"
#include "station/Macros.h"
#include "station/Trx.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/EntryRadio.h"
#include "ui/HotKeyCommands.h"
#include "ui/QSOEntryLogic.h"
#include "ui/gui/QSOEntryForm.h"

#include <QAction>

namespace {

class MacroWiring : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    RegisterRadioHooks();
    FProgramLinks.Radios = &FRadioLinks;
    FProgramLinks.CWLines = &Lines;
    RegisterMacroHooks(Macros);
    SetHotKeyCommands(&HotKeys);
  }
  void TearDown() override
  {
    TProgramRun::TearDown();
    SetHotKeyCommands(nullptr);
    ProgramKeyboardState().Reset();
  }

  TProgramMacroContext Macros;
  TProgramHotKeyCommands ProgramHotKeys{Macros};
  TMainHotKeyCommands HotKeys{ProgramHotKeys};
  TProgramCWLines Lines;
  TProgramRadioLinks FRadioLinks;
};

TEST_F(MacroWiring, VariablesReadTheEntryAndGroupsRunOnTheRadio)
{
  Start();
  TQSOEntryForm* entry = QSOEntryForm();
  ASSERT_NE(entry, nullptr);
  QStringList fields;
  entry->GetVisibleLogFields(fields);
  ASSERT_TRUE(fields.contains(QStringLiteral("Name"))) << fields.join(u',').toStdString();
  QString text = QStringLiteral("[NAME] [NOSUCHFIELD]K");
  ExpandMacroVariables(text, Macros);
  EXPECT_EQ(text, QStringLiteral("OM K"));
  // A typed value is text, never a command.
  entry->SetTextForEditForLogField(GetFieldTagIndex(QStringLiteral("Name")), QStringLiteral("[TX]Hans"), false, true);
  text = QStringLiteral("[NAME]");
  ExpandMacroVariables(text, Macros);
  EXPECT_EQ(text, QStringLiteral("TXHans"));

  ASSERT_NE(Trx(), nullptr);
  DoKeyCommand(QStringLiteral("[SETFREQ:7010]"));
  EXPECT_EQ(Trx()->Active()->TrxFreqTx(), 7010000u);

  QAction* item = FForm->findChild<QAction*>(QStringLiteral("Radio1OpenCloseCWPTTMenu"));
  ASSERT_NE(item, nullptr);
  Trx()->GetData(1)->OpenCwPtt();
  EXPECT_EQ(item->text(), QStringLiteral("Open CW/PTT Port"));  // no line configured
}

}  // namespace
