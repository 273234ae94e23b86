// The cluster window over a spot machine with fixture stores, offscreen:
// band filters and captions, the favourites filter of the band filter
// dialog, pausing while scrolled away, sorting, alarm purging, the TCI
// resend, clicks and the right-click address.

#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/WidgetProperties.h"
#include "controls/gui/ColorButtonQZ.h"
#include "controls/gui/EditQZ.h"
#include "platform/KeyboardState.h"
#include "refdata/MapOverlay.h"
#include "spots/FavoriteSpots.h"
#include "spots/gui/ClusterForm.h"
#include "spots/gui/FavoriteSpotsModel.h"
#include "spots/gui/SetBandFilterForm.h"
#include "spots/gui/SpotGridsGui.h"
#include "station/MacroSettings.h"
#include "station/RadioBackEnd.h"
#include "station/Trx.h"
#include "tables/VolgaTable.h"
#include "tests/spots/RecordingDXCCHint.h"
#include "tests/spots/RecordingSpotGridPeer.h"
#include "tests/spots/SpotIntakeTest.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/OpenedPages.h"
#include "tests/support/PanoramaBackEnd.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>

namespace {

void Press(QWidget* Widget, Qt::MouseButton Button, const QPoint& At)
{
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(At), Widget->mapToGlobal(QPointF(At)), Button, Button,
                    Qt::NoModifier);
  QApplication::sendEvent(Widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(At), Widget->mapToGlobal(QPointF(At)), Button, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(Widget, &release);
}

// The QSO entry is open; the grid dialogs are not under test here.
class TFakeClusterFormPeer final : public TClusterFormPeer {
public:
  bool QSOEntryOpen() const override { return true; }
  void SetupColumns(QTableView&, TQZIniFile*) override {}
  void ChooseFont(QTableView&) override {}
  void ChooseColor(QTableView&) override {}
  void ChooseEvenRowColor(QTableView&) override {}
  void RestoreLayout(QTableView&, const TQZIniFile&) override {}
  void SaveLayout(QTableView&, TQZIniFile&) override {}
};

class ClusterFormTest : public TSpotMachineTest {
protected:
  void SetUp() override
  {
    TSpotMachineTest::SetUp();
    MakeMachine(Data + QStringLiteral("ClusterRelay"));
    FView = std::make_unique<TQZIniFile>(Data + QStringLiteral("INI/view.ini"));
    OpenEmptyFavoriteSpots(FFavorites);
  }
  void TearDown() override
  {
    FForm.reset();
    TSpotMachineTest::TearDown();
  }

  void AddSpots(const std::vector<TSpot>& Spots)
  {
    for (TSpot spot : Spots) {
      FMachine->SpotsData.Append(spot, false);
    }
  }

  TClusterForm& Form()
  {
    if (!FForm) {
      TClusterFormContext context;
      context.Machine = FMachine.get();
      context.Favorites = &FFavorites;
      context.MainIni = FMainIni.get();
      context.ViewIni = FView.get();
      context.Peer = &FClusterPeer;
      context.DXCCHint = &DXCCHint;
      FForm = std::make_unique<TClusterForm>(context);
      QObject::connect(FForm.get(), &TClusterForm::SendSpotAsked, FForm.get(),
                       [this](int Connection) { SendSpotVia << Connection; });
      QObject::connect(FForm.get(), &TClusterForm::EntryFieldPicked, FForm.get(),
                       [this](const QString& Field, const QString& Text) { EntryFields << Field + u'=' + Text; });
      FForm->show();
    }
    return *FForm;
  }

  QStringList GridCalls(QTableView* Grid)
  {
    const auto* model = static_cast<const TSpotGridModel*>(Grid->model());
    const QString field = model->HasField(QStringLiteral("DXCall")) ? QStringLiteral("DXCall") : QStringLiteral("Call");
    QStringList calls;
    for (int row = 0; row < model->rowCount(); ++row) {
      calls << model->FieldValue(row, field).toString();
    }
    return calls;
  }

  void ClickBand(const char* Name, bool Favorite = false) { Form().BandButton(QLatin1String(Name), Favorite)->click(); }

  QPoint CellCentre(QTableView* Grid, int Row, const char* Field)
  {
    const auto* model = static_cast<const TSpotGridModel*>(Grid->model());
    return Grid->visualRect(model->index(Row, model->ColumnOfField(QLatin1String(Field)))).center();
  }

