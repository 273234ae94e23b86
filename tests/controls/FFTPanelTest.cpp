/*
 * Tests the spectrum and waterfall panel, first its arithmetic and then the widget. The
 * FFTPanelLogic cases convert between audio frequency, radio frequency, pixel and spectrum bin,
 * and check scale marks, curve heights, palette and waterfall levels. The FFTPanel cases connect a
 * real panel to a fake modem, send mouse and wheel events and read back what the panel wrote into
 * it. The panel is 300 pixels wide and spans 3000 Hz, so in the widget cases one pixel is 10 Hz.
 */
#include "controls/FFTPanelLogic.h"
#include "controls/gui/FFTPanelQZ.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A modem that delivers a fixed spectrum and records what the panel sets.
class TFakeSpectrumSource : public TSpectrumSource {
public:
  // The members are public so a test can set the modem's state directly and read what the panel
  // changed.
  std::vector<int> Spectrum = std::vector<int>(FFTArraySize, 500);
  int RxCarrier[10] = {1500, 800, 0, 0, 0, 0, 0, 0, 0, 0};
  bool Enabled[10] = {};
  QString Mode = QStringLiteral("bpsk");
  std::vector<int> Notches;

  bool bActive() const override { return true; }
  // Copies no more than the smaller of the two sizes and returns how many values were written.
  int ReadFFT(int* Buffer, int Count) override
  {
    const int n = std::min<int>(Count, Spectrum.size());
    std::copy(Spectrum.begin(), Spectrum.begin() + n, Buffer);
    return n;
  }
  int wFFTWidth() const override { return 2048; }
  double dblFFTSampleFreq() const override { return 6000; }
  // There are ten channels and no range check, so an index must stay within 0 to 9.
  int wRxCarrier(int Channel) const override { return RxCarrier[Channel]; }
  void SetwRxCarrier(int Channel, int Value) override { RxCarrier[Channel] = Value; }
  int wTxCarrier() const override { return 1000; }
  bool bNET() const override { return false; }
  bool bTX() const override { return false; }
  int wMode(int) const override { return 0; }
  QString strMode(int) const override { return Mode; }
  int wSQLevel(int) const override { return 300; }
  bool bRxEnabled(int Channel) const override { return Enabled[Channel]; }
  int wNumNotches() const override { return static_cast<int>(Notches.size()); }
  int wNotches(int Index) const override { return Notches[Index]; }
  void SetwNotches(int Index, int Value) override { Notches[Index] = Value; }
};

TEST(FFTPanelLogic, SpeedTable)
{
  // The interval in milliseconds is 186 less 30 for each step above speed 1, and the mapping must
  // work both ways.
  const int intervals[] = {186, 156, 126, 96, 66, 36, 6};
  for (int speed = 1; speed <= 7; ++speed) {
    EXPECT_EQ(WaterfallIntervalFromSpeed(speed), intervals[speed - 1]);
    EXPECT_EQ(WaterfallSpeedFromInterval(intervals[speed - 1]), speed);
  }
}

TEST(FFTPanelLogic, FrequencyPixelAndBin)
{
  EXPECT_EQ(AudioFreqToX(1500, 0, 3000, 300), 150);
  // The base shifts the origin: (1500 - 500) * 300 / 3000 = 100.
  EXPECT_EQ(AudioFreqToX(1500, 500, 3000, 300), 100);
  EXPECT_EQ(AudioFreqToX(1500, 0, 0, 300), 0);  // an empty span
  EXPECT_EQ(XToAudioFreq(150, 0, 3000, 300), 1500);
  // A width of 0 gives 0 instead of a division by zero.
  EXPECT_EQ(XToAudioFreq(10, 0, 3000, 0), 0);
  EXPECT_EQ(RadioFreqToX(14071000, 14070000, false, 0, 3000, 300), 100);
  // Lower sideband counts downwards: 1000 Hz below the dial is 1000 Hz of audio, pixel 100.
  EXPECT_EQ(RadioFreqToX(14069000, 14070000, true, 0, 3000, 300), 100);
  EXPECT_EQ(AudioToRadioFreq(1000, 14070000, true), 14069000u);
  // Without a dial frequency the audio frequency comes back unchanged, whatever the sideband.
  EXPECT_EQ(AudioToRadioFreq(1000, 0, true), 1000u);
  // Bins beyond the kept values stay on the last one.
  EXPECT_EQ(AudioFreqToBin(1500, 2048, 6000), 512);
  // 3000 * 8192 / 6000 would be bin 4096, past the end of the kept values.
  EXPECT_EQ(AudioFreqToBin(3000, 8192, 6000), FFTArraySize - 1);
  EXPECT_EQ(AudioFreqToBin(-10, 2048, 6000), 0);
}

