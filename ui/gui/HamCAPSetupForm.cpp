#include "ui/gui/HamCAPSetupForm.h"

#include "Utils/IniFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("HamCAPSetup");

// A titled group of choices, numbered from 0 in order.
QButtonGroup* AddChoices(QWidget* Owner, QHBoxLayout* Row, const QString& Title, const QStringList& Captions)
{
  auto* box = new QGroupBox(Title, Owner);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(Owner);
  for (int i = 0; i < Captions.size(); ++i) {
    auto* button = new QRadioButton(Captions[i], box);
    group->addButton(button, i);
    layout->addWidget(button);
  }
  Row->addWidget(box);
  return group;
}

void Check(QButtonGroup* Group, int Id)
{
  QAbstractButton* button = Group->button(Id);
  (button != nullptr ? button : Group->button(0))->setChecked(true);
}

}  // namespace

THamCAPSetupForm::THamCAPSetupForm(TQZIniFile* ViewIni, QWidget* Parent) : QDialog(Parent), FViewIni(ViewIni)
{
  setObjectName(QStringLiteral("HamCAPSetupForm"));
  setWindowTitle(QStringLiteral("Ham CAP setup"));
  auto* layout = new QVBoxLayout(this);
  const auto flag = [&](const QString& Caption, const char* Key) {
    auto* box = new QCheckBox(Caption, this);
    box->setChecked(FViewIni->ReadBool(Section, QLatin1String(Key), true));
    layout->addWidget(box);
    return box;
  };
  ShowMUFOnChart = flag(QStringLiteral("Show MUF on chart"), "ShowMUFOnChart");
  ShowSunOnMap = flag(QStringLiteral("Show Sun on map"), "ShowSunOnMap");
  ShowPathOnMap = flag(QStringLiteral("Show path on map"), "ShowPathOnMap");
  ShowHamCAPOnTop = flag(QStringLiteral("Show Ham CAP on top"), "ShowHamCAPOnTop");
  auto* row = new QHBoxLayout;
  OpenWith = AddChoices(this, row, QStringLiteral("Open with"), {QStringLiteral("Map"), QStringLiteral("Chart")});
  MapStyle = AddChoices(this, row, QStringLiteral("Map style"),
                        {QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Pseudo")});
  layout->addLayout(row);
  Check(OpenWith, FViewIni->ReadInteger(Section, QStringLiteral("OpenWith"), 0));
  Check(MapStyle, FViewIni->ReadInteger(Section, QStringLiteral("MapStyle"), 0));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void THamCAPSetupForm::accept()
{
  FViewIni->WriteBool(Section, QStringLiteral("ShowMUFOnChart"), ShowMUFOnChart->isChecked());
  FViewIni->WriteBool(Section, QStringLiteral("ShowSunOnMap"), ShowSunOnMap->isChecked());
  FViewIni->WriteBool(Section, QStringLiteral("ShowPathOnMap"), ShowPathOnMap->isChecked());
  FViewIni->WriteBool(Section, QStringLiteral("ShowHamCAPOnTop"), ShowHamCAPOnTop->isChecked());
  FViewIni->WriteInteger(Section, QStringLiteral("OpenWith"), OpenWith->checkedId());
  FViewIni->WriteInteger(Section, QStringLiteral("MapStyle"), MapStyle->checkedId());
  QDialog::accept();
}