  std::unique_ptr<TQZIniFile> FView;
  TVolgaTable FFavorites;
  std::unique_ptr<TClusterForm> FForm;
  // The calls inserted, "+tune" after those that tune.
  QStringList Inserted() const
  {
    QStringList calls;
    for (const TRecordingSpotGridPeer::TInsert& insert : FPeer.Inserts) {
      calls << (insert.Call + (insert.ChangeFreq ? "+tune" : ""));
    }
    return calls;
  }
  TRecordingSpotGridPeer FPeer;
  QStringList EntryFields;
  QList<int> SendSpotVia;
  TOpenedPages FBrowser;
  TFakeClusterFormPeer FClusterPeer;
  TRecordingDXCCHint DXCCHint;
};

}  // namespace

TEST_F(ClusterFormTest, BandButtonsFilterAndAreRestored)
{
  AddSpots({BandSpot("K1AA", 14025000, "20M"), BandSpot("K2BB", 7010000, "40M"), BandSpot("K3CC", 144300000, "2M")});
  EXPECT_EQ(GridCalls(Form().ClusterGrid).size(), 3);

  ClickBand("20M");
  EXPECT_EQ(GridCalls(Form().ClusterGrid), QStringList{QStringLiteral("K1AA")});
  EXPECT_EQ(Form().windowTitle(), QStringLiteral("Spots(20M)"));
  ClickBand("VHF");
  EXPECT_EQ(GridCalls(Form().ClusterGrid), QStringList{QStringLiteral("K3CC")});
  EXPECT_EQ(Form().windowTitle(), QStringLiteral("Spots(filter on)"));

  // A restart restores the pressed button and its filter.
  FForm.reset();
  EXPECT_TRUE(Form().BandButton(QStringLiteral("VHF"), false)->isChecked());
  EXPECT_FALSE(Form().BandButton(QStringLiteral("All"), false)->isChecked());
  EXPECT_EQ(GridCalls(Form().ClusterGrid), QStringList{QStringLiteral("K3CC")});
  ClickBand("All");
  EXPECT_EQ(GridCalls(Form().ClusterGrid).size(), 3);
  EXPECT_EQ(Form().windowTitle(), QStringLiteral("Spots"));
}

