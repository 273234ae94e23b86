// The band map windows offscreen over fixture spots of a spot machine:
// clicks on a label and on the scale, dragging and the wheel, the scale on
// Ctrl+wheel, the menu checks kept per window, the "Delete spot: " caption,
// the band buttons, and drawing while the store changes on another thread.

#include "Utils/gui/FormState.h"
#include "controls/gui/PanelQZ.h"
#include "spots/gui/BandMapForm.h"
#include "spots/gui/BandMapHorizontalForm.h"
#include "tests/spots/SpotIntakeTest.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <atomic>
#include <thread>

namespace {

// The fixture is the maps' peer: it records what they ask of the radio.
class BandMapFormTest : public TSpotMachineTest, public TBandMapPeer {
protected:
  void SetUp() override
  {
    TSpotMachineTest::SetUp();
    MakeMachine(Data + QStringLiteral("ClusterRelay"));
    FView = std::make_unique<TQZIniFile>(Data + QStringLiteral("INI/view.ini"));
    FRadio.FreqRx = 14025000;
    FRadio.FreqTx = 14025000;
    FRadio.BandTx = QStringLiteral("20M");
  }
  void TearDown() override
  {
    FVertical.reset();
    FHorizontal.reset();
    // The maps wrote their scale to INI/LastFreq.ini: saved now, not at exit.
    FreeBandModeTables();
    TSpotMachineTest::TearDown();
  }

  TBandMapContext Context()
  {
    TBandMapContext context;
    context.Machine = FMachine.get();
    context.MainIni = FMainIni.get();
    context.ViewIni = FView.get();
    context.Peer = this;
    return context;
  }

  TBandMapRadio Radio(int TrxIndex) const override
  {
    TBandMapRadio radio = FRadio;
    radio.TrxIndex = TrxIndex;
    return radio;
  }
  void SetActiveRadio(int TrxIndex) override { ActiveRadio = TrxIndex; }
  void SetFreqRx(int, quint64 Freq) override { TunedRx = Freq; }
  void SetFreqTx(int, quint64 Freq) override { TunedTx = Freq; }
  Qt::KeyboardModifiers ModifierKeys() const override { return Modifiers; }
  QString FreqToVisibleStr(double FreqMHz) const override { return QString::number(FreqMHz, 'f', 3); }
  bool InputValue(const QString&, int, int, int&) override { return false; }

  void AddSpot(const char* Call, quint64 Freq)
  {
    TSpot spot = IntakeSpot(Call, Freq, ssTelnet1);
    FMachine->SpotsData.Append(spot, false);
  }

  template <class TForm>
  void Show(std::unique_ptr<TForm>& Form)
  {
    Form = std::make_unique<TForm>(Context());
    QObject::connect(Form.get(), &TBandMapBaseForm::SpotClicked, Form.get(),
                     [this](const QString& Call, const QString&, const QString&, quint64 Freq) {
                       Inserted << QStringLiteral("%1@%2").arg(Call).arg(Freq);
                     });
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    Form->show();
    QApplication::processEvents();
    QApplication::processEvents();
  }

  TBandMapForm& Vertical()
  {
    if (!FVertical) {
      Show(FVertical);
    }
    return *FVertical;
  }

  THorizontalBandMapForm& Horizontal()
  {
    if (!FHorizontal) {
      Show(FHorizontal);
    }
    return *FHorizontal;
  }

