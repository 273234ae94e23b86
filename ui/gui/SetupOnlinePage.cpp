#include "ui/gui/SetupOnlinePage.h"

#include "Utils/IniFile.h"
#include "Utils/ProtectedData.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QString ServiceSection = QStringLiteral("QSLService");
const QString SaveInViewKey = QStringLiteral("SaveInView");

// clang-format off
const std::vector<TAccountField> ServiceFields = {
  {"LoTW", "Call", "LoTW call:", afText},
  {"LoTW", "Password", "LoTW password:", afSecret},
  {"LoTW", "LocationName", "Station Location:", afText},
  {"LoTW", "TQSLPassword", "TQSL password:", afSecret},
  {"eQSL", "Login", "eQSL login:", afText},
  {"eQSL", "Password", "eQSL password:", afSecret},
  {"eQSL", "QTHNickname", "QTH nickname:", afText},
  {"eQSL", "QSLMSG", "QSL message:", afText},
  {"eQSL", "AutoSend", "Send QSO to eQSL after save", afFlagOff},
  {"eQSL", "ShowInfo", "Show info window", afFlagOn},
  {"HRDlog", "Login", "Call:", afText},
  {"HRDlog", "Password", "Code: (Not for Web-site password!)", afSecret},
  {"HRDlog", "AutoSend", "Send QSO to HRDlog after save", afFlagOff},
  {"HRDlog", "ShowInfo", "Show info window", afFlagOn},
  {"HamQTH", "Login", "HamQTH login:", afText},
  {"HamQTH", "Password", "HamQTH password:", afSecret},
  {"ClubLog", "Call", "ClubLog call:", afText},
  {"ClubLog", "Password", "ClubLog password:", afSecret},
  {"ClubLog", "EMail", "ClubLog e-mail:", afText},
  {"ClubLog", "APIKey", "Club Log application key:", afSecret},
  {"ClubLog", "AutoSend", "Send QSO to ClubLog after save", afFlagOff},
  {"ClubLog", "ShowInfo", "Show info window", afFlagOn},
  {"QRZCOM", "Login", "QRZ.com login:", afText},
  {"QRZCOM", "Password", "QRZ.com password:", afSecret},
  {"QRZCOM", "KEY", "KEY for log upload:", afSecret},
  {"QRZCOM", "AutoSend", "Send QSO to QRZ.com after save", afFlagOff},
  {"QRZCOM", "ShowInfo", "Show info window", afFlagOn},
  {"QRZRU", "Login", "QRZ.ru login:", afText},
  {"QRZRU", "Password", "XML password! Not forum!", afSecret},
};
const std::vector<TAccountField> EMailFields = {
  {"EmailSetup", "Login", "Login", afText},
  {"EmailSetup", "Password", "Password", afSecret},
};
// clang-format on

bool IsFlag(const TAccountField& Field)
{
  return Field.Kind == afFlagOff || Field.Kind == afFlagOn;
}

QString ObjectName(const TAccountField& Field, const char* ControlKind)
{
  return QLatin1String(Field.Section) + QLatin1String(Field.Key) + QLatin1String(ControlKind);
}

// The Russian QRZ service's page on getting an XML-interface password.
const QString QRZRUHelpAddress = QStringLiteral("https://www.qrz.ru/help/api/xml");

}  // namespace

TSetupAccountsPage* TSetupAccountsPage::NewServicesPage(TQZIniFile& MainIni, TQZIniFile* ViewIni)
{
  return new TSetupAccountsPage(ServiceFields, MainIni, ViewIni, true);
}

TSetupAccountsPage* TSetupAccountsPage::NewEMailPage(TQZIniFile& MainIni)
{
  return new TSetupAccountsPage(EMailFields, MainIni, nullptr, false);
}

TSetupAccountsPage::TSetupAccountsPage(const std::vector<TAccountField>& Fields, TQZIniFile& MainIni,
                                       TQZIniFile* ViewIni, bool WithViewSwitch)
    : FFields(Fields), FMainIni(MainIni), FViewIni(ViewIni)
{
  auto* form = new QFormLayout(this);
  if (WithViewSwitch) {
    FSaveInView = new QCheckBox(QStringLiteral("Save data of QSL-service in View"));
    FSaveInView->setObjectName(QStringLiteral("SaveInViewCheckBox"));
    form->addRow(FSaveInView);
  }
  for (const TAccountField& field : FFields) {
    const QString caption = QString::fromUtf8(field.Caption);
    if (IsFlag(field)) {
      auto* box = new QCheckBox(caption);
      box->setObjectName(ObjectName(field, "CheckBox"));
      form->addRow(box);
      FControls.push_back(box);
      continue;
    }
    auto* edit = new QLineEdit;
    edit->setObjectName(ObjectName(field, "Edit"));
    if (field.Kind == afSecret) {
      edit->setEchoMode(QLineEdit::Password);
    }
    form->addRow(caption, edit);
    FControls.push_back(edit);
  }
  if (WithViewSwitch) {
    auto* help = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QRZRUHelpAddress));
    help->setObjectName(QStringLiteral("QRZRUHelpLabel"));
    help->setOpenExternalLinks(true);
    form->addRow(QStringLiteral("XML password! Not forum! Click label to go:"), help);
  }
}

// The view's file only when the switch says so and a view is open.
TQZIniFile& TSetupAccountsPage::Store() const
{
  const bool inView = FSaveInView != nullptr && FSaveInView->isChecked() && FViewIni != nullptr;
  return inView ? *FViewIni : FMainIni;
}

void TSetupAccountsPage::Load()
{
  if (FSaveInView != nullptr) {
    FSaveInView->setChecked(FMainIni.ReadBool(ServiceSection, SaveInViewKey, false));
  }
  TQZIniFile& store = Store();
  for (size_t i = 0; i < FFields.size(); ++i) {
    const TAccountField& field = FFields[i];
    const QString section = QLatin1String(field.Section);
    const QString key = QLatin1String(field.Key);
    if (IsFlag(field)) {
      static_cast<QCheckBox*>(FControls[i])->setChecked(store.ReadBool(section, key, field.Kind == afFlagOn));
    } else {
      static_cast<QLineEdit*>(FControls[i])
          ->setText(field.Kind == afSecret ? ReadProtectedString(store, section, key)
                                           : store.ReadString(section, key, QString()));
    }
  }
}

void TSetupAccountsPage::Save()
{
  if (FSaveInView != nullptr) {
    FMainIni.WriteBool(ServiceSection, SaveInViewKey, FSaveInView->isChecked());
  }
  TQZIniFile& store = Store();
  for (size_t i = 0; i < FFields.size(); ++i) {
    const TAccountField& field = FFields[i];
    const QString section = QLatin1String(field.Section);
    const QString key = QLatin1String(field.Key);
    if (IsFlag(field)) {
      store.WriteBool(section, key, static_cast<QCheckBox*>(FControls[i])->isChecked());
    } else if (field.Kind == afSecret) {
      WriteProtectedString(store, section, key, static_cast<QLineEdit*>(FControls[i])->text());
    } else {
      store.WriteString(section, key, static_cast<QLineEdit*>(FControls[i])->text());
    }
  }
}