TEST_F(ClusterFormTest, FavouritesFilterComesFromTheBandFilterDialog)
{
  const TFavoriteSpot favourites[] = {{"F1CW", 14025000, "CW", "20M"},
                                      {"F2SSB", 14250000, "SSB", "20M"},
                                      {"F3CW", 7010000, "CW", "40M"},
                                      {"F4NONE", 1000, "CW", ""}};
  for (const TFavoriteSpot& spot : favourites) {
    AppendFavoriteSpot(FFavorites, spot);
  }
  EXPECT_EQ(GridCalls(Form().FavoriteSpotsGrid).size(), 4);

  const auto tick = [](TSetBandFilterForm& Dialog, const QStringList& Items) {
    for (const QString& text : Items) {
      const QList<QListWidgetItem*> found = Dialog.BandBox->findItems(text, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << text.toStdString();
      found[0]->setCheckState(Qt::Checked);
    }
  };
  // Ticks made and cancelled change nothing now, but are there next time.
  WhenModalShown<TSetBandFilterForm>([&](TSetBandFilterForm& D) {
    tick(D, {QStringLiteral("40M")});
    D.reject();
  });
  Form().SetFilterMenuClick();
  EXPECT_EQ(GridCalls(Form().FavoriteSpotsGrid).size(), 4);
  WhenModalShown<TSetBandFilterForm>([&](TSetBandFilterForm& D) {
    EXPECT_EQ(D.TickedItems(), QStringList{QStringLiteral("40M")});
    tick(D, {QStringLiteral("20M"), QStringLiteral("CW")});
    D.accept();
  });
  Form().SetFilterMenuClick();
  EXPECT_EQ(GridCalls(Form().FavoriteSpotsGrid), QStringList({QStringLiteral("F1CW"), QStringLiteral("F3CW")}));
  EXPECT_EQ(Form().BandButton(QStringLiteral("All"), true)->text(), QStringLiteral("All*"));
  Form().PageControl->setCurrentIndex(5);
  EXPECT_EQ(Form().windowTitle(), QStringLiteral("Favorite Spots(filter on)"));

  Form().ClearFilterMenuClick();
  EXPECT_EQ(GridCalls(Form().FavoriteSpotsGrid).size(), 4);
  EXPECT_EQ(Form().BandButton(QStringLiteral("All"), true)->text(), QStringLiteral("All"));
}

TEST_F(ClusterFormTest, ScrollingAwayPausesAndScrollingBackAppliesWaitingSpots)
{
  std::vector<TSpot> spots;
  for (int i = 0; i < 60; ++i) {
    spots.push_back(BandSpot(qPrintable(QStringLiteral("K%1AA").arg(i)), 14000000 + quint64(i) * 1000, "20M", 60 - i));
  }
  AddSpots(spots);
  Form().resize(600, 250);
  QApplication::processEvents();
  QScrollBar* bar = Form().ClusterGrid->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Ascending time: the newest spots are at the bottom, where the grid stands.
  EXPECT_EQ(bar->value(), bar->maximum());
  bar->setValue(0);
  EXPECT_TRUE(Form().StopScrollSpots_All());
  EXPECT_EQ(Form().SpotsStatusPanel->text(), QStringLiteral("*** Scrolling paused! ***"));

  AddSpots({BandSpot("K9NEW", 21000000, "15M")});
  Form().RefreshSpotTable(false);
  EXPECT_EQ(GridCalls(Form().ClusterGrid).size(), 60);
  EXPECT_TRUE(Form().NewSpotsWaiting);

  bar->setValue(bar->maximum());
  EXPECT_FALSE(Form().StopScrollSpots_All());
  EXPECT_TRUE(Form().SpotsStatusPanel->text().isEmpty());
  EXPECT_EQ(GridCalls(Form().ClusterGrid).size(), 61);
  EXPECT_EQ(GridCalls(Form().ClusterGrid).last(), QStringLiteral("K9NEW"));
}

TEST_F(ClusterFormTest, TitleClickFlipsOrKeepsTheDirection)
{
  AddSpots({BandSpot("K1AA", 14025000, "20M"), BandSpot("K2BB", 7010000, "40M")});
  QHeaderView* header = Form().ClusterGrid->horizontalHeader();
  const int freq = static_cast<TSpotGridModel*>(Form().ClusterGrid->model())->ColumnOfField(QStringLiteral("Freq"));
  emit header->sectionClicked(freq);
  EXPECT_EQ(Form().ClusterSortField, QStringLiteral("Freq"));
  EXPECT_TRUE(Form().ClusterSortASC);  // another field keeps the direction
  EXPECT_EQ(GridCalls(Form().ClusterGrid), QStringList({QStringLiteral("K2BB"), QStringLiteral("K1AA")}));
  emit header->sectionClicked(freq);
  EXPECT_FALSE(Form().ClusterSortASC);
  EXPECT_EQ(GridCalls(Form().ClusterGrid), QStringList({QStringLiteral("K1AA"), QStringLiteral("K2BB")}));
  Form().RefreshSpotTable(true);  // a refresh keeps it
  EXPECT_FALSE(Form().ClusterSortASC);
}

TEST_F(ClusterFormTest, AlarmRefreshPurgesSpotsNoLongerAlarmed)
{
  TSpot newCountry = BandSpot("K1NEW", 14025000, "20M");
  newCountry.CountryStatus = 0x2000;
  TSpot notNeeded = BandSpot("K2OLD", 14030000, "20M");
  notNeeded.CountryStatus = 0x1;
  FMachine->AlarmSpotsData.Append(newCountry, false);
  FMachine->AlarmSpotsData.Append(notNeeded, false);
  Form();
  EXPECT_EQ(GridCalls(Form().AlarmSpotsGrid), QStringList{QStringLiteral("K1NEW")});
  EXPECT_EQ(FMachine->AlarmSpotsData.Count(), 1);
}

// A back end of the test's own whose panorama shows spots while Shows is set.
class TPanoramaFake final : public TPanoramaBackEnd {
public:
  TPanoramaFake(QStringList& Sent, const bool& Shows) : FSent(Sent), FShows(Shows) {}
  bool ShowsDXSpots() const override { return FShows; }
  void SendCustom(const QByteArray& Piece) override { FSent << QString::fromUtf8(Piece); }
  void SendDXSpot(const QString& Call, const QString& Mode, quint64 FreqHz, quint32 Colour,
                  const QString& Text) override
  {
    FSent << QStringLiteral("SPOT:%1,%2,%3,%4,%5").arg(Call, Mode).arg(FreqHz).arg(Colour).arg(Text);
  }

private:
  QStringList& FSent;
  const bool& FShows;
};

TEST_F(ClusterFormTest, TCIResendClearsFirstAndGreysDupes)
{
  TSpot dupe = BandSpot("K1DUP", 14025000, "20M");
  dupe.CountryStatus = 0x4000 | 0x2000;
  AddSpots({dupe});
  QStringList sent;
  bool onTCI = false;
  CreateTrx([](TTrxData*, quint32) {});
  Trx()->GetData(1)->OpenRadio(std::make_unique<TPanoramaFake>(sent, onTCI));
  EXPECT_EQ(Trx()->Active(), Trx()->GetData(1));
  Form().ResendSpotsViaTCI();
  EXPECT_TRUE(sent.isEmpty());
  onTCI = true;
  Form().ResendSpotsViaTCI();
  FreeTrx();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0], QStringLiteral("SPOT_CLEAR"));
  EXPECT_EQ(sent[1], QStringLiteral("SPOT:K1DUP,CW,14025000,") + QString::number(0xC0C0C0) + QStringLiteral(",cq"));
}

