// The QSO entry's popup menu, "Set field", line layout, button panel,
// frequency panel, rotor panel and internal callbook, on a shown window.
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "controls/gui/EditQZ.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "platform/SqliteDatabase.h"
#include "station/Rotor.h"
#include "station/RotorBackEnds.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/RecordingMessageSink.h"
#include "tests/ui/HotKeyFakes.h"
#include "tests/ui/QSOEntryFixture.h"
#include "ui/HotKeyCommands.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/BandModeSelectForm.h"
#include "ui/gui/SetFieldsForm.h"
#include "ui/gui/ValueInputForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

void WhenValueInputShown(const QString& Value)
{
  WhenDialogShown<TValueInputForm>(ValueInputForm, [Value](TValueInputForm& Dialog) {
    Dialog.ValueEdit->setText(Value);
    QTest::keyClick(Dialog.ValueEdit, Qt::Key_Return);
  });
}

// A back end of the test's own that notes its turns.
class TTurnNotingRotor final : public TRotorBackEnd {
public:
  TTurnNotingRotor(const TRotorSettings& Settings, std::vector<int>& Turns) : TRotorBackEnd(Settings), FTurns(Turns) {}
  void Open() override {}
  void Close() override {}
  bool Connected() const override { return true; }
  void Turn(int Degree) override { FTurns.push_back(Degree); }
  void Stop() override {}

private:
  std::vector<int>& FTurns;
};

// Radio 1 holds a connected rotor of Rotors.ini in DataFolder that follows
// typed calls, whatever their length.
class TConnectedRotor {
public:
  explicit TConnectedRotor(const QString& DataFolder) : FDataFolder(::DataFolder())
  {
    SetDataFolder(DataFolder);
    RotorBackEndFactory() = [this](TRotorType, const TRotorSettings& Settings) {
      return std::make_unique<TTurnNotingRotor>(Settings, Turns);
    };
    TQZIniFile file(RotorsFileName());
    file.WriteInteger("Rotor1", "RotorType", trUDP);
    file.WriteString("Rotor1", "AutoRotationCall", "True");
    file.WriteInteger("Rotor1", "AutoRotationCallAfter", 0);
    EXPECT_TRUE(file.SaveAnyWay());
    LoadRotors();
    AssignRadioRotor(1, "40M");
  }
  ~TConnectedRotor()
  {
    FreeRotors();
    RotorBackEndFactory() = CreateRotorBackEnd;
    SetDataFolder(FDataFolder);
  }
  TConnectedRotor(const TConnectedRotor&) = delete;
  TConnectedRotor& operator=(const TConnectedRotor&) = delete;

  std::vector<int> Turns;

private:
  QString FDataFolder;
};

class QSOEntryPopupTest : public TQSOEntryFixture {
protected:
  void SetUp() override
  {
    TQSOEntryFixture::SetUp();
    UseSavedRadio(7025000, "CW");
  }
  void Trigger(const char* Item, QWidget* Component)
  {
    Form().PreparePopup(Component);
    QAction* action = Form().MenuItem(QLatin1String(Item));
    ASSERT_NE(action, nullptr) << Item;
    action->trigger();
  }
};

