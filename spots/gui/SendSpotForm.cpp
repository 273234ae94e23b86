/*
 * Lets the operator enter a spot and hands it to SendSpot by the chosen way. Each show refills
 * call and frequency from the active call, and the comment either from the saved text or from the
 * macro template. The boxes for these two sources switch each other off when clicked, though both
 * may be off. Box states, way and template are kept through SaveRestoreFormState, while the
 * comment itself goes to the main settings on close.
 */
#include "spots/gui/SendSpotForm.h"

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/gui/FormState.h"
#include "controls/gui/FloatSpinEditQZ.h"
#include "spots/SpotMachine.h"
#include "spots/gui/SingleFormRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

TSendSpotForm* GSendSpotForm = nullptr;

const QString SpotInfoSection = QStringLiteral("SpotInfo");
const QString SpotInfoKey = QStringLiteral("Info");
const QString DefaultInfoTemplate = QStringLiteral("[MODE]");

const QStringList& StateProperties()
{
  // Each entry joins a child's object name and a property, so the part before the dot must match
  // the name given in CreateControls, or that value is no longer kept.
  static const QStringList props = {
      QStringLiteral("SaveInfoCheckBox.Checked"), QStringLiteral("CloseWindowCheckBox.Checked"),
      QStringLiteral("SendViaRadioGroup.ItemIndex"), QStringLiteral("MacrosToInfoCheckBox.Checked"),
      QStringLiteral("MactosToInfoEdit.Text")};
  return props;
}

template <class TWidget>
TWidget* Named(TWidget* Widget, const char* Name)
{
  Widget->setObjectName(QLatin1String(Name));
  return Widget;
}

}  // namespace

// ---- TRadioGroupQZ

TRadioGroupQZ::TRadioGroupQZ(const QString& Title, const QStringList& Items, QWidget* Parent) : QGroupBox(Title, Parent)
{
  auto* layout = new QVBoxLayout(this);
  for (const QString& item : Items) {
    auto* button = new QRadioButton(item, this);
    // Qt emits clicked for user actions but not for setChecked, so OnClick stays silent when
    // SetItemIndex changes the choice; such callers update what depends on it themselves.
    connect(button, &QRadioButton::clicked, this, [this] {
      if (OnClick) {
        OnClick();
      }
    });
    layout->addWidget(button);
    FButtons.push_back(button);
  }
}

int TRadioGroupQZ::ItemIndex() const
{
  for (size_t i = 0; i < FButtons.size(); ++i) {
    if (FButtons[i]->isChecked()) {
      return int(i);
    }
  }
  return -1;
}

void TRadioGroupQZ::SetItemIndex(int Value)
{
  // An index out of range leaves the present choice alone, so -1 cannot clear the group.
  if (Value >= 0 && Value < int(FButtons.size())) {
    FButtons[size_t(Value)]->setChecked(true);
  }
}

QString TRadioGroupQZ::ItemText(int Index) const
{
  // With nothing chosen the index is -1 and the text is empty, so callers can pass ItemIndex()
  // straight in.
  return Index >= 0 && Index < int(FButtons.size()) ? FButtons[size_t(Index)]->text() : QString();
}

// ---- TSendSpotForm

TSendSpotForm* TSendSpotForm::Instance()
{
  return GSendSpotForm;
}