TEST_F(ClusterFormTest, ClicksInsertAndRightClickOpensTheEncodedAddress)
{
  AddSpots({BandSpot("K1ABC/P", 14025000, "20M")});
  Form().Menu(QStringLiteral("CallInsertOnlyMenu"))->setChecked(true);
  QWidget* viewport = Form().ClusterGrid->viewport();
  Press(viewport, Qt::LeftButton, CellCentre(Form().ClusterGrid, 0, "DXCall"));
  Press(viewport, Qt::LeftButton, CellCentre(Form().ClusterGrid, 0, "Freq"));
  EXPECT_EQ(Inserted(), QStringList({QStringLiteral("K1ABC/P"), QStringLiteral("K1ABC/P+tune")}));

  Form().Menu(QStringLiteral("RightClickMenu"))->setChecked(true);
  Press(viewport, Qt::RightButton, CellCentre(Form().ClusterGrid, 0, "Freq"));
  EXPECT_TRUE(FBrowser.URLs.isEmpty());
  Press(viewport, Qt::RightButton, CellCentre(Form().ClusterGrid, 0, "DXCall"));
  EXPECT_EQ(FBrowser.URLs, QStringList{QStringLiteral("https://www.qrz.com/db/K1ABC%2FP")});
}

TEST_F(ClusterFormTest, TelnetPagesShowTheTextAndSendTypedCommands)
{
  QStringList sent;
  const QObject scope;
  QObject::connect(FMachine.get(), &TSpotMachine::SpotServerCommand, &scope,
                   [&sent](const QString& Command) { sent << Command; });
  FMachine->TelnetTexts[1].Add(
      QStringLiteral("DX de G4ABC:      3505.5  OH2BH/P                                     1758Z"));
  Form().RefreshTelnetText(2);
  TEditQZ* memo = Form().TelnetMemos[1];
  EXPECT_TRUE(memo->GetStrings(0).startsWith(QLatin1String("DX de G4ABC:")));
  memo->SetCaretXY({0, 0});
  InsertSpotFromTelnetLine(memo, false);
  EXPECT_EQ(Inserted(), QStringList{QStringLiteral("OH2BH/P+tune")});

  QLineEdit* command = Form().CommandEdits[1];
  command->setText(QStringLiteral("SH/DX 5"));
  emit command->returnPressed();
  EXPECT_EQ(sent, QStringList{QStringLiteral("TELNETCMD=2\nSH/DX 5")});
  EXPECT_TRUE(command->text().isEmpty());
}

TEST_F(ClusterFormTest, WindowMenuOpensOneWindowByClassName)
{
  QList<TClusterForm*> made;
  RegisterClusterForm(
      [this] {
        TClusterFormContext context;
        context.Machine = FMachine.get();
        context.MainIni = FMainIni.get();
        context.ViewIni = FView.get();
        return context;
      },
      [&made](TClusterForm& Form) { made << &Form; });
  std::unique_ptr<QWidget> window(CreateFormByClassName(QStringLiteral("TClusterForm"), nullptr));
  ASSERT_NE(dynamic_cast<TClusterForm*>(window.get()), nullptr);
  EXPECT_EQ(TClusterForm::Instance(), window.get());
  EXPECT_EQ(CreateFormByClassName(QStringLiteral("TClusterForm"), nullptr), window.get());
  EXPECT_EQ(made, QList<TClusterForm*>{TClusterForm::Instance()});
  window.reset();
  EXPECT_EQ(TClusterForm::Instance(), nullptr);
}

TEST_F(ClusterFormTest, ScrollingUpATelnetPageFreezesItUntilContinued)
{
  for (int i = 0; i < 40; ++i) {
    FMachine->TelnetTexts[0].Add(QStringLiteral("line %1").arg(i));
  }
  Form().resize(600, 250);
  Form().PageControl->setCurrentIndex(2);
  QApplication::processEvents();
  Form().RefreshTelnetText(1);
  TEditQZ* memo = Form().TelnetMemos[0];
  QPushButton* button = Form().ScrollTelnetButtons[0];
  ASSERT_LT(memo->VisibleLineCount(), 40);
  EXPECT_FALSE(button->isVisible());

  memo->SetFirstVisibleLine(0);
  EXPECT_EQ(memo->Tags, -1);
  EXPECT_TRUE(button->isVisible());
  FMachine->TelnetTexts[0].Add(QStringLiteral("line new"));
  Form().RefreshTelnetText(1);
  EXPECT_EQ(memo->StringListAttr().Count(), 40);

  button->click();
  EXPECT_EQ(memo->Tags, 0);
  EXPECT_FALSE(button->isVisible());
  EXPECT_EQ(memo->GetStrings(memo->StringListAttr().Count() - 1), QStringLiteral("line new"));
}

