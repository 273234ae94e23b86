// Zelqo3 with a band map opened from the window menu and radio 1 on a real
// rigctld (the dummy rig): the map follows the radio's frequency and a click
// on its scale tunes the radio there.

#include "app/BandMapHooks.h"
#include "controls/gui/PanelQZ.h"
#include "spots/gui/BandMapForm.h"
#include "tests/ui/RigctldProgramRun.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

class BandMapWiring : public TRigctldProgramRun {
protected:
  void SetUp() override
  {
    TRigctldProgramRun::SetUp();
    RegisterBandMapHooks();
    TQZIniFile radio(FData + QStringLiteral("/INI/zelqo_view.ini"));
    radio.WriteInteger(QStringLiteral("CATSetup"), QStringLiteral("CATType"), ctHamlib);
    ASSERT_TRUE(radio.SaveIfChanged());
  }
};

TEST_F(BandMapWiring, TheMapFollowsRigctldAndAScaleClickTunesIt)
{
  Start();
  ASSERT_TRUE(WaitForCondition(5000, [] { return Trx()->Active()->CATLink() == clkUp; }));
  FForm->WindowMenuClick(QStringLiteral("BandmapMenu"));
  auto* map = dynamic_cast<TBandMapForm*>(FForm->FormVariable(QStringLiteral("BandMap")).data());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->objectName(), QStringLiteral("BandMapForm"));

  FRigctld.Rigctl({QStringLiteral("F"), QStringLiteral("14030000")});
  ASSERT_TRUE(WaitForCondition(5000, [map] { return map->Caption() == QStringLiteral("Radio1 = 14030.0"); }))
      << map->Caption().toStdString();
  EXPECT_EQ(map->Span().FreqToPos(14030000), map->Bitmap().height() / 2);

  const QPoint at(10, 50);
  const quint64 expected = map->Span().PosToFreq(quint32(at.y()));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), map->BandMapFormPanel->mapToGlobal(QPointF(at)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(map->BandMapFormPanel, &press);
  EXPECT_TRUE(WaitForCondition(5000, [this, expected] {
    return FRigctld.Rigctl({QStringLiteral("f")}).value(0) == QString::number(expected);
  })) << expected;
  // The map follows the radio to the new frequency.
  EXPECT_TRUE(WaitForCondition(5000, [map, expected] { return map->Caption() == BandMapCaption(1, expected); }))
      << map->Caption().toStdString();
}

}  // namespace