TEST(FFTPanelLogic, ScaleLabelsOnARadioFrequency)
{
  const std::vector<TScaleMark> marks = ScaleMarks(14070000, false, 0, 3000, 300);
  // Stops here on an empty list, because front() below would be undefined.
  ASSERT_FALSE(marks.empty());
  // The tick at the left edge itself is not drawn.
  EXPECT_EQ(marks.front().X, 10);
  std::vector<QString> labels;
  for (const TScaleMark& mark : marks) {
    if (mark.IsLabel) {
      labels.push_back(mark.Label);
    }
  }
  const std::vector<QString> expected = {QStringLiteral("14070.5"), QStringLiteral("14071.0"),
                                         QStringLiteral("14071.5"), QStringLiteral("14072.0"),
                                         QStringLiteral("14072.5"), QStringLiteral("14073.0")};
  EXPECT_EQ(labels, expected);
}

TEST(FFTPanelLogic, ScaleStepsAndAudioLabels)
{
  struct TCase {
    int Width;
    int Label;
    int Tick;
  };
  // The pairs 799/800 and 1499/1500 sit on either side of the spans where the steps change.
  const TCase cases[] = {{500, 100, 50}, {799, 100, 50}, {800, 200, 50}, {1499, 200, 50}, {1500, 500, 100}};
  for (const TCase& c : cases) {
    EXPECT_EQ(ScaleSteps(c.Width).Label, c.Label) << c.Width;
    EXPECT_EQ(ScaleSteps(c.Width).Tick, c.Tick) << c.Width;
  }
  // Audio frequencies from 230 Hz: ticks on 250, 300, 350 Hz, a label on 400 Hz.
  const std::vector<TScaleMark> marks = ScaleMarks(0, false, 230, 1000, 200);
  ASSERT_GE(marks.size(), 4u);
  EXPECT_EQ(marks.front().X, 4);
  EXPECT_FALSE(marks.front().IsLabel);
  EXPECT_FALSE(marks[2].IsLabel);
  EXPECT_EQ(marks[3].Label, QStringLiteral("400"));
  // 1000 Hz on 200 pixels is 5 Hz per pixel, so 400 Hz lies at (400 - 230) / 5 = 34.
  EXPECT_EQ(marks[3].X, 34);
  // Lower sideband counts down from the dial frequency.
  const std::vector<TScaleMark> lsb = ScaleMarks(7074000, true, 0, 3000, 300);
  // Here the left edge has a mark, unlike the upper sideband case. With a tick every 100 Hz, entry
  // 5 is 500 Hz below the dial.
  EXPECT_EQ(lsb.front().Label, QStringLiteral("7074.0"));
  EXPECT_EQ(lsb[5].Label, QStringLiteral("7073.5"));
}