TEST_F(QSOEntryPopupTest, SetFieldRebindsALineFieldAndTheViewKeepsIt)
{
  TQSOEntryForm& form = Form();
  TEditQZ* user1 = form.Line(6)->Dop1Edit;
  QStringList offered;
  WhenModalShown<TSetFieldsForm>([&](TSetFieldsForm& Dialog) {
    const TSetFieldValues values = Dialog.Values();
    offered = values.Fields;
    EXPECT_EQ(values.Field, "User1");
    EXPECT_TRUE(Dialog.ClearFieldCheckBox->isChecked());
    Dialog.FieldComboBox->setCurrentText("EMail");
    Dialog.CaptionEdit->setText("Mail");
    Dialog.ClearFieldCheckBox->setChecked(false);
    Dialog.OkButton->click();
  });
  // Ctrl with the mouse on a line field opens the dialog.
  QTest::mouseClick(user1, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
  EXPECT_FALSE(offered.contains("Name"));
  EXPECT_TRUE(offered.contains("EMail"));
  EXPECT_EQ(form.FindEditForLogField(21), user1);
  EXPECT_EQ(form.FindEditForLogField(22), nullptr);
  EXPECT_EQ(form.Line(6)->Dop1Label->text(), "Mail");
  EXPECT_EQ(FView->ReadInteger(QSOEntrySection, "Dop1Edit_6_FieldIdent", 0), 21);
  EXPECT_EQ(FView->ReadInteger(QSOEntrySection, "Dop1Edit_6_ClearField", 0), 1);
  EXPECT_EQ(FView->ReadString(QSOEntrySection, "Dop1Label_6_Caption", ""), "Mail");

  // A field that keeps its text survives the next call.
  user1->SetText("a@b.c");
  form.CallEdit->SetText("K1ABC");
  EXPECT_EQ(user1->Text(), "a@b.c");

  // The next window reads the binding back.
  FForm.reset();
  EXPECT_EQ(Form().FindEditForLogField(21), Form().Line(6)->Dop1Edit);
  EXPECT_EQ(Form().Line(6)->Dop1Label->text(), "Mail");
}

TEST_F(QSOEntryPopupTest, SetFieldOnACaptionLabelChangesOnlyTheCaption)
{
  TQSOEntryForm& form = Form();
  WhenModalShown<TSetFieldsForm>([](TSetFieldsForm& Dialog) {
    EXPECT_FALSE(Dialog.FieldComboBox->isEnabled());
    EXPECT_FALSE(Dialog.TabOrderEdit->isEnabled());
    Dialog.CaptionEdit->setText("Md:");
    Dialog.OkButton->click();
  });
  form.SetLogField(form.ModeCaptionLabel);
  EXPECT_EQ(form.ModeCaptionLabel->text(), "Md:");
  EXPECT_EQ(FView->ReadString(QSOEntrySection, "ModeCaptionLabel_Caption", ""), "Md:");
  // A line label is no target: no dialog, nothing changes.
  form.SetLogField(form.Line(2)->Dop2Label);
  EXPECT_EQ(form.Line(2)->Dop2Label->text(), "QTH");
  // The popup item follows the component's Tag.
  form.PreparePopup(form.Line(2)->Dop1Edit);
  EXPECT_TRUE(form.MenuItem("SetLogFieldMenu")->isEnabled());
  form.PreparePopup(form.CallEdit);
  EXPECT_FALSE(form.MenuItem("SetLogFieldMenu")->isEnabled());
  form.PreparePopup(form.NextCallEdit);
  EXPECT_TRUE(form.MenuItem("SetLogFieldMenu")->isEnabled());
}

TEST_F(QSOEntryPopupTest, ColourAndFontItemsWriteTheViewAndRestoreDefaults)
{
  TQSOEntryForm& form = Form();
  TEditQZ* name = form.Line(2)->Dop1Edit;
  form.ChooseColor = [](TColor& Color) {
    EXPECT_EQ(Color, clMoneyGreen);
    Color = clRed;
    return true;
  };
  Trigger("ColorMenu", name);
  EXPECT_EQ(name->Color(), QColor(Qt::red));
  EXPECT_EQ(FView->ReadColor(QSOEntrySection, "Dop1Edit_2_Color", clNone), clRed);

  TFontQZ chosen = DefaultFontQZ();
  chosen.Size = 15;
  chosen.Style = TFontQZ::fsBold;
  form.ChooseFont = [chosen](TFontQZ& Font) {
    Font = chosen;
    return true;
  };
  Trigger("FontMenu", name);
  EXPECT_TRUE(name->font().bold());
  TFontQZ stored;
  ASSERT_TRUE(FView->ReadFont(stored, QSOEntrySection, "Dop1Edit_2", DefaultFontQZ()));
  EXPECT_EQ(stored.Size, 15);

  // "Set all fonts" reaches every line label and is saved with the layout.
  chosen.Size = 11;
  chosen.Style = {};
  form.ChooseFont = [chosen](TFontQZ& Font) {
    Font = chosen;
    return true;
  };
  Trigger("SetAllFontsMenu", name);
  EXPECT_EQ(form.Line(9)->Dop2Label->font().pointSize(), 11);
  ASSERT_TRUE(FView->ReadFont(stored, QSOEntrySection, "Dop2Label_9", DefaultFontQZ()));
  EXPECT_EQ(stored.Size, 11);

  Trigger("RestoreDefaultColorMenu", name);
  EXPECT_EQ(name->Color(), QColor(0xC0, 0xDC, 0xC0));
  EXPECT_EQ(FView->ReadColor(QSOEntrySection, "Dop1Edit_2_Color", clNone), clNone);
  Trigger("RestoreDefaultFontMenu", name);
  EXPECT_EQ(FView->ReadString(QSOEntrySection, "Dop2Label_9", "absent"), "absent");
  EXPECT_EQ(form.Line(9)->Dop2Label->font().pointSize(), DefaultFontQZ().Size);
}

TEST_F(QSOEntryPopupTest, AutoFontHeightSizesLinesAndFontsAndKeepsTheStoredSize)
{
  TQSOEntryForm& form = Form();
  form.resize(420, 500);
  QApplication::processEvents();
  form.SetChecked("AutoFontHeightMenu", true);
  const TEntryLinesLayout layout =
      EntryLinesLayout(form.FramesPanel->height(), 10, true, true, 0, form.FramesPanel->logicalDpiY());
  EXPECT_EQ(form.Line(1)->height(), layout.LineHeight);
  EXPECT_EQ(form.Line(0)->height(), layout.CallLineHeight);
  EXPECT_EQ(form.Line(3)->Dop1Edit->font().pointSize(), layout.FontSize);
  EXPECT_EQ(form.CallLabel->font().pointSize(), layout.FontSize);
  // Saving writes the stored size, not the shown one.
  form.SaveLayout();
  TFontQZ stored;
  FView->ReadFont(stored, QSOEntrySection, "Dop1Edit_3", DefaultFontQZ());
  EXPECT_EQ(stored.Size, DefaultFontQZ().Size);
  form.SetChecked("AutoFontHeightMenu", false);
  EXPECT_EQ(form.Line(3)->Dop1Edit->font().pointSize(), DefaultFontQZ().Size);
}

TEST_F(QSOEntryPopupTest, LineCountAndSecondFieldItems)
{
  TQSOEntryForm& form = Form();
  Trigger("VisibleSecondFieldMenu", form.Line(2)->Dop2Edit);
  EXPECT_EQ(form.FindEditForLogField(12), nullptr);
  EXPECT_FALSE(form.Line(2)->Dop2Label->isVisible());
  EXPECT_FALSE(FView->ReadBool(QSOEntrySection, "Dop2Edit_2_Visible", true));

  WhenValueInputShown("4");
  Trigger("SetCountLinesMenu", form.CallEdit);
  EXPECT_EQ(form.LineCount(), 4);
  EXPECT_EQ(FView->ReadInteger(QSOEntrySection, "LineEditCount", 0), 4);
  EXPECT_EQ(form.FindEditForLogField(67), nullptr);  // line 4 is gone
  // The rebuilt call field still drives the entry.
  form.CallEdit->setFocus();
  QTest::keyClicks(form.CallEdit, "DL1ABC");
  EXPECT_FALSE(form.CountryLabel->text().isEmpty());
  EXPECT_EQ(form.GetTextFromEditForLogField(10), "599");
}

TEST_F(QSOEntryPopupTest, PasteCopyCutDeleteOnTheFieldUnderThePopup)
{
  TQSOEntryForm& form = Form();
  TEditQZ* qth = form.Line(2)->Dop2Edit;
  qth->SetText("Berlin");
  Trigger("CopyMenu", qth);
  EXPECT_EQ(QApplication::clipboard()->text(), "Berlin");
  Trigger("CutMenu", qth);
  EXPECT_EQ(qth->Text(), "");
  Trigger("PasteMenu", qth);
  EXPECT_EQ(qth->Text(), "Berlin");
  Trigger("DeleteMenu", qth);
  EXPECT_EQ(qth->Text(), "");
  form.PreparePopup(form.CountryLabel);
  EXPECT_FALSE(form.MenuItem("PasteMenu")->isEnabled());
}

TEST_F(QSOEntryPopupTest, AltEnterAndSaveStoreTheCallInTheInternalCallBook)
{
  TQSOEntryForm& form = Form();
  QSignalSpy changed(&form, &TQSOEntryForm::CallBookChanged);
  form.CallEdit->setFocus();
  QTest::keyClicks(form.CallEdit, "DL1ABC");
  form.SetTextForEditForLogField(11, "Hans", false, false);
  form.SetTextForEditForLogField(12, "Berlin", false, false);
  QTest::keyClick(form.CallEdit, Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(form.CallEdit->Text(), "DL1ABC");  // nothing was saved

  TSqlConnection log;
  TSqlConnection callBook;
  ASSERT_TRUE(callBook.Open(CallBookFileName(FDir.path()), somExisting));
  TEntryLookupRequest request;
  request.Call = "DL1ABC";
  TEntryLookupResult found = FindDataForCall(request, log, &callBook);
  EXPECT_EQ(found.Name, "Hans");
  EXPECT_EQ(found.QTH, "Berlin");

  // With the save item the QSO's data goes there too.
  form.SetChecked("SaveToInternalCallbookWhenSaveMenu", true);
  form.CallEdit->SetText("K1ABC");
  form.SetTextForEditForLogField(11, "John", false, false);
  EXPECT_GE(form.SaveQSO(), 0);
  request.Call = "K1ABC";
  found = FindDataForCall(request, log, &callBook);
  EXPECT_EQ(found.Name, "John");
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(QSOEntryPopupTest, FrequencyPanelOpensTheRadioMenuAndSelectBandAndMode)
{
  TQSOEntryForm& form = Form();

  // Without a radio pair the view keeps what the window sets.
  WhenModalShown<TBandModeSelectForm>([](TBandModeSelectForm& Dialog) {
    Dialog.Radio[0].FreqEdit->SetValue(7.0305);
    Dialog.OkClick();
  });
  QTest::mouseClick(form.ModeLabel, Qt::LeftButton);
  EXPECT_EQ(FView->ReadString("CATSetup", "SavedModeName", ""), "CW");
  EXPECT_EQ(FView->ReadUInt64("CATSetup", "SavedFreq", 0), 7030500u);

  QTest::mousePress(form.FreqLabel, Qt::LeftButton);
  ASSERT_TRUE(form.RadioMenu()->isVisible());
  for (QAction* action : form.RadioMenu()->actions()) {
    if (action->text() == "Set Active Radio2") {
      action->trigger();
    }
  }
  EXPECT_EQ(FRadio.ActiveRadio, 2);
  form.RadioMenu()->hide();
}

TEST_F(QSOEntryPopupTest, RotorMarkTurningAndPanelClicks)
{
  TRecordingHotKeyCommands hotKeys;
  hotKeys.Served = {40, 41, 80, 83};
  SetHotKeyCommands(&hotKeys);
  QStringList& commands = hotKeys.Calls;
  const TConnectedRotor rotor(FDir.path());
  FView->WriteBool(QSOEntrySection, "ShowBottomPanelMenu_Checked", true);
  TQSOEntryForm& form = Form();
  form.CallEdit->setFocus();
  QTest::keyClicks(form.CallEdit, "K1ABC");
  EXPECT_TRUE(form.BottomPanels[0]->text().startsWith("R:")) << form.BottomPanels[0]->text().toStdString();
  int heading = -1;
  ASSERT_TRUE(EntryBeamHeading("K1ABC", heading));
  ASSERT_FALSE(rotor.Turns.empty());
  EXPECT_EQ(rotor.Turns.back(), heading);

  QTest::mouseClick(form.BottomPanels[0], Qt::LeftButton);
  QTest::mouseClick(form.BottomPanels[0], Qt::RightButton);
  EXPECT_EQ(commands, QStringList({"command 40", "command 41"}));
  EXPECT_FALSE(form.PopupMenu()->isVisible());

  // "Spot via..." runs the spot commands.
  commands.clear();
  for (QAction* action : form.PopupMenu()->findChildren<QAction*>()) {
    if (action->text() == "Spot via Telnet3" || action->text() == "Local Spot") {
      action->trigger();
    }
  }
  EXPECT_EQ(commands, QStringList({"command 83", "command 80"}));
  SetHotKeyCommands(nullptr);
}

TEST_F(QSOEntryPopupTest, ButtonPanelSavesToThePrintQueueAndAddsFavourites)
{
  FView->WriteBool(QSOEntrySection, "ShowButtonPanelMenu_Checked", true);
  TQSOEntryForm& form = Form();
  QSignalSpy favourites(&form, &TQSOEntryForm::FavoriteSpotRequested);
  ASSERT_TRUE(form.ButtonPanel->isVisible());
  const auto button = [&form](const char* Name) {
    return form.ButtonPanel->findChild<QToolButton*>(QLatin1String(Name));
  };
  form.CallEdit->SetText("K1ABC");
  button("FavoriteSpotsButton")->click();
  ASSERT_EQ(favourites.count(), 1);
  EXPECT_EQ(favourites[0], (QVariantList{"K1ABC", quint64(7025000), "CW", "40M"}));
  button("SaveAndToPrintButton")->click();
  EXPECT_EQ(FModule->LogConnection.QueryValue("SELECT PrintQueue FROM Log1 WHERE Call = 'K1ABC'").toString(), "Q");
  EXPECT_EQ(form.CallEdit->Text(), "");
}

TEST_F(QSOEntryPopupTest, GrabFocusAsksTheIntervalAndTellsTheMainWindow)
{
  TQSOEntryForm& form = Form();
  WhenValueInputShown("500");
  form.CheckItem("GrabFocusMenu")->trigger();
  form.CheckItem("GrabFocusMenu")->trigger();
  EXPECT_EQ(FRadio.GrabFocus, (std::vector<std::pair<bool, int>>{{true, 500}, {false, 500}}));
  EXPECT_EQ(FView->ReadInteger(QSOEntrySection, "GrabFocusTimeout_Value", 0), 500);
}

}  // namespace

// "On Click" and "On Dubble Click" exclude each other, and a click of that
// kind on a label clears the entry.
TEST_F(QSOEntryPopupTest, ClickOnALabelClearsTheEntryAsTheClearItemAsks)
{
  TQSOEntryForm& form = Form();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.CallEdit->SetText("DL1ABC");
  QTest::mouseClick(form.CountryLabel, Qt::LeftButton);
  EXPECT_EQ(form.CallEdit->Text(), "DL1ABC");  // no clear item checked
  Trigger("ClearOnDblClickMenu", form.CountryLabel);
  Trigger("ClearOnClickMenu", form.CountryLabel);
  EXPECT_FALSE(form.MenuItem("ClearOnDblClickMenu")->isChecked());
  QTest::mouseClick(form.CountryLabel, Qt::LeftButton);
  EXPECT_EQ(form.CallEdit->Text(), "");
}
