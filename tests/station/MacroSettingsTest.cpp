// The key scheme of a macro button and its editor: the "[RX]" rule with its
// warning, "[LF]" line breaks, modifier variants, and what the editor
// writes for Apply, OK and Cancel.

#include "Utils/IniFile.h"
#include "controls/gui/ColorButtonQZ.h"
#include "station/MacroSettings.h"
#include "station/gui/MacrosSetupForm.h"
#include "tests/support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Every test starts with an empty ini file in its own temporary folder, so no key carries over
// from one test to the next.
class MacroSettingsFileTest : public testing::Test {
protected:
  QTemporaryDir Dir;
  // File takes its path from Dir, so Dir has to be declared first. It is also destroyed last,
  // which keeps the folder there while File still exists.
  TQZIniFile File{Dir.path() + QStringLiteral("/CWMachine.ini")};
  const QString Section = QStringLiteral("CWMacros");
};

TEST_F(MacroSettingsFileTest, RXRuleCutsAndWarns)
{
  // The lines are stored as one text with "[LF]" between them, and what follows "[RX]" is dropped.
  // In the third case "[TX]CQ", "[RX]", "more" becomes "[TX]CQ[LF][RX]", so the last line goes
  // together with its break. The lower-case "[rx]" does not count as the macro and cuts nothing.
  struct TCase {
    QStringList Lines;
    const char* Stored;
    bool Warned;
  } const cases[] = {
      {{"[TX]CQ[RX] TEST"}, "[TX]CQ[RX]", true},
      {{"[TX]CQ[RX]"}, "[TX]CQ[RX]", false},
      {{"[TX]CQ", "[RX]", "more"}, "[TX]CQ[LF][RX]", true},
      {{"CQ [rx] on"}, "CQ [rx] on", false},
  };
  for (const TCase& c : cases) {
    // The message recorder is shared, so it is emptied for each case. Otherwise the warning of the
    // first case would be counted in the second, which expects none.
    TestMessages().Clear();
    WriteMacroText(&File, Section, "F1", c.Lines, 0);
    EXPECT_EQ(File.ReadString(Section, "F1", ""), QString::fromUtf8(c.Stored)) << c.Stored;
    // This has to be an ASSERT, because the checks below index the first message and need it to
    // exist.
    ASSERT_EQ(TestMessages().Count(), c.Warned ? 1u : 0u) << c.Stored;
    if (c.Warned) {
      EXPECT_TRUE(TestMessages().Messages()[0].Text.endsWith("All text after macros [RX] was deleted!"));
      EXPECT_EQ(TestMessages().Messages()[0].Caption, "Warning!");
    }
  }
  // A text stored by hand past its "[RX]" reads back cut, with the warning.
  TestMessages().Clear();
  // Writing through the ini file itself goes round WriteMacroText, the function that would have
  // cut the text before storing it.
  File.WriteString(Section, "F2", "A[LF][RX]B");
  QStringList lines;
  ReadMacroText(&File, Section, "F2", lines, 0);
  EXPECT_EQ(lines, (QStringList{"A", "[RX]"}));
  EXPECT_EQ(TestMessages().Count(), 1u);
  // ReadMacroString gives the stored text uncut. It also shows that the cutting read above left
  // the file as it was.
  EXPECT_EQ(ReadMacroString(&File, Section, "F2", 0), "A[LF][RX]B");
}

TEST_F(MacroSettingsFileTest, LinesRoundTripAndVariantsStayApart)
{
  WriteMacroText(&File, Section, "F3", {"CQ TEST", "DE [MYCALL]"}, mkAlt);
  EXPECT_EQ(File.ReadString(Section, "F3ALT", ""), "CQ TEST[LF]DE [MYCALL]");
  QStringList lines;
  // The extra mkLeftAlt bit does not change the variant: the text stored under "F3ALT" is found
  // again.
  ReadMacroText(&File, Section, "F3", lines, mkAlt | mkLeftAlt);
  EXPECT_EQ(lines, (QStringList{"CQ TEST", "DE [MYCALL]"}));
  // The list still holds the two Alt lines here. A variant without a text has to empty it, or the
  // caller would show the text of another variant.
  ReadMacroText(&File, Section, "F3", lines, 0);
  EXPECT_TRUE(lines.isEmpty());
  // With Ctrl and Shift together the caption is stored for Ctrl alone. Reading it for Shift
  // therefore gives the default passed in, "F3".
  WriteMacroCaption(&File, Section, "F3", "Test", mkCtrl | mkShift);
  EXPECT_EQ(ReadMacroCaption(&File, Section, "F3", "F3", mkCtrl), "Test");
  EXPECT_EQ(ReadMacroCaption(&File, Section, "F3", "F3", mkShift), "F3");
  EXPECT_EQ(ReadMacroColor(&File, Section, "F3", 0), clBtnFace);
  TFontQZ font;
  ReadMacroFont(&File, Section, "F3", font, 0);
  EXPECT_EQ(font, DefaultMacroFont());
  EXPECT_EQ(DefaultMacroFont().Name, "MS Sans Serif");
  // Unlike the key suffix, which names one modifier, this conversion keeps both.
  EXPECT_EQ(GetShiftStateFromKeys(mkCtrl | mkShift), Qt::ControlModifier | Qt::ShiftModifier);
}