TEST(FFTPanelLogic, SpectrumHeights)
{
  const int h = 100;
  const TSpectrumScale linear = SpectrumScale(fftLinear, h, {});
  // Heights are measured from the top, so no signal gives 100, the bottom, and full scale gives 0.
  EXPECT_EQ(SpectrumHeight(0, fftLinear, h, linear), 100);
  EXPECT_EQ(SpectrumHeight(10900, fftLinear, h, linear), 0);
  EXPECT_EQ(SpectrumHeight(5450, fftLinear, h, linear), 50);
  const TSpectrumScale log = SpectrumScale(fftLogarifmic, h, {});
  EXPECT_EQ(SpectrumHeight(0, fftLogarifmic, h, log), 100);
  EXPECT_EQ(SpectrumHeight(10900, fftLogarifmic, h, log), 0);  // log10(100) * 50
  // A tenth of full scale gives log10(10) * 50 = 50, half the height, where the linear scale would
  // show only a tenth.
  EXPECT_EQ(SpectrumHeight(1090, fftLogarifmic, h, log), 50);
  // A strong peak over a flat floor: the floor lies flat under the threshold.
  std::vector<int> values(100, 1000);
  values[50] = 9000;
  const TSpectrumScale peak = SpectrumScale(fftMaxSignal, h, values);
  EXPECT_EQ(peak.Maximum, 9000);
  // The average is (99 * 1000 + 9000) / 100 = 1080.
  EXPECT_EQ(peak.Threshold, 1404);  // average 1080 times 1.3
  EXPECT_EQ(SpectrumHeight(1000, fftMaxSignal, h, peak), 100);
  EXPECT_EQ(SpectrumHeight(9000, fftMaxSignal, h, peak), 0);
  // A flat spectrum has no threshold.
  const TSpectrumScale flat = SpectrumScale(fftMaxSignal, h, std::vector<int>(100, 1000));
  EXPECT_EQ(flat.Threshold, 0);
  // The value equals the maximum, yet it has to lie at the bottom: an even floor is not a signal.
  EXPECT_EQ(SpectrumHeight(1000, fftMaxSignal, h, flat), 100);
}

TEST(FFTPanelLogic, PaletteRamps)
{
  const QRgb black = qRgb(0, 0, 0);
  const std::array<QRgb, 7> colors = {qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 0), qRgb(255, 128, 0),
                                      qRgb(255, 0, 0), qRgb(255, 0, 0),   qRgb(255, 0, 0)};
  // Each threshold is the palette entry that gets the colour of the same index; the entries
  // between are blended, starting from the background at entry 0.
  TWaterFallColors palette = CreateWaterFallColors(black, colors, {10, 60, 134, 192, 220, 240});
  EXPECT_EQ(palette[0], black);
  EXPECT_EQ(palette[10], colors[0]);
  EXPECT_EQ(palette[60], colors[1]);
  EXPECT_EQ(palette[255], colors[6]);
  // Inner entries run from the first colour one entry in to the last one before the end.
  EXPECT_EQ(palette[1], black);
  EXPECT_EQ(palette[9], colors[0]);
  EXPECT_EQ(qBlue(palette[5]), 128);  // halfway, 127.5 to even
  // An equal threshold skips its ramp (the next ramp starts there); a ramp
  // with one inner entry takes the middle.
  palette = CreateWaterFallColors(black, colors, {10, 10, 12, 192, 220, 240});
  EXPECT_EQ(palette[9], colors[0]);
  EXPECT_EQ(palette[10], colors[1]);
  // Halfway between (0, 255, 255) and (255, 255, 0): red and blue are 127.5, rounded to 128.
  EXPECT_EQ(palette[11], qRgb(128, 255, 128));
  EXPECT_EQ(palette[12], colors[2]);
  // Thresholds beyond the palette stay inside it.
  palette = CreateWaterFallColors(black, colors, {10, 60, 134, 192, 220, 1000});
  // The last threshold, 1000, must end at entry 255, or the ramp would write past the table.
  EXPECT_EQ(palette[255], colors[6]);
}

