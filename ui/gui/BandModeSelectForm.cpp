#include "ui/gui/BandModeSelectForm.h"

#include "Utils/IniFile.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "station/bandplan/BandModeFunctionUnit.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryLogic.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {

// A group box of radio buttons whose ids are the item indexes.
QGroupBox* NewRadioGroup(QWidget* Parent, const QString& Name, const QString& Caption, const QStringList& Items,
                         QButtonGroup*& Buttons)
{
  auto* box = new QGroupBox(Caption, Parent);
  box->setObjectName(Name);
  auto* layout = new QVBoxLayout(box);
  Buttons = new QButtonGroup(box);
  for (int i = 0; i < Items.size(); ++i) {
    auto* button = new QRadioButton(Items.at(i), box);
    Buttons->addButton(button, i);
    layout->addWidget(button);
  }
  return box;
}

void CheckItem(QButtonGroup* Buttons, int Index)
{
  if (QAbstractButton* button = Buttons->button(Index); button != nullptr) {
    button->setChecked(true);
  }
}

}  // namespace

TBandModeSelectForm::TBandModeSelectForm(const std::array<TBandModeRadio, 2>& Radios, TQZIniFile* ViewSettings,
                                         TApplyRadio Apply, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      FRadios(Radios),
      FViewSettings(ViewSettings),
      FApply(std::move(Apply))
{
  setObjectName(QStringLiteral("BandModeSelectForm"));
  setWindowTitle(QStringLiteral("Select band and mode"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* radios = new QHBoxLayout();
  for (int i = 0; i < 2; ++i) {
    Radio[i] = BuildRadio(i);
    radios->addWidget(Radio[i].Box);
  }
  layout->addLayout(radios);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("OkButton"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  connect(ok, &QPushButton::clicked, this, &TBandModeSelectForm::OkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  SaveRestoreFormState(this, FViewSettings, fsaCreate, {});
  for (int i = 0; i < 2; ++i) {
    LoadRadio(i);
  }
}

TBandModeSelectForm::~TBandModeSelectForm()
{
  SaveRestoreFormState(this, FViewSettings, fsaDestroy, {});
}

TBandModeRadioControls TBandModeSelectForm::BuildRadio(int Index)
{
  const QString prefix = QStringLiteral("Radio%1").arg(Index + 1);
  TBandModeRadioControls c;
  c.Box = new QGroupBox(prefix, this);
  auto* grid = new QGridLayout(c.Box);
  grid->addWidget(new QLabel(QStringLiteral("Freq"), c.Box), 0, 0);
  c.FreqEdit = new TFloatSpinEditQZ(c.Box);
  c.FreqEdit->setObjectName(prefix + QStringLiteral("FreqEdit"));
  c.FreqEdit->SetDecimal(4);
  c.FreqEdit->SetIncrement(1);
  grid->addWidget(c.FreqEdit, 0, 1);
  c.BandsFreqListBox = new QListWidget(c.Box);
  c.BandsFreqListBox->setObjectName(prefix + QStringLiteral("BandsFreqListBox"));
  connect(c.BandsFreqListBox, &QListWidget::itemClicked, this, [Edit = c.FreqEdit](QListWidgetItem* Item) {
    bool ok = false;
    const double freq = Item->text().toDouble(&ok);
    if (ok) {
      Edit->SetValue(freq);
    }
  });
  grid->addWidget(c.BandsFreqListBox, 1, 0, 4, 1);
  c.ModeFromGroup =
      NewRadioGroup(c.Box, prefix + QStringLiteral("ModeFromGroup"), QStringLiteral("Mode from"),
                    {QStringLiteral("Manual"), QStringLiteral("Radio"), QStringLiteral("BandMap")}, c.ModeFromButtons);
  connect(c.ModeFromButtons, &QButtonGroup::idClicked, this, [this]() { ModeFromChanged(); });
  grid->addWidget(c.ModeFromGroup, 1, 1);
  c.ModeEdit = new QComboBox(c.Box);
  c.ModeEdit->setObjectName(prefix + QStringLiteral("ModeEdit"));
  grid->addWidget(c.ModeEdit, 2, 1);
  c.UseTransverterCheckBox = new QCheckBox(QStringLiteral("Transverter freq (khz) "), c.Box);
  c.UseTransverterCheckBox->setObjectName(QStringLiteral("UseRadio%1TransverterCheckBox").arg(Index + 1));
  grid->addWidget(c.UseTransverterCheckBox, 3, 1);
  c.TransverterFreqEdit = new QSpinBox(c.Box);
  c.TransverterFreqEdit->setObjectName(prefix + QStringLiteral("TransverterFreqEdit"));
  c.TransverterFreqEdit->setRange(INT_MIN, INT_MAX);
  c.TransverterFreqEdit->setSingleStep(1000);
  grid->addWidget(c.TransverterFreqEdit, 4, 1);
  c.SpotClickRadioGroup = NewRadioGroup(
      c.Box, prefix + QStringLiteral("SpotClickRadioGroup"), QStringLiteral("After click on spot"),
      {QStringLiteral("Change only Freq"), QStringLiteral("Change Mode, then change Freq"),
       QStringLiteral("Change Freq, then change Mode"), QStringLiteral("Change Mode, pause 250 ms, then change Freq"),
       QStringLiteral("Change Freq, pause 250 ms, then change Mode")},
      c.SpotClickButtons);
  CheckItem(c.SpotClickButtons, scModeFreq);
  grid->addWidget(c.SpotClickRadioGroup, 5, 0, 1, 2);
  return c;
}

void TBandModeSelectForm::LoadRadio(int Index)
{
  const TBandModeRadio& radio = FRadios[Index];
  TBandModeRadioControls& c = Radio[Index];
  const double freq = static_cast<double>(radio.FreqRxHz) / 1000000.0;
  c.FreqEdit->SetValue(freq);
  c.TransverterFreqEdit->setValue(radio.TransverterFreq);
  c.UseTransverterCheckBox->setChecked(radio.TransverterFreq != 0);
  CheckItem(c.ModeFromButtons, radio.ModeFrom);
  ModeFromChanged();
  QStringList freqs;
  FillBandList(freqs, true);
  c.BandsFreqListBox->clear();
  c.BandsFreqListBox->addItems(freqs);
  c.BandsFreqListBox->setCurrentRow(BandFreqListIndex(freqs, freq));
  CheckItem(c.SpotClickButtons, radio.OnSpotClick);
}

void TBandModeSelectForm::ModeFromChanged()
{
  QStringList allModes;
  FillModeList(allModes, true);
  for (int i = 0; i < 2; ++i) {
    TBandModeRadioControls& c = Radio[i];
    const int modeFrom = c.ModeFromButtons->checkedId();
    c.ModeEdit->clear();
    c.ModeEdit->addItems(ModesForModeFrom(modeFrom, allModes));
    c.ModeEdit->setEnabled(modeFrom != mfBandMap);
    c.ModeEdit->setCurrentIndex(c.ModeEdit->findText(FRadios[i].Mode));
  }
}

TBandModeRadio TBandModeSelectForm::RadioValues(int Index) const
{
  const TBandModeRadioControls& c = Radio[Index];
  TBandModeRadio values = FRadios[Index];
  values.ModeFrom = c.ModeFromButtons->checkedId();
  if (values.ModeFrom == mfManual || values.ModeFrom == mfRadio) {
    values.Mode = c.ModeEdit->currentText();
  }
  values.TransverterFreq =
      TransverterFreqToStore(c.UseTransverterCheckBox->isChecked(), c.TransverterFreqEdit->value());
  c.FreqEdit->CheckValue();
  values.FreqRxHz = FreqMHzToHz(c.FreqEdit->Value());
  values.OnSpotClick = c.SpotClickButtons->checkedId();
  return values;
}

void TBandModeSelectForm::OkClick()
{
  if (FViewSettings != nullptr) {
    SaveFormPosition(this, *FViewSettings);
  }
  for (int i = 0; i < 2; ++i) {
    const TBandModeRadio values = RadioValues(i);
    if (FViewSettings != nullptr && !values.CATSection.isEmpty()) {
      FViewSettings->WriteInteger(values.CATSection, QStringLiteral("TransverterFreq%1").arg(i + 1),
                                  values.TransverterFreq);
    }
    if (FApply) {
      FApply(i, values, values.ModeFrom == mfManual || values.ModeFrom == mfRadio);
    }
  }
  accept();
}

void TBandModeSelectForm::keyPressEvent(QKeyEvent* Event)
{
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    OkClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void ShowBandModeSelect(TQZIniFile* ViewSettings, QWidget* Parent)
{
  const auto apply = [ViewSettings](int Radio, const TBandModeRadio& Values, bool SetMode) {
    ApplyEntryBandModeRadio(Radio, Values, SetMode, ViewSettings);
  };
  // The window frees itself when it closes.
  (new TBandModeSelectForm(EntryBandModeRadios(), ViewSettings, apply, Parent))->exec();
}
