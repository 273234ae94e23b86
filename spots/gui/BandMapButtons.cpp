/*
 * Keeps the state behind a row of band buttons: loads and saves it, words the captions, picks the
 * button to press for the radio and works out where a click leads. Frequencies are held in Hz,
 * where 0 means not set; a fixed frequency wins over the last one used. The band dialog edits one
 * button in kHz and converts on the way in and out. The second dialog only holds two numbers,
 * which its caller reads after it closes.
 */
#include "spots/gui/BandMapButtons.h"

#include "Utils/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Twelve names for eighteen places: the remaining pointers are null, so a reader has to test an
// entry before turning it into text.
const char* const DefaultBands[BandButtonCount] = {"160M", "80M", "40M", "30M", "20M", "17M",
                                                   "15M",  "12M", "10M", "6M",  "2M",  "70CM"};

// Keys count from 1 while the array counts from 0: index 0 of "BandButton" gives "BandButton1".
QString Key(const char* Name, int Index)
{
  return QLatin1String(Name) + QString::number(Index + 1);
}

// The band table works in MHz, so the value is scaled to Hz and rounded; a plain cast could land 1
// Hz low when the product falls just short of a whole number.
quint64 NominalFreq(const QString& Band)
{
  return quint64(std::llround(GetBandFromBandADIF(Band) * 1e6));
}

bool OnBand(quint64 FreqHz, const QString& Band)
{
  return GetBandADIFFromFreq(double(FreqHz) / 1e6) == Band;
}

}  // namespace

void ReadFreqButtons(TFreqButtons& Buttons, const TQZIniFile& Ini, const QString& Section)
{
  for (int index = 0; index < BandButtonCount; ++index) {
    TFreqButton& button = Buttons[std::size_t(index)];
    button.ButtonBand = Ini.ReadString(Section, Key("BandButton", index),
                                       DefaultBands[index] != nullptr ? QLatin1String(DefaultBands[index]) : QString());
    // A missing key reads as 0, which the other functions take as no frequency set.
    button.ButtonFreq = Ini.ReadUInt64(Section, Key("BandFreq", index), 0);
    button.LastButtonFreq = Ini.ReadUInt64(Section, Key("LastFreqButton", index), 0);
  }
}

void WriteFreqButtons(const TFreqButtons& Buttons, TQZIniFile& Ini, const QString& Section)
{
  for (int index = 0; index < BandButtonCount; ++index) {
    const TFreqButton& button = Buttons[std::size_t(index)];
    Ini.WriteString(Section, Key("BandButton", index), button.ButtonBand);
    Ini.WriteUInt64(Section, Key("BandFreq", index), button.ButtonFreq);
    Ini.WriteFloat(Section, Key("LastFreqButton", index), double(button.LastButtonFreq));
  }
}

QString FreqButtonCaption(const TFreqButton& Button)
{
  // With 14074000 Hz the result is "14.1"; only when both frequencies are 0 does the band name
  // appear.
  const quint64 freq = Button.ButtonFreq != 0 ? Button.ButtonFreq : Button.LastButtonFreq;
  return freq != 0 ? QString::number(double(freq) / 1e6, 'f', 1) : Button.ButtonBand;
}

QString FollowingButtonCaption(const TFreqButton& Button)
{
  const quint64 freq = Button.ButtonFreq != 0 ? Button.ButtonFreq : Button.LastButtonFreq;
  // The integer division cuts before any formatting can round: 14074000 / 100000 is 140, shown as
  // "14.0". With no frequency at all this gives "0.0", not the band name.
  return QString::number(double(freq / 100000) / 10.0, 'f', 1);
}

void MarkNearestBandButton(TFreqButtons& Buttons, int& ActiveButton, const TBandMapRadio& Radio)
{
  std::vector<TBandButtonInfo> infos;
  for (TFreqButton& button : Buttons) {
    if (button.Button != nullptr) {
      button.Button->setChecked(false);
      button.Button->setStyleSheet(QString());
    }
    // isHidden tells only whether the button itself was hidden, so the choice also works before
    // the parent window is shown, when isVisible would be false for each button. Without a control
    // the stored flag decides.
    const bool visible = button.Button != nullptr ? !button.Button->isHidden() : button.Visible;
    infos.push_back({visible, button.ButtonBand, button.LastButtonFreq});
  }
  // One info is pushed per button in array order, so the answer can be used directly as an index
  // into Buttons.
  const std::optional<int> nearest = NearestBandButton(infos, Radio.BandTx, Radio.FreqRx);
  if (!nearest) {
    return;
  }
  ActiveButton = *nearest;
  // A negative answer is stored as the active button too, but must not be used as an index.
  if (ActiveButton >= 0 && Buttons[std::size_t(ActiveButton)].Button != nullptr) {
    QToolButton* control = Buttons[std::size_t(ActiveButton)].Button;
    control->setChecked(true);
    control->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  }
}