TEST(FFTPanelLogic, WaterfallLevels)
{
  TFFTData data;
  int low = 35;
  int high = 65;
  // Low and high are passed by reference, because swapped settings are put right in the caller's
  // variables too.
  ResetWaterLevels(data, low, high);
  EXPECT_EQ(data.LimitL, 237);
  EXPECT_EQ(data.LimitH, 1158);
  EXPECT_EQ(data.Sum, 1000);
  EXPECT_EQ(data.VW, 5120);
  // Swapped settings are put in order; the lowest settings give a real level.
  low = 65;
  high = 35;
  ResetWaterLevels(data, low, high);
  EXPECT_EQ(low, 35);
  EXPECT_EQ(WaterNoiseLimit(5), 0);
  EXPECT_EQ(WaterNoiseLimit(-20), 0);
  // Settings up to 5 give no lower limit; 6 is the first with one.
  EXPECT_EQ(WaterNoiseLimit(6), 33);

  TWaterFallColors palette;
  for (int i = 0; i < 256; ++i) {
    palette[i] = qRgb(i, 0, 0);
  }
  std::vector<int> values(20, 500);
  values[3] = 1000 + 5120;  // a peak at the top of the palette
  values[4] = 0;
  std::vector<QRgb> row(values.size());
  const TWaterRowStats stats = WaterfallRow(values, data, palette, row.data());
  EXPECT_EQ(qRed(row[3]), 255);
  EXPECT_EQ(qRed(row[4]), 0);
  // Of the 20 values the peak lies above LimitH 1158 and the zero below LimitL 237, so 18 count as
  // noise.
  EXPECT_EQ(stats.NoiseCount, 18);
  EXPECT_EQ(stats.Peak, 6120);
  TrackWaterLevels(data, stats, false, 0);
  EXPECT_EQ(data.Sum, 756);  // mean of the noise (513) and 1000, 756.5 to even
  EXPECT_EQ(data.Max, 5620);
  // The new range is the distance between the two levels above: 5620 - 756 = 4864.
  EXPECT_EQ(data.VW, 4864);
}

class FFTPanel : public testing::Test {
protected:
  void SetUp() override
  {
    Panel.resize(300, 95);
    Panel.show();
  }
  TFFTPanelQZ Panel;
  TFakeSpectrumSource Source;
};

TEST_F(FFTPanel, PropertyLimits)
{
  int speedChanges = 0;
  int cursorChanges = 0;
  Panel.OnWaterfallSpeedChange = [&](TFFTPanelQZ*) { ++speedChanges; };
  Panel.OnCursorFreqChange = [&](TFFTPanelQZ*) { ++cursorChanges; };
  Panel.SetWaterfallSpeed(9);
  EXPECT_EQ(Panel.WaterfallSpeed(), 7);
  EXPECT_EQ(Panel.FFTReadTimer.interval(), 6);
  Panel.SetWaterfallSpeed(0);
  EXPECT_EQ(Panel.FFTReadTimer.interval(), 186);
  Panel.SetWaterfallSpeed(1);
  // 9 is held at 7 and 0 at 1, each a change; setting 1 again changes nothing and fires nothing.
  EXPECT_EQ(speedChanges, 2);

  Panel.SetBaseFreq(2800);
  // A base that is too high is not cut down to the largest valid one, 2799.
  EXPECT_EQ(Panel.BaseFreq(), 0);
  Panel.SetBaseFreq(2799);
  EXPECT_EQ(Panel.BaseFreq(), 2799);
  Panel.SetWidthFreq(5000);
  EXPECT_EQ(Panel.WidthFreq(), 3000);
  Panel.SetCursorFreq(-5);
  EXPECT_EQ(Panel.CursorFreq(), 0);
  // A negative value is raised to 0, and the notice still comes.
  EXPECT_EQ(cursorChanges, 1);

  // Levels are numbered 1 to 6; any other index gives -1.
  EXPECT_EQ(Panel.GetWaterFallLevels(0), -1);
  EXPECT_EQ(Panel.GetWaterFallLevels(7), -1);
  Panel.SetWaterFallLevels(6, 250);
  EXPECT_EQ(Panel.GetWaterFallLevels(6), 250);

  Panel.SetWaterNoiseL(2);
  EXPECT_EQ(Panel.WaterNoiseL(), MinWaterNoise);
  // The setting is raised to the minimum, whose lower limit is 0.
  EXPECT_EQ(Panel.WaterSigData().LimitL, 0);
}