TEST_F(ClusterFormTest, MacroButtonsSendTheirMacroToTheActivePage)
{
  const QString page2 = QStringLiteral("Telnet2Macros");
  WriteMacroText(FMainIni.get(), page2, QStringLiteral("F1"), {QStringLiteral("SH/DX[CLEAR]SH/WWV")}, 0);
  WriteMacroCaption(FMainIni.get(), page2, QStringLiteral("F1"), QStringLiteral("DX list"), 0);
  WriteMacroText(FMainIni.get(), page2, QStringLiteral("F1"), {QStringLiteral("SH/DX/50")}, mkCtrl);
  WriteMacroCaption(FMainIni.get(), page2, QStringLiteral("F1"), QStringLiteral("DX 50"), mkCtrl);
  WriteMacroText(FMainIni.get(), QStringLiteral("TelnetMacros"), QStringLiteral("F3"), {QStringLiteral("SH/WWV")}, 0);
  WriteMacroCaption(FMainIni.get(), QStringLiteral("TelnetMacros"), QStringLiteral("F3"), QStringLiteral("&Wwv"), 0);
  FMachine->TelnetTexts[1].Add(QStringLiteral("old line"));
  Form().PageControl->setCurrentIndex(3);
  Form().resize(600, 300);
  QApplication::processEvents();
  TEditQZ* memo = Form().TelnetMemos[1];
  QStringList sent;
  const QObject scope;
  QObject::connect(FMachine.get(), &TSpotMachine::SpotServerCommand, &scope, [&sent, memo](const QString& Command) {
    sent << Command + QStringLiteral(" /%1").arg(memo->Text().size());
  });
  TColorButtonQZ* button = Form().MacroButtons[1][0];
  EXPECT_EQ(button->objectName(), QStringLiteral("Button1_2"));
  EXPECT_EQ(button->text(), QStringLiteral("DX list"));
  EXPECT_EQ(Form().MacroButtons[1][1]->text(), QStringLiteral("F2"));

  // The text is cleared between the two commands.
  button->click();
  EXPECT_EQ(sent, (QStringList{QStringLiteral("TELNETCMD=2\nSH/DX /8"), QStringLiteral("TELNETCMD=2\nSH/WWV /0")}));

  // With Ctrl held the captions and the macro are the Ctrl variants.
  sent.clear();
  ProgramKeyboardState().NoteInput(Qt::ControlModifier, Qt::NoButton);
  SetMacroButtonCaptions(mkCtrl);
  EXPECT_EQ(button->text(), QStringLiteral("DX 50"));
  button->click();
  ProgramKeyboardState().Reset();
  EXPECT_EQ(sent, QStringList{QStringLiteral("TELNETCMD=2\nSH/DX/50 /0")});

  // "Button macros" runs a page-1 button by caption on the active page.
  sent.clear();
  Form().SetMacrosButtonCaption(0);
  EXPECT_TRUE(Form().ButtonMacrosClick(QStringLiteral("&WWV")));
  EXPECT_FALSE(Form().ButtonMacrosClick(QStringLiteral("Gone")));
  EXPECT_EQ(sent, QStringList{QStringLiteral("TELNETCMD=2\nSH/WWV /0")});

  // Two rows of six, each a sixth of the panel wide.
  const QWidget* panel = Form().MacroPanels[1];
  const int width = panel->width() / 6;
  EXPECT_EQ(Form().MacroButtons[1][4]->geometry(), QRect(4 * width, 0, width, button->height()));
  EXPECT_EQ(Form().MacroButtons[1][7]->geometry(), QRect(width, button->height(), width, button->height()));
  EXPECT_EQ(panel->height(), 2 * button->height());
}

TEST_F(ClusterFormTest, AltCAndAltDConnectTheSourceOfThePage)
{
  QStringList sent;
  const QObject scope;
  QObject::connect(FMachine.get(), &TSpotMachine::SpotServerCommand, &scope,
                   [&sent](const QString& Command) { sent << Command.section(u'\n', 0, 0); });
  const struct {
    int Page;
    bool Connect;
    const char* Sent;
  } cases[] = {
      {0, true, "CONNECT_WWW"},          {0, false, ""}, {3, true, "CONNECT_TELNET=2"},
      {4, false, "DISCONNECT_TELNET=3"}, {5, true, ""},  {6, false, ""},
  };
  for (const auto& c : cases) {
    sent.clear();
    Form().PageControl->setCurrentIndex(c.Page);
    Form().ConnectKey(c.Connect);
    EXPECT_EQ(sent.join(u'|'), QLatin1String(c.Sent)) << c.Page;
  }
}