  static void Mouse(TBandMapBaseForm& Form, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons)
  {
    QMouseEvent event(Type, QPointF(At), Form.BandMapFormPanel->mapToGlobal(QPointF(At)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Form.BandMapFormPanel, &event);
  }

  static void Click(TBandMapBaseForm& Form, QPoint At)
  {
    Mouse(Form, QEvent::MouseButtonPress, At, Qt::LeftButton);
    Mouse(Form, QEvent::MouseButtonRelease, At, Qt::NoButton);
  }

  static bool Wheel(TBandMapBaseForm& Form, int Delta)
  {
    const QPoint at(Form.BandMapFormPanel->width() / 2, Form.BandMapFormPanel->height() / 2);
    QWheelEvent event(QPointF(at), Form.BandMapFormPanel->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, Delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form.BandMapFormPanel, &event);
    return event.isAccepted();
  }

  static const TCall* Label(const TBandMapBaseForm& Form, const QString& Call)
  {
    for (const std::vector<TCall>* calls : {&Form.Calls().Before, &Form.Calls().After}) {
      for (const TCall& call : *calls) {
        if (call.Callsign == Call && call.Visible) {
          return &call;
        }
      }
    }
    return nullptr;
  }

  TBandMapRadio FRadio;
  int ActiveRadio = 0;
  quint64 TunedRx = 0;
  quint64 TunedTx = 0;
  QStringList Inserted;
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
  std::unique_ptr<TQZIniFile> FView;
  std::unique_ptr<TBandMapForm> FVertical;
  std::unique_ptr<THorizontalBandMapForm> FHorizontal;
};

TEST_F(BandMapFormTest, ClickOnALabelActivatesTheRadioAndInsertsTheSpot)
{
  AddSpot("DL1ABC", 14026000);
  AddSpot("F5XYZ", 14021000);
  for (TBandMapBaseForm* form :
       {static_cast<TBandMapBaseForm*>(&Vertical()), static_cast<TBandMapBaseForm*>(&Horizontal())}) {
    SCOPED_TRACE(form->objectName().toStdString());
    Inserted.clear();
    ActiveRadio = 0;
    const TCall* label = Label(*form, QStringLiteral("DL1ABC"));
    ASSERT_NE(label, nullptr);
    Click(*form, label->Rect.center());
    EXPECT_EQ(Inserted, QStringList{QStringLiteral("DL1ABC@14026000")});
    EXPECT_EQ(ActiveRadio, 1);
    EXPECT_EQ(TunedRx, 0u);
  }
}

TEST_F(BandMapFormTest, ScaleClickTunesReceiveOrWithCtrlTransmit)
{
  TBandMapForm& form = Vertical();
  // The scale column is wider after the settings change it: still the scale.
  form.SetPositionLineDivision(100);
  const QPoint at(10, 100);
  Click(form, at);
  EXPECT_EQ(TunedRx, form.Span().PosToFreq(100));
  EXPECT_EQ(TunedTx, 0u);
  TunedRx = 0;
  Click(form, QPoint(105, 100));
  EXPECT_EQ(TunedRx, form.Span().PosToFreq(100));
  TunedRx = 0;
  Click(form, QPoint(107, 100));
  EXPECT_EQ(TunedRx, 0u);
  Modifiers = Qt::ControlModifier;
  TunedRx = 0;
  Click(form, at);
  EXPECT_EQ(TunedTx, form.Span().PosToFreq(100));
  EXPECT_EQ(TunedRx, 0u);

  THorizontalBandMapForm& wide = Horizontal();
  Modifiers = Qt::NoModifier;
  const int stripY = wide.Bitmap().height() - 10;
  Click(wide, QPoint(300, stripY));
  EXPECT_EQ(TunedRx, wide.Span().PosToFreq(300));
}

TEST_F(BandMapFormTest, WheelAndDragScrollUntilTheRadioChanges)
{
  TBandMapForm& form = Vertical();
  const TBandMapSpan centred = form.Span();
  EXPECT_EQ(centred.FreqToPos(FRadio.FreqRx), form.Bitmap().height() / 2);

  EXPECT_TRUE(Wheel(form, -120));
  const quint64 extent = centred.UpperEdge() - centred.LowerEdge();
  EXPECT_EQ(form.FirstFreq(), centred.FirstFreq + quint64(std::llround(double(extent) / 99)));
  form.PaintData();  // a refresh keeps the scrolled span
  EXPECT_NE(form.FirstFreq(), centred.FirstFreq);

  form.GlobalCatProc();
  EXPECT_EQ(form.FirstFreq(), centred.FirstFreq);

  // Dragging upwards by 30 pixels moves the span 30 × scale higher.
  Mouse(form, QEvent::MouseButtonPress, QPoint(150, 200), Qt::LeftButton);
  Mouse(form, QEvent::MouseMove, QPoint(150, 170), Qt::LeftButton);
  EXPECT_EQ(form.FirstFreq(), centred.FirstFreq + 30 * form.HerzInPoint());
  form.GlobalCatProc();
  EXPECT_EQ(form.FirstFreq(), centred.FirstFreq);
}

TEST_F(BandMapFormTest, CtrlWheelChangesTheScaleAndRecentres)
{
  TBandMapForm& form = Vertical();
  ASSERT_EQ(form.HerzInPoint(), 100u);
  Modifiers = Qt::ControlModifier;
  Wheel(form, 120);
  EXPECT_EQ(form.HerzInPoint(), 98u);
  Wheel(form, -120);
  Wheel(form, -120);
  EXPECT_EQ(form.HerzInPoint(), 120u);
  EXPECT_EQ(form.Span().FreqToPos(FRadio.FreqRx), form.Bitmap().height() / 2);
  EXPECT_EQ(ReadHerzInPoint(QStringLiteral("20M"), QStringLiteral("BMV")), 120u);
}

TEST_F(BandMapFormTest, PopupOverASpotNamesItForDeleting)
{
  AddSpot("DL1ABC", 14025340);
  TBandMapForm& form = Vertical();
  const TCall* label = Label(form, QStringLiteral("DL1ABC"));
  ASSERT_NE(label, nullptr);
  form.PreparePopupMenu(label->Rect.center());
  QAction* item = form.Menu(QStringLiteral("DeleteSpotMenu"));
  EXPECT_EQ(item->text(), QStringLiteral("Delete spot: DL1ABC on 14025.0"));
  EXPECT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_EQ(FMachine->SpotsData.Count(), 0);
  EXPECT_EQ(Label(form, QStringLiteral("DL1ABC")), nullptr);

  form.PreparePopupMenu(QPoint(200, 5));
  EXPECT_EQ(item->text(), QStringLiteral("Delete spot: "));
  EXPECT_FALSE(item->isEnabled());
  EXPECT_EQ(form.DeleteSpot_DateTimeSpot, -1.0);
}

TEST_F(BandMapFormTest, MenuChecksAreKeptPerWindow)
{
  {
    Show(FVertical);
    FVertical->Menu(QStringLiteral("ShowHintsMenu"))->trigger();
    FVertical->Menu(QStringLiteral("ClassicViewMenu"))->trigger();
    FVertical.reset();
  }
  Show(FVertical);
  EXPECT_FALSE(FVertical->Checked(QStringLiteral("ShowHintsMenu")));
  EXPECT_TRUE(FVertical->Checked(QStringLiteral("ClassicViewMenu")));
  EXPECT_FALSE(FVertical->Checked(QStringLiteral("ZelqoViewMenu")));
  TBandMap2Form second(Context());
  EXPECT_TRUE(second.Checked(QStringLiteral("ShowHintsMenu")));
  EXPECT_TRUE(second.Checked(QStringLiteral("ZelqoViewMenu")));
}

TEST_F(BandMapFormTest, BandButtonsTuneMarkAndFollowTheRadio)
{
  TBandMapForm& form = Vertical();
  // "20M" is button 5: the nominal frequency on the first click.
  ASSERT_EQ(form.ActiveFreqButton(), 4);
  QToolButton* twenty = form.FreqButtons()[4].Button;
  EXPECT_TRUE(twenty->isChecked());
  FRadio.FreqRx = 14079000;
  form.GlobalCatProc();
  EXPECT_EQ(twenty->text(), QStringLiteral("14.0"));
  EXPECT_EQ(form.FreqButtons()[4].LastButtonFreq, 14079000u);
  // A click on "40M" tunes the band's nominal frequency.
  form.FreqButtons()[2].Button->click();
  EXPECT_EQ(TunedRx, 7000000u);
  // With Ctrl the map only scrolls there.
  Modifiers = Qt::ControlModifier;
  TunedRx = 0;
  form.FreqButtons()[2].Button->click();
  EXPECT_EQ(TunedRx, 0u);
  EXPECT_EQ(form.FirstFreq(), 7000000u);
}

TEST_F(BandMapFormTest, ListViewScrollsToItsEndOnly)
{
  for (int index = 0; index < 60; ++index) {
    AddSpot(QStringLiteral("DL%1AA").arg(index).toLatin1().constData(), 14000000 + quint64(index) * 1000);
  }
  TBandMapForm& form = Vertical();
  form.Menu(QStringLiteral("ListViewMenu"))->trigger();
  for (int step = 0; step < 100; ++step) {
    Wheel(form, -120);
  }
  // The last row stands at the bottom: one more step is taken back.
  const int top = form.TopListViewSpot;
  EXPECT_GT(top, 0);
  Wheel(form, -120);
  EXPECT_EQ(form.TopListViewSpot, top);
}

TEST_F(BandMapFormTest, DrawingWhileTheStoreChangesStaysConsistent)
{
  TBandMapForm& form = Vertical();
  std::atomic<bool> stop{false};
  std::thread intake([this, &stop] {
    int round = 0;
    while (!stop) {
      TSpot spot = IntakeSpot("DL1ABC", 14020000 + quint64(round % 50) * 200, ssTelnet1);
      FMachine->SpotsData.Append(spot, false);
      FMachine->SpotsData.DeleteSpot(QStringLiteral("DL1ABC"), spot.Freq);
      ++round;
    }
  });
  for (int pass = 0; pass < 200; ++pass) {
    form.PaintData();
  }
  stop = true;
  intake.join();
  SUCCEED();
}

TEST(BandMapButtonCaption, RoundedAtCreationCutWhileFollowing)
{
  TFreqButton button;
  button.ButtonBand = QStringLiteral("20M");
  EXPECT_EQ(FreqButtonCaption(button), QStringLiteral("20M"));
  button.LastButtonFreq = 14079000;
  EXPECT_EQ(FreqButtonCaption(button), QStringLiteral("14.1"));
  EXPECT_EQ(FollowingButtonCaption(button), QStringLiteral("14.0"));
  // A fixed frequency wins over a newer last one.
  button.ButtonFreq = 14260000;
  EXPECT_EQ(FreqButtonCaption(button), QStringLiteral("14.3"));
  EXPECT_EQ(FreqButtonTarget(button), 14260000u);
}

}  // namespace

namespace {

// The main window's "Lock windows" holds both kinds of band map in place.
TEST_F(BandMapFormTest, LockedBandMapsCannotBeMovedOrResized)
{
  QWidget main;
  auto* lock = new QAction(&main);
  lock->setObjectName(QStringLiteral("LockWindowsMenu"));
  lock->setCheckable(true);
  lock->setChecked(true);
  SetApplicationMainForm(&main);
  for (TBandMapBaseForm* form : std::initializer_list<TBandMapBaseForm*>{&Vertical(), &Horizontal()}) {
    const QRect place = form->geometry();
    form->move(form->pos() + QPoint(50, 40));
    form->resize(form->size() + QSize(30, 20));
    QApplication::processEvents();
    EXPECT_EQ(form->geometry(), place) << form->objectName().toStdString();
  }
  lock->setChecked(false);
  const QPoint moved = Vertical().pos() + QPoint(50, 40);
  Vertical().move(moved);
  QApplication::processEvents();
  EXPECT_EQ(Vertical().pos(), moved);
  SetApplicationMainForm(nullptr);
}

}  // namespace