class MacrosSetupFormTest : public MacroSettingsFileTest {
protected:
  // The editor works on the fixture's File through a plain pointer, so a test can seed keys before
  // opening it and read the result afterwards. "[TX]CQ[RX]" is the default text shown for a
  // variant that has none.
  std::unique_ptr<TMacrosSetupForm> Form(const QString& Ident)
  {
    auto form =
        std::make_unique<TMacrosSetupForm>(nullptr, DefaultMacroFont(), "[TX]CQ[RX]", Ident, Ident, Section, &File);
    form->show();
    return form;
  }
  QStringList Keys()
  {
    // ReadSection delivers "key=value" strings. The part before the first "=" is kept and sorted,
    // so the comparisons do not depend on the order in the file.
    QStringList pairs, keys;
    File.ReadSection(Section, pairs);
    for (const QString& pair : pairs) {
      keys << pair.section(u'=', 0, 0);
    }
    keys.sort();
    return keys;
  }
};

TEST_F(MacrosSetupFormTest, AltVariantWritesOnlyAltKeys)
{
  File.WriteString(Section, "F1", "plain");
  auto form = Form("F1");
  EXPECT_EQ(form->MacrosMemo->toPlainText(), "plain");
  // Index 2 is the Alt variant, as the keys written below show. The change reloads the memo, so
  // the "plain" text of the unmodified key disappears from it.
  form->ShiftKeyComboBox->setCurrentIndex(2);
  EXPECT_EQ(form->MacrosMemo->toPlainText(), "[TX]CQ[RX]");  // the default for an empty variant
  form->MacrosMemo->setPlainText("A\nB");
  form->ButtonCaptionEdit->setText("Alt one");
  form->ApplyButtonClick();
  // "F1" is the key seeded above. Apply adds the four Alt keys, colour and font included, although
  // the test changed just the text and the caption.
  EXPECT_EQ(Keys(), (QStringList{"F1", "F1ALT", "F1CaptionALT", "F1ColorALT", "F1FontALT"}));
  EXPECT_EQ(File.ReadString(Section, "F1", ""), "plain");
  EXPECT_EQ(File.ReadString(Section, "F1ALT", ""), "A[LF]B");
}

TEST_F(MacrosSetupFormTest, TXWritesOnlyItsFontAndCancelWritesNothing)
{
  {
    // The inner block destroys this form before the next one opens on the same file.
    auto form = Form("TX");
    EXPECT_FALSE(form->MacrosMemo->isEnabled());
    EXPECT_FALSE(form->ButtonCaptionEdit->isEnabled());
    EXPECT_EQ(form->FontButton->text(), "Font");
    form->findChild<QPushButton*>("OKButton")->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
  }
  EXPECT_EQ(Keys(), (QStringList{"TXFont"}));
  auto form = Form("F2");
  // The form has an unsaved change when Cancel is clicked, so the unchanged key list proves that
  // it was discarded.
  form->MacrosMemo->setPlainText("changed");
  form->findChild<QPushButton*>("CancelButton")->click();
  EXPECT_EQ(Keys(), (QStringList{"TXFont"}));
}

TEST_F(MacrosSetupFormTest, HelpLinesInsertTheirMacro)
{
  // A help line reads "macro - explanation", and the part before " - " is inserted. That part may
  // hold several groups, as in "[RX:SC], [RX:FC]", or no brackets at all, as in "<".
  struct TCase {
    const char* Line;
    const char* Inserted;
  } const cases[] = {
      {"[TX] - start transmission", "[TX]"},
      {"[RX:SC], [RX:FC] - usable combination S,C,F", "[RX:SC], [RX:FC]"},
      {"[field name] - text from QSOEntry window for filed", "[field name]"},
      {"< - increase CW speed 20 cpm", "<"},
      {"DX [KHZ] [CALL] - send spot", "DX [KHZ] [CALL]"},
      {"REJECT/ANNOUNCE - Set a filter line for announce", "REJECT/ANNOUNCE"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TMacrosSetupForm::InsertedText(c.Line), QString::fromUtf8(c.Inserted)) << c.Line;
  }
  auto form = Form("F4");
  form->MacrosMemo->setPlainText("CQ  K");
  QTextCursor cursor = form->MacrosMemo->textCursor();
  // Position 3 lies between the two spaces of "CQ  K", so the insertion must leave one space on
  // either side.
  cursor.setPosition(3);
  form->MacrosMemo->setTextCursor(cursor);
  form->MacrosCategoryComboBox->setCurrentText("My data macros");
  form->InsertHelpLine(0);
  EXPECT_EQ(form->MacrosMemo->toPlainText(), "CQ [MYCALL] K");
  // The cursor stays in front of the inserted macro. Behind its eight characters it would stand at
  // 11.
  EXPECT_EQ(form->MacrosMemo->textCursor().position(), 3);
}

}  // namespace