TEST_F(ClusterFormTest, VisibleBandButtonsFlowAndWrap)
{
  Form().resize(900, 400);
  QApplication::processEvents();
  QToolButton* all = Form().BandButton(QStringLiteral("All"), false);
  QToolButton* vhf = Form().BandButton(QStringLiteral("VHF"), false);
  EXPECT_EQ(vhf->y(), all->y());

  Form().Menu(QStringLiteral("ButtonVisibleMenu_160M"))->trigger();
  EXPECT_TRUE(Form().BandButton(QStringLiteral("160M"), false)->isHidden());
  EXPECT_FALSE(
      FView->ReadBool(QStringLiteral("ClusterButtonsVisible"), QStringLiteral("ButtonVisibleMenu_160M"), true));
  EXPECT_EQ(Form().BandButton(QStringLiteral("80M"), false)->x(),
            Form().BandButton(QStringLiteral("2200M"), false)->geometry().right() + 2);

  Form().resize(200, 400);
  QApplication::processEvents();
  EXPECT_GT(vhf->y(), all->y());
  EXPECT_EQ(all->parentWidget()->height(), vhf->geometry().bottom() + 1);
}

TEST_F(ClusterFormTest, TelnetMenuReachesTheSpotServerTheSendSpotWindowAndTheQSOEntry)
{
  QStringList sent;
  const QObject scope;
  QObject::connect(FMachine.get(), &TSpotMachine::SpotServerCommand, &scope,
                   [&sent](const QString& Command) { sent << Command; });
  FMachine->TelnetTexts[1].Add(QStringLiteral("To ALL de UA9XX: Name Vlad QTH Omsk"));
  Form().PageControl->setCurrentIndex(3);
  Form().RefreshTelnetText(2);
  Form().PrepareTelnetPopupMenu(2);
  Form().Menu(QStringLiteral("SpotterCollectorMenu"))->trigger();
  EXPECT_EQ(sent, QStringList{QStringLiteral("SETUP")});
  Form().Menu(QStringLiteral("SendSpotViaTelnetMenu"))->trigger();
  EXPECT_EQ(SendSpotVia, QList<int>{2});
  QSignalSpy settings(&Form(), &TClusterForm::SettingsAsked);
  QSignalSpy machineSetup(&Form(), &TClusterForm::SpotMachineSetupAsked);
  Form().Menu(QStringLiteral("TelnetSetupMenu"))->trigger();
  Form().Menu(QStringLiteral("TelnetSetupSpotMachineMenu"))->trigger();
  EXPECT_EQ(settings.count(), 1);
  EXPECT_EQ(machineSetup.count(), 1);
  // The server list and script items belong to the first page.
  EXPECT_FALSE(Form().Menu(QStringLiteral("SetupScriptMenu"))->isVisible());

  // "Copy to..." takes the selection, or else the word under the menu.
  TEditQZ* memo = Form().TelnetMemos[1];
  memo->SetSelStartY(0);
  memo->SetSelStartX(22);
  memo->SetSelEndY(0);
  memo->SetSelEndX(26);
  Form().Menu(QStringLiteral("CopyToNameMenu"))->trigger();
  memo->SetSelEndX(22);
  Form().Menu(QStringLiteral("CopyToQTHMenu"))->trigger();
  EXPECT_EQ(EntryFields, (QStringList{QStringLiteral("Name=Vlad"), QStringLiteral("QTH=To")}));
}

TEST_F(ClusterFormTest, LocalSkimmerAsksFirstAndSelfSpotsSetTheSourceFlag)
{
  // The sources keep the machine's settings file, where the flag is written.
  FMachine->InitSpotsData();
  Form().PageControl->setCurrentIndex(4);
  const auto skimmerFlag = [this] {
    return FMachine->CreateMachineSetupFile()->ReadBool(SpotMachineSection, QStringLiteral("Telnet3_IsSkimmer"), false);
  };
  QAction* skimmer = Form().Menu(QStringLiteral("LocalSkimmerMenu"));
  TestMessages().QueueAnswers({idNo});
  skimmer->trigger();
  EXPECT_FALSE(skimmer->isChecked());
  EXPECT_FALSE(skimmerFlag());
  TestMessages().QueueAnswers({idYes, idOK});
  skimmer->trigger();
  EXPECT_TRUE(skimmerFlag());
  EXPECT_TRUE(TestMessages().AllText().contains(QLatin1String("Reconnect telnet 3 manually!")));
  Form().PrepareTelnetPopupMenu(3);
  EXPECT_TRUE(skimmer->isChecked());
  skimmer->trigger();
  EXPECT_FALSE(skimmerFlag());

  const QSignalSpy mapsRepainted(FMachine.get(), &TSpotMachine::MapsChanged);
  Form().Menu(QStringLiteral("ShowSelfSpotsMenu"))->trigger();
  EXPECT_TRUE(SpotSources[3].Settings()->FShowSelfSpotOnMap);
  EXPECT_EQ(mapsRepainted.count(), 1);
  Form().Menu(QStringLiteral("ShowSelfSpotsMenu"))->trigger();
  EXPECT_FALSE(SpotSources[3].Settings()->FShowSelfSpotOnMap);
}

