#include "logstore/gui/ProfileForm.h"

#include "Utils/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The labels of the text fields, in the order of ProfileTextKeys.
const char* const TextLabels[15] = {"Callsign", "Operator", "Name",    "QTH",   "WW locator", "State", "County", "IOTA",
                                    "WFF",      "Trsvr",    "Antenna", "Power", "User1",      "User2", "User3"};

// A name box whose list shows the sections of the file each time it opens.
class TProfileNameComboBox : public QComboBox {
public:
  TProfileNameComboBox(TQZIniFile& Profiles, QWidget* Parent) : QComboBox(Parent), FProfiles(Profiles) {}

  void showPopup() override
  {
    const QString text = currentText();
    const QSignalBlocker blocker(this);
    clear();
    addItems(StationProfileNames(FProfiles));
    setEditText(text);
    QComboBox::showPopup();
  }

private:
  TQZIniFile& FProfiles;
};

}  // namespace

TProfileForm::TProfileForm(TQZIniFile& Profiles, const TQZIniFile* MainSettings, QWidget* Parent)
    : QDialog(Parent), FProfiles(Profiles)
{
  setObjectName(QStringLiteral("ProfileForm"));
  setWindowTitle(QStringLiteral("Profile"));
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout();
  ProfileNameComboBox = new TProfileNameComboBox(Profiles, this);
  ProfileNameComboBox->setObjectName(QStringLiteral("ProfileNameComboBox"));
  ProfileNameComboBox->setEditable(true);
  ProfileNameComboBox->setInsertPolicy(QComboBox::NoInsert);
  fields->addRow(QStringLiteral("Profile name"), ProfileNameComboBox);
  for (size_t i = 0; i < TextEdits.size(); ++i) {
    TextEdits[i] = new QLineEdit(this);
    TextEdits[i]->setObjectName(QLatin1String(ProfileTextKeys[i].Key) + QStringLiteral("Edit"));
    fields->addRow(QLatin1String(TextLabels[i]), TextEdits[i]);
  }
  layout->addLayout(fields);
  UseGPSCheckBox = new QCheckBox(QStringLiteral("Use GPS"), this);
  UseGPSCheckBox->setObjectName(QStringLiteral("UseGPSCheckBox"));
  SelfViewCheckBox = new QCheckBox(QStringLiteral("Use Self View file"), this);
  SelfViewCheckBox->setObjectName(QStringLiteral("SelfViewCheckBox"));
  layout->addWidget(UseGPSCheckBox);
  layout->addWidget(SelfViewCheckBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TProfileForm::OKButtonClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ProfileNameComboBox, &QComboBox::currentTextChanged, this, &TProfileForm::LoadProfile);
  const QString first =
      MainSettings ? MainSettings->ReadString(QStringLiteral("MainSetup"), QStringLiteral("ProfileName"), QString())
                   : QString();
  ProfileNameComboBox->setEditText(first);
  LoadProfile(first);
}

void TProfileForm::LoadProfile(const QString& Name)
{
  const TStationProfile profile = ReadStationProfile(FProfiles, Name);
  for (size_t i = 0; i < TextEdits.size(); ++i) {
    TextEdits[i]->setText(profile.*ProfileTextKeys[i].Field);
  }
  UseGPSCheckBox->setChecked(profile.UseGPS);
  SelfViewCheckBox->setChecked(profile.SelfView);
}

TStationProfile TProfileForm::ProfileOfControls() const
{
  TStationProfile profile;
  for (size_t i = 0; i < TextEdits.size(); ++i) {
    profile.*ProfileTextKeys[i].Field = TextEdits[i]->text();
  }
  profile.UseGPS = UseGPSCheckBox->isChecked();
  profile.SelfView = SelfViewCheckBox->isChecked();
  return profile;
}

void TProfileForm::OKButtonClick()
{
  WriteStationProfile(FProfiles, ProfileNameComboBox->currentText().trimmed(), ProfileOfControls());
  accept();
}