quint64 FreqButtonTarget(TFreqButton& Button)
{
  if (Button.ButtonBand.isEmpty()) {
    return 0;
  }
  // The last frequency is put right even if a fixed one is returned below, so the button has a
  // usable value once the fixed frequency is removed. A 20M button holding 7030000 Hz gets the
  // nominal 20M frequency.
  if (Button.LastButtonFreq == 0 || !OnBand(Button.LastButtonFreq, Button.ButtonBand)) {
    Button.LastButtonFreq = NominalFreq(Button.ButtonBand);
  }
  return Button.ButtonFreq != 0 ? Button.ButtonFreq : Button.LastButtonFreq;
}

// ---- "Set Band"

TSetFreqBandMapButtonForm::TSetFreqBandMapButtonForm(QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("SetFreqBandMapButtonForm"));
  setWindowTitle(QStringLiteral("Set Band"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Set Band for Button"), this));
  BandComboBox = new QComboBox(this);
  BandComboBox->setObjectName(QStringLiteral("BandComboBox"));
  QStringList bands;
  FillBandADIFList(bands, true);
  BandComboBox->addItems(bands);
  layout->addWidget(BandComboBox);
  FixedFreqCheckBox = new QCheckBox(QStringLiteral("Use fixed Freq for button"), this);
  FixedFreqCheckBox->setObjectName(QStringLiteral("FixedFreqCheckBox"));
  layout->addWidget(FixedFreqCheckBox);
  FreqLabel = new QLabel(QStringLiteral("Set freq:"), this);
  FreqLabel->setObjectName(QStringLiteral("FreqLabel"));
  layout->addWidget(FreqLabel);
  FreqEdit = new QSpinBox(this);
  FreqEdit->setObjectName(QStringLiteral("FreqEdit"));
  FreqEdit->setRange(0, 1000000000);
  layout->addWidget(FreqEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Connected after the list is filled, so adding the bands does not run BandChanged.
  connect(BandComboBox, &QComboBox::currentIndexChanged, this, [this] { BandChanged(); });
  connect(FixedFreqCheckBox, &QCheckBox::toggled, FreqEdit, &QSpinBox::setEnabled);
}

void TSetFreqBandMapButtonForm::BandChanged()
{
  double low = 0;
  double high = 0;
  GetBandLimits(BandComboBox->currentText(), low, high);
  // Limits come in MHz and the edit field works in kHz: 14.0 and 14.35 become 14000 and 14350.
  const int minimum = int(std::lround(low * 1000));
  const int maximum = int(std::lround(high * 1000));
  FreqEdit->setRange(minimum, maximum);
  FreqEdit->setValue(minimum);
  FreqLabel->setText(QStringLiteral("Set freq (%1 - %2)").arg(minimum).arg(maximum));
}

bool TSetFreqBandMapButtonForm::Edit(TFreqButton& Button)
{
  BandComboBox->setCurrentText(Button.ButtonBand);
  // Called directly because choosing the band that is already current emits no signal. It also has
  // to come before the frequency is set below, as it changes the range and resets the value to the
  // lower limit.
  BandChanged();
  const bool fixed = Button.ButtonFreq != 0;
  FixedFreqCheckBox->setChecked(fixed);
  // The toggled signal comes only on a change, so the field's state is set here for a box that
  // already had the right tick.
  FreqEdit->setEnabled(fixed);
  // Whole kHz only: 14074500 Hz shows as 14075. The spin box pulls a value outside the band to the
  // nearer limit.
  FreqEdit->setValue(int(std::lround(double(fixed ? Button.ButtonFreq : Button.LastButtonFreq) / 1000.0)));
  if (exec() != QDialog::Accepted) {
    return false;
  }
  Button.ButtonBand = BandComboBox->currentText();
  if (FixedFreqCheckBox->isChecked()) {
    // Widened before multiplying, since an int would overflow above 2147483 kHz.
    Button.ButtonFreq = quint64(FreqEdit->value()) * 1000;
    Button.LastButtonFreq = Button.ButtonFreq;
  } else {
    Button.ButtonFreq = 0;
    // A last frequency already inside the chosen band is kept, so pressing OK without changes does
    // not lose it.
    if (!OnBand(Button.LastButtonFreq, Button.ButtonBand)) {
      Button.LastButtonFreq = NominalFreq(Button.ButtonBand);
    }
  }
  return true;
}

// ---- "Set visible buttons"

TSetVisibleButtonForm::TSetVisibleButtonForm(QWidget* Parent) : QDialog(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("SetVisibleButtonForm"));
  setWindowTitle(QStringLiteral("Set visible buttons"));
  auto* layout = new QFormLayout(this);
  LinesEdit = new QSpinBox(this);
  LinesEdit->setObjectName(QStringLiteral("LinesEdit"));
  LinesEdit->setRange(1, 3);
  ColumnEdit = new QSpinBox(this);
  ColumnEdit->setObjectName(QStringLiteral("ColumnEdit"));
  // Three lines of six columns make 18 buttons, exactly BandButtonCount; larger ranges would ask
  // for buttons the array does not have.
  ColumnEdit->setRange(1, 6);
  layout->addRow(QStringLiteral("Visible lines"), LinesEdit);
  layout->addRow(QStringLiteral("Visible colunms"), ColumnEdit);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