TEST_F(FFTPanel, NotesWrapAtFiftyOneAndClearNearAFrequency)
{
  // A note without text is not stored.
  Panel.AddNoteFreq(14070000, QString());
  EXPECT_EQ(Panel.NotesCount(), 0);
  for (int i = 0; i < 51; ++i) {
    Panel.AddNoteFreq(14070000 + i * 100, QStringLiteral("n%1").arg(i));
  }
  EXPECT_EQ(Panel.NotesCount(), 51);
  // The list holds 51 notes; the next one starts it afresh instead of pushing out the oldest.
  Panel.AddNoteFreq(14080000, QStringLiteral("new"));
  EXPECT_EQ(Panel.NotesCount(), 1);
  EXPECT_EQ(Panel.Note(0).Note, QStringLiteral("new"));
  // Exactly 50 Hz away is too far to clear the note; 49 Hz is near enough.
  Panel.ClearNoteOnFreq(14080050);
  EXPECT_EQ(Panel.NotesCount(), 1);
  Panel.ClearNoteOnFreq(14080049);
  EXPECT_EQ(Panel.NotesCount(), 0);
}

TEST_F(FFTPanel, MouseTunesTheModem)
{
  Panel.SetMMVARI(&Source);
  Panel.SetFreqHz(14070000);
  // Pixel 100 is 1000 Hz of audio, and with the dial at 14070000 the mouse frequency is 14071000.
  QTest::mouseClick(&Panel, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
  EXPECT_EQ(Source.RxCarrier[0], 1000);
  EXPECT_EQ(Panel.MouseFreq(), 14071000u);
  int cursorChanges = 0;
  Panel.OnCursorFreqChange = [&](TFFTPanelQZ*) { ++cursorChanges; };
  QTest::mousePress(&Panel, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_EQ(Panel.CursorFreq(), 500);
  // The right button moves the cursor only while it is held and without the notice that
  // SetCursorFreq gives.
  EXPECT_EQ(cursorChanges, 0);
  QTest::mouseRelease(&Panel, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_EQ(Panel.CursorFreq(), 0);

  // Dragging a notch moves it, not the carrier.
  Source.Notches = {2000};
  // Pixel 200 is 2000 Hz, right on the notch, so the press grabs it instead of tuning.
  QTest::mousePress(&Panel, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));
  // Built by hand because a drag move has to report the left button as still held.
  QMouseEvent move(QEvent::MouseMove, QPointF(220, 5), Panel.mapToGlobal(QPointF(220, 5)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&Panel, &move);
  QTest::mouseRelease(&Panel, Qt::LeftButton, Qt::NoModifier, QPoint(220, 5));
  EXPECT_EQ(Source.Notches[0], 2200);
  EXPECT_EQ(Source.RxCarrier[0], 1000);

  QWheelEvent wheel(QPointF(10, 10), Panel.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&Panel, &wheel);
  // One notch with Ctrl raises the speed from 1 to 2.
  EXPECT_EQ(Panel.WaterfallSpeed(), 2);
  Panel.LockMouse = true;
  QTest::mouseClick(&Panel, Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
  // Pixel 10 would have tuned to 100 Hz; with the mouse locked the carrier stays.
  EXPECT_EQ(Source.RxCarrier[0], 1000);
}

TEST_F(FFTPanel, RttyMarkerTrianglesSitHalfTheShiftAway)
{
  Source.Mode = QStringLiteral("rtty-L");
  Source.RxCarrier[0] = 1500;
  Panel.SetMMVARI(&Source);
  // Calls the timer's handler directly, so the test need not wait for a tick to read the source.
  Panel.FFTReadTimerTimer();
  const QImage image = Panel.grab().toImage();
  // Receive triangles (fill colour 3: blue) 85 Hz, 8.5 pixels, each side of x 150.
  const QColor fill = Panel.MarkerColors[2];
  const int y = TFFTPanelQZ::ScaleHeight + 9;
  // 150 - 8.5 and 150 + 8.5 give 141.5 and 158.5, so pixels 142 and 158 lie inside the two
  // triangles, while the carrier between them stays free of the fill.
  EXPECT_EQ(QColor(image.pixel(142, y)), fill);
  EXPECT_EQ(QColor(image.pixel(158, y)), fill);
  EXPECT_NE(QColor(image.pixel(150, y)), fill);
}

}  // namespace
