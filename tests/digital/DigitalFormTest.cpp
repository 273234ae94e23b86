// The terminal window under the offscreen platform: the receive pane's line
// limit and call marking, the double-click rules, a macro button.

#include "Utils/ColorFontText.h"
#include "Utils/GlobalVariable.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WidgetProperties.h"
#include "controls/CharAttrArray.h"
#include "controls/gui/ColorButtonQZ.h"
#include "controls/gui/EditQZ.h"
#include "digital/gui/DigitalForm.h"
#include "station/Macros.h"
#include "tests/digital/DigitalFixture.h"
#include "tests/station/CWFakes.h"
#include "tests/support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

class TDigitalFormTest : public TDigitalTest {
protected:
  void SetUp() override
  {
    TDigitalTest::SetUp();
    SetViewIniFile(FView.get());
    FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("DigitalEngine"), etSDC);
    FView->WriteInteger(QStringLiteral("DigitalSetup"), QStringLiteral("SDCPort"), FreeTcpPort());
    FMacros = std::make_unique<TQZIniFile>(FDir.path() + "/INI/DigitalMacros.ini");
    FMacroContext.AnyFile = FMacros.get();
    FOwnCall = MyData.GetCallsign();
    MyData.SetCallsign(QStringLiteral("UA3AAA"));
    FForm = std::make_unique<TDigitalForm>(FMacroContext);
    FForm->show();
  }
  void TearDown() override
  {
    FForm.reset();
    MyData.SetCallsign(FOwnCall);
    SetViewIniFile(nullptr);
    TDigitalTest::TearDown();
  }
  TEditQZ& Rx() { return *FForm->RXWindowMain; }
  const TCharAttr& CharAt(int Line, int Column) { return *Rx().StringListAttr().List()[Line]->GetItem(Column); }

  std::unique_ptr<TQZIniFile> FMacros;
  TFakeMacroContext FMacroContext;
  std::unique_ptr<TDigitalForm> FForm;
  QString FOwnCall;
};

TEST_F(TDigitalFormTest, HeldSelectionKeepsEveryLineThenTrims)
{
  QString lines;
  for (int i = 0; i < 150; ++i) {
    lines += QStringLiteral("line %1\r\n").arg(i);
  }
  FForm->AddCharToRXWindow(QStringLiteral("first\r\n"));
  Rx().SetSelStart(0);
  Rx().SetSelLength(3);
  FForm->AddCharToRXWindow(lines);
  EXPECT_GE(Rx().StringListAttr().Count(), 151) << "the held selection keeps every line";
  Rx().ClearSelection();
  FForm->AddCharToRXWindow(QStringLiteral("x"));
  EXPECT_EQ(Rx().StringListAttr().Count(), RxPaneMaxLines);
  EXPECT_TRUE(Rx().Text().endsWith(QStringLiteral("line 149\r\nx")));
}

TEST_F(TDigitalFormTest, MarksCallsAndTheOwnCall)
{
  FForm->UnderlineSelectForCallMenu->setChecked(true);
  FForm->AddCharToRXWindow(QStringLiteral("CQ DL1ABC DL1ABC dl1abc DE UA3AAA\r\n"));
  EXPECT_TRUE(CharAt(0, 3).FontStyles & fsUnderline) << "first DL1ABC";
  EXPECT_TRUE(CharAt(0, 10).FontStyles & fsUnderline) << "second DL1ABC";
  EXPECT_FALSE(CharAt(0, 17).FontStyles & fsUnderline) << "lower case is no call";
  EXPECT_FALSE(CharAt(0, 0).FontStyles & fsUnderline) << "CQ";
  const TCharAttr& own = CharAt(0, 27);
  EXPECT_EQ(own.FontStyles, TFontStyles(fsBold | fsUnderline));
  EXPECT_EQ(QColor::fromRgb(own.FontColor), QColor(255, 0, 0));
  EXPECT_EQ(FForm->Terminal().LastDecodeCall(), "UA3AAA");
}

TEST_F(TDigitalFormTest, OneWindowAtMostOpensActiveAndQuiet)
{
  RegisterDigitalForm(FMacroContext);
  EXPECT_EQ(CreateFormByClassName(QStringLiteral("TDigitalForm"), nullptr), FForm.get());
  EXPECT_EQ(DigitalForm(), FForm.get());
  EXPECT_TRUE(FForm->Terminal().ActiveDigital());
  EXPECT_EQ(FForm->Terminal().EngineType(), etSDC);
  EXPECT_EQ(FForm->StatusPanels[10]->text(), "Active");
  FForm->close();
  EXPECT_FALSE(FForm->Terminal().ActiveDigital());
  EXPECT_EQ(FForm->Terminal().EngineType(), etNill);
}