TEST_F(ClusterFormTest, TextControlsKeepFontsColoursAndWordWrapWithTheWindow)
{
  RegisterWidgetProperties();
  RegisterEditQZProperties();
  Form().AnnounceMemo->SetColor(QColor(0x40, 0x50, 0x60));
  QFont font = Form().TelnetMemos[0]->font();
  font.setPointSize(15);
  Form().TelnetMemos[0]->setFont(font);
  Form().Menu(QStringLiteral("WordWrapMenu3"))->trigger();
  EXPECT_TRUE(Form().MessagesMemo->WordWrap());
  FForm.reset();

  EXPECT_EQ(Form().AnnounceMemo->Color(), QColor(0x40, 0x50, 0x60));
  EXPECT_EQ(Form().TelnetMemos[0]->font().pointSize(), 15);
  EXPECT_NE(Form().TelnetMemos[1]->font().pointSize(), 15);
  EXPECT_TRUE(Form().MessagesMemo->WordWrap());
  EXPECT_FALSE(Form().AnnounceMemo->WordWrap());
}

TEST_F(ClusterFormTest, ShowSpotsOnMapsPutsTheGeneralTableOnTheMaps)
{
  AddSpots({BandSpot("K1AA", 14025000, "20M"), BandSpot("K2BB", 7010000, "40M")});
  ShowCallToCallOnMaps().ClearSpots();
  Form();
  EXPECT_EQ(ShowCallToCallOnMaps().SpotCalls.Count(), 0);
  Form().Menu(QStringLiteral("ShowSpotsOnMapsMenu"))->trigger();
  ASSERT_EQ(ShowCallToCallOnMaps().SpotCalls.Count(), 2);
  EXPECT_EQ(ShowCallToCallOnMaps().SpotCalls.GetValue(0).Spotter.Call, QStringLiteral("G4ABC"));
  ClickBand("20M");
  EXPECT_EQ(ShowCallToCallOnMaps().SpotCalls.Count(), 1);
  Form().Menu(QStringLiteral("ShowSpotsOnMapsMenu"))->trigger();
  EXPECT_EQ(ShowCallToCallOnMaps().SpotCalls.Count(), 0);
}