TSendSpotForm::TSendSpotForm(TSendSpotFormContext Context, QWidget* Parent)
    : TCaptionPanelForm(Parent, Qt::Tool), FContext(std::move(Context))
{
  setObjectName(QStringLiteral("SendSpotForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  GSendSpotForm = this;
  // The controls must exist before the state is restored, since the saved values are set on them
  // by name.
  CreateControls();
  SaveRestoreFormState(this, FContext.ViewIni, fsaCreate, StateProperties());
}

TSendSpotForm::~TSendSpotForm()
{
  SaveRestoreFormState(this, FContext.ViewIni, fsaDestroy, StateProperties());
  if (GSendSpotForm == this) {
    GSendSpotForm = nullptr;
  }
}

void TSendSpotForm::CreateControls()
{
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  SendViaRadioGroup = Named(new TRadioGroupQZ(QStringLiteral("Send spot via"),
                                              {QStringLiteral("Local spot"), QStringLiteral("Telnet"),
                                               QStringLiteral("Telnet2"), QStringLiteral("Telnet3")},
                                              central),
                            "SendViaRadioGroup");
  // Covers clicks only; SetWay and showEvent set the caption themselves for a way chosen in code.
  SendViaRadioGroup->OnClick = [this] { SetCaption(SendViaRadioGroup->ItemText(Way())); };
  layout->addWidget(SendViaRadioGroup);

  auto* fields = new QFormLayout();
  FCallEdit = Named(new QLineEdit(central), "CallEdit");
  FreqEdit = Named(new TFloatSpinEditQZ(central), "FreqEdit");
  FreqEdit->SetDecimal(2);
  FreqEdit->SetIncrement(0.1);
  InfoEdit = Named(new QLineEdit(central), "InfoEdit");
  fields->addRow(QStringLiteral("Call:"), FCallEdit);
  fields->addRow(QStringLiteral("Freq (like 14125.1)"), FreqEdit);
  fields->addRow(QStringLiteral("Info:"), InfoEdit);
  layout->addLayout(fields);

  CloseWindowCheckBox = Named(new QCheckBox(QStringLiteral("Close window after send"), central), "CloseWindowCheckBox");
  SaveInfoCheckBox = Named(new QCheckBox(QStringLiteral("Save \"Info\""), central), "SaveInfoCheckBox");
  MacrosToInfoCheckBox = Named(new QCheckBox(QStringLiteral("Insert macros in Info"), central), "MacrosToInfoCheckBox");
  MactosToInfoEdit = Named(new QLineEdit(DefaultInfoTemplate, central), "MactosToInfoEdit");
  MactosToInfoEdit->setToolTip(
      QStringLiteral("Available macros:\r\n[MODE]\r\n[WWLOC]\r\n[MYLOC]\r\n[PROPMODE]\r\n[RSTR]\r\n[RSTS]\r\n[INFO]"));
  for (QWidget* w :
       std::initializer_list<QWidget*>{CloseWindowCheckBox, SaveInfoCheckBox, MacrosToInfoCheckBox, MactosToInfoEdit}) {
    layout->addWidget(w);
  }
  // Uses clicked, not toggled, so unticking the other box here does not run that box's handler in
  // turn.
  connect(SaveInfoCheckBox, &QCheckBox::clicked, this, [this](bool On) {
    if (On) {
      MacrosToInfoCheckBox->setChecked(false);
    }
  });
  connect(MacrosToInfoCheckBox, &QCheckBox::clicked, this, &TSendSpotForm::InsertMacrosToInfo);

  auto* buttons = new QHBoxLayout();
  SendButton = Named(new QPushButton(QStringLiteral("Send"), central), "SendButton");
  CloseButton = Named(new QPushButton(QStringLiteral("Close"), central), "CloseButton");
  connect(SendButton, &QPushButton::clicked, this, &TSendSpotForm::SendButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  buttons->addWidget(SendButton);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  setCentralWidget(central);
  resize(300, sizeHint().height());
}

void TSendSpotForm::SetWay(int Way)
{
  SendViaRadioGroup->SetItemIndex(Way);
  // Reads the choice back instead of using the argument, so after an index out of range the
  // caption still names the way that is really selected. The "this->" is needed because the
  // parameter hides the method.
  SetCaption(SendViaRadioGroup->ItemText(this->Way()));
}

int TSendSpotForm::Way() const
{
  return SendViaRadioGroup->ItemIndex();
}

void TSendSpotForm::showEvent(QShowEvent* Event)
{
  TCaptionPanelForm::showEvent(Event);
  RestoreFormStyleState(this, FContext.ViewIni);
  SetCaption(SendViaRadioGroup->ItemText(Way()));
  FillFields();
}

void TSendSpotForm::FillFields()
{
  // Dropped here and made again at the end, so repeated shows leave one connection instead of
  // adding one each time. As it is first made on showing, restoring the template in the
  // constructor does not touch the comment.
  disconnect(MactosToInfoEdit, &QLineEdit::textChanged, this, nullptr);
  FCallEdit->setText(ActiveCall().Call());
  InfoEdit->clear();
  // The active call holds Hz and the field shows kHz: 14025100 becomes 14025.1. SendButtonClick
  // turns it back with SpotFreqHz.
  FreqEdit->SetValue(double(ActiveCall().Freq()) / 1000.0);
  // The saved comment wins over the template. With both boxes off, InsertMacrosToInfo returns at
  // once and the comment stays empty.
  if (SaveInfoCheckBox->isChecked()) {
    if (FContext.MainIni != nullptr) {
      InfoEdit->setText(FContext.MainIni->ReadString(SpotInfoSection, SpotInfoKey, QString()));
    }
  } else {
    InsertMacrosToInfo();
  }
  connect(MactosToInfoEdit, &QLineEdit::textChanged, this, &TSendSpotForm::InsertMacrosToInfo);
}

void TSendSpotForm::InsertMacrosToInfo()
{
  // This also runs at each change of the template text, so the check keeps such edits from
  // overwriting a comment typed by hand while the box is off.
  if (!MacrosToInfoCheckBox->isChecked()) {
    return;
  }
  const TSpotInfoValues values = FContext.Peer != nullptr ? FContext.Peer->InfoValues() : TSpotInfoValues();
  // Replaces the whole comment, including anything typed into it, and then unticks "Save Info" so
  // the next show does not fetch the stored text instead.
  InfoEdit->setText(FillSpotInfoTemplate(MactosToInfoEdit->text(), values));
  SaveInfoCheckBox->setChecked(false);
}

void TSendSpotForm::SendButtonClick()
{
  // The frequency field is checked before its value is read for the spot.
  FreqEdit->CheckValue();
  if (FContext.Machine != nullptr) {
    SendSpot(*FContext.Machine, Way(), FCallEdit->text(), SpotFreqHz(FreqEdit->Value()), InfoEdit->text());
  }
  if (CloseWindowCheckBox->isChecked()) {
    // Closing from here still goes through closeEvent, so the comment just sent is stored. Qt
    // defers the deletion, so the handler can return normally.
    close();
  }
}

void TSendSpotForm::keyPressEvent(QKeyEvent* Event)
{
  switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      SendButtonClick();
      return;
    case Qt::Key_Escape:
      // Goes through the button, so Escape and a click on Close take the same path.
      CloseButton->click();
      return;
    // Space is swallowed here, so it does not go out as an unused key to the main window's hot
    // keys.
    case Qt::Key_Space:
      return;
    default:
      emit UnusedKeyPressed(Event);
  }
}

void TSendSpotForm::closeEvent(QCloseEvent* Event)
{
  // The comment is kept whatever "Save Info" says; the box decides only
  // whether it comes back.
  if (FContext.MainIni != nullptr) {
    FContext.MainIni->WriteString(SpotInfoSection, SpotInfoKey, InfoEdit->text());
  }
  SyncFormMenuChecks(this, false);
  TCaptionPanelForm::closeEvent(Event);
}

void RegisterSendSpotForm(std::function<TSendSpotFormContext()> ContextOf,
                          std::function<void(TSendSpotForm& Form)> Made)
{
  RegisterSingleForm<TSendSpotForm, TSendSpotFormContext>(QStringLiteral("TSendSpotForm"), std::move(ContextOf),
                                                          std::move(Made));
}