TEST(DigitalDoubleClick, RulesFromTheTop)
{
  struct TCase {
    bool Ctrl, Alt, IsCall, Contest;
    TDblClickAction Expected;
  };
  const TCase cases[] = {
      {true, true, true, true, dcaNextCall},       // Ctrl+Alt wins over everything
      {false, false, true, true, dcaCall},         // a plain call, even in a contest
      {false, true, false, false, dcaCall},        // Alt takes any word as the call
      {true, false, true, true, dcaContestCall},   // Ctrl in a contest
      {true, false, false, false, dcaQTH},         // Ctrl without a contest
      {false, false, false, true, dcaReceivedNr},  // a report in a contest
      {false, false, false, false, dcaCopyToPopup},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DblClickAction(c.Ctrl, c.Alt, c.IsCall, c.Contest), c.Expected)
        << c.Ctrl << c.Alt << c.IsCall << c.Contest;
  }
  EXPECT_EQ(TrailingNrChars(QStringLiteral(" 599 014A ")), "014A");
  EXPECT_EQ(CapitalizedWord(QStringLiteral(" mOSCOW ")), "Moscow");
}

TEST_F(TDigitalFormTest, MacroButtonFillsTheTransmitPane)
{
  FMacros->WriteString(QStringLiteral("DigitalMacros"), QStringLiteral("F2"), QStringLiteral("[CALL] DE [MYCALL] K"));
  FForm->SetField(dfCall, QStringLiteral("DL1ABC"));
  FForm->SetButtonCaption(0);
  TColorButtonQZ* button = FForm->findChild<TColorButtonQZ*>(QStringLiteral("MacrosButton_2"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "F2");
  button->click();
  EXPECT_EQ(FForm->TxWindow->Text(), "DL1ABC DE UA3AAA K");

  // Esc typed into the transmit pane reaches the window first.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(FForm->TxWindow, &escape);
  EXPECT_TRUE(FForm->TxWindow->Text().isEmpty());
}

// The receive pane's pop-up sets the panes' fonts and colours, the colour
// of sent text, and moves the macro panel between the top and the bottom.
TEST_F(TDigitalFormTest, ThePopupSetsFontsColoursAndThePlaceOfTheMacroPanel)
{
  RegisterWidgetProperties();
  const auto trigger = [this](const char* Name) {
    QAction* item = FForm->findChild<QAction*>(QLatin1String(Name));
    ASSERT_NE(item, nullptr) << Name;
    item->trigger();
  };
  QFont font(QStringLiteral("DejaVu Sans Mono"), 14);
  font.setUnderline(true);
  WhenModalShown<QFontDialog>([font](QFontDialog& Dialog) {
    Dialog.setCurrentFont(font);
    Dialog.accept();
  });
  trigger("FontTXWindowMenu");
  EXPECT_EQ(FForm->TxWindow->font().pointSize(), 14);
  EXPECT_FALSE(FForm->TxWindow->font().underline()) << "underline marks sent text";
  WhenModalShown<QFontDialog>([font](QFontDialog& Dialog) {
    Dialog.setCurrentFont(font);
    Dialog.accept();
  });
  trigger("FontRXWindowMenu");
  EXPECT_EQ(FForm->RXWindowMain->font().pointSize(), 14);

  const auto answerColor = [](QColor Color) {
    WhenModalShown<QColorDialog>([Color](QColorDialog& Dialog) {
      Dialog.setCurrentColor(Color);
      Dialog.accept();
    });
  };
  answerColor(QColor(0, 0, 128));
  trigger("ColorRXWindowMenu");
  EXPECT_EQ(Rx().palette().color(Rx().backgroundRole()), QColor(0, 0, 128));
  answerColor(QColor(255, 255, 224));
  trigger("ColorTXWindowMenu");
  EXPECT_EQ(FForm->TxWindow->palette().color(FForm->TxWindow->backgroundRole()), QColor(255, 255, 224));
  answerColor(QColor(255, 0, 0));
  trigger("SendTextColorMenu");
  EXPECT_EQ(FView->ReadInteger(QStringLiteral("DigitalForm"), QStringLiteral("SendTextColor"), 0),
            int(QColorToColor(QColor(255, 0, 0))));

  QLayout* layout = FForm->centralWidget()->layout();
  const int top = layout->indexOf(FForm->MacrosPanel);
  trigger("UpDownMacrosPanelMenu");
  EXPECT_EQ(layout->indexOf(FForm->MacrosPanel), layout->count() - 2) << "above the status bar";
  trigger("UpDownMacrosPanelMenu");
  EXPECT_EQ(layout->indexOf(FForm->MacrosPanel), top);
}