// The display ticks of the spot menu act at once and come back with the
// window: country names, the scroll bars, and the pauses ended when the
// window loses the focus.
TEST_F(ClusterFormTest, DisplayTicksActAndComeBackWithTheWindow)
{
  LoadTestCountryTables();
  TSpot spot = BandSpot("DL1AA", 14025000, "20M");
  spot.SetCountry(QStringLiteral("DL"));
  AddSpots({spot});
  const auto countryText = [this] {
    const auto* model = static_cast<const TSpotGridModel*>(Form().ClusterGrid->model());
    return model->index(0, model->ColumnOfField(QStringLiteral("Country"))).data().toString();
  };
  EXPECT_EQ(countryText(), QStringLiteral("DL"));
  Form().Menu(QStringLiteral("CountryNameMenu"))->trigger();
  EXPECT_EQ(countryText(), QStringLiteral("Fed. Rep. of Germany"));
  Form().Menu(QStringLiteral("ShowVerticalScrollbarMenu"))->trigger();
  EXPECT_EQ(Form().ClusterGrid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  Form().Menu(QStringLiteral("RestoreScrollAfterLossFocusMenu"))->trigger();

  FForm.reset();
  EXPECT_EQ(countryText(), QStringLiteral("Fed. Rep. of Germany"));
  EXPECT_EQ(Form().ClusterGrid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(Form().ClusterGrid->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  Form().SetStopScrollSpots_All(true);
  Form().SetStopScrollSpots_Alarm(true);
  QEvent deactivated(QEvent::ActivationChange);
  QApplication::sendEvent(&Form(), &deactivated);
  EXPECT_FALSE(Form().StopScrollSpots_All());
  EXPECT_FALSE(Form().StopScrollSpots_Alarm());
}

// With "Show Wkd/Cfm hints" ticked the worked/confirmed hint of the spot's
// country opens over the service flags, and closes over other cells.
TEST_F(ClusterFormTest, WkdCfmHintOpensOverTheServiceFlags)
{
  AddSpots({BandSpot("DL1AA", 14025000, "20M")});
  const auto moveTo = [this](const char* Field) {
    QTableView* grid = Form().ClusterGrid;
    const QPoint at = CellCentre(grid, 0, Field);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
  };
  moveTo("LoTWUser");
  Form().Menu(QStringLiteral("ShowWkdCfmHintsMenu"))->trigger();
  moveTo("LoTWUser");
  moveTo("DXCall");
  EXPECT_EQ(DXCCHint.Hints, (QStringList{QStringLiteral("closed"), QStringLiteral("DL1AA"), QStringLiteral("closed")}));
}

// A spot whose status font is taller than the grid's gets a taller row,
// unless the table font size is used for highlighted spots.
TEST_F(ClusterFormTest, RowsGrowForTallStatusFonts)
{
  auto styles = std::make_shared<TCountryStatusStyles>(*CountryStatusStyles());
  TAlarmStatus& newBand = styles->AlarmStatuses[cfsiNewBand];
  newBand.Font.Size = 28;
  PublishCountryStatusStyles(styles);
  TSpot tall = BandSpot("K1AA", 14025000, "20M");
  tall.CountryStatus = AlarmStatusInfo(cfsiNewBand).StatusBit;
  AddSpots({tall, BandSpot("K2BB", 14026000, "20M", 30)});
  QTableView* grid = Form().ClusterGrid;
  const int plain = grid->verticalHeader()->defaultSectionSize();
  const int tallRow = GridCalls(grid).indexOf(QStringLiteral("K1AA"));
  const int plainRow = GridCalls(grid).indexOf(QStringLiteral("K2BB"));
  EXPECT_GT(grid->rowHeight(tallRow), plain);
  EXPECT_EQ(grid->rowHeight(plainRow), plain);
  Form().Menu(QStringLiteral("UseGridFontForSpotsMenu"))->trigger();
  EXPECT_EQ(grid->rowHeight(tallRow), plain);
  Form().Menu(QStringLiteral("UseGridFontForSpotsMenu"))->trigger();
}

// Grouped by band, each band's spots follow a header row, bands ascending;
// a header takes no click, and the grid neither pauses nor jumps to the
// newest spots.
TEST_F(ClusterFormTest, GroupingByBandPutsHeadersAndKeepsTheGridStill)
{
  std::vector<TSpot> spots;
  for (int i = 0; i < 30; ++i) {
    TSpot spot = BandSpot(qPrintable(QStringLiteral("K%1AA").arg(i)), 14000000 + quint64(i) * 1000, "20M", 60 - i);
    spot.BandName = 14;
    spots.push_back(spot);
  }
  TSpot low = BandSpot("JA1LOW", 7010000, "40M", 90);
  low.BandName = 7;
  spots.push_back(low);
  AddSpots(spots);
  Form().resize(600, 250);
  QApplication::processEvents();
  Form().SetStopScrollSpots_All(true);
  ASSERT_TRUE(Form().StopScrollSpots_All());

  Form().Menu(QStringLiteral("GroupByBandMenu"))->trigger();
  EXPECT_FALSE(Form().StopScrollSpots_All());
  QTableView* grid = Form().ClusterGrid;
  auto* model = static_cast<TSpotTableModel*>(grid->model());
  ASSERT_EQ(model->rowCount(), 33);
  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Band: 7 Mhz. "));
  EXPECT_EQ(model->FieldValue(1, QStringLiteral("DXCall")).toString(), QStringLiteral("JA1LOW"));
  EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("Band: 14 Mhz. "));
  EXPECT_TRUE(IsSpotGroupRow(grid, 2));
  EXPECT_FALSE(IsSpotGroupRow(grid, 3));
  EXPECT_EQ(grid->columnSpan(2, 0), model->columnCount());

  grid->scrollToTop();
  Press(grid->viewport(), Qt::LeftButton, CellCentre(grid, 0, "DXCall"));
  EXPECT_TRUE(FPeer.Inserts.empty());
  grid->verticalScrollBar()->setValue(1);
  EXPECT_FALSE(Form().StopScrollSpots_All());
  TSpot fresh = BandSpot("K9NEW", 14099000, "20M");
  fresh.BandName = 14;
  AddSpots({fresh});
  Form().RefreshSpotTable(false);
  EXPECT_EQ(model->rowCount(), 34);
  EXPECT_EQ(grid->verticalScrollBar()->value(), 1);

  // The tick comes back with the window.
  FForm.reset();
  EXPECT_TRUE(static_cast<TSpotTableModel*>(Form().ClusterGrid->model())->Grouped());
}

#include "ClusterFormTest.moc"
