#include "online/gui/HamQTHForm.h"

#include "Utils/SettingsHelpers.h"
#include "Utils/gui/FormRegistry.h"
#include "online/HamQTH.h"
#include "online/gui/CallbookWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

const QString cSection = QStringLiteral("HamQTHForm");
QPointer<THamQTHForm> GHamQTHForm;

}  // namespace

THamQTHForm* HamQTHForm()
{
  return GHamQTHForm.data();
}

THamQTHForm::THamQTHForm(QWidget* Parent) : TCallbookMemoForm(cSection, Parent)
{
  GHamQTHForm = this;
  setObjectName(cSection);
  AlwaysFreeOnClose = true;
  Memo->setObjectName(QStringLiteral("HamQTHMemo"));
  SearchButton->setText(QStringLiteral("Find"));
  PanelLayout()->insertWidget(0, new QLabel(QStringLiteral("Call:"), Panel1));
  PanelLayout()->insertWidget(1, SearchButton);
  PanelLayout()->insertWidget(2, CallEdit);
  FinishCreate(QStringLiteral("HamQTH"));
}

void THamQTHForm::ShowResult(const TGetCallDataFromHamQTHThread& Thread)
{
  CallEdit->setText(Thread.HamQTHCall);
  ItHomeCall = Thread.ItHomeCall;
  Memo->setPlainText(Thread.GetDataTxt.join(u'\n'));
}

void THamQTHForm::SearchButtonClick()
{
  QString login, password;
  if (!ReadCallbookLogin(QStringLiteral("HamQTH"), login, password)) {
    return;
  }
  StartCallbookLookup(
      std::make_unique<TGetCallDataFromHamQTHThread>(login, ShowInternetErrors(), CallEdit->text(), password));
}

void RegisterHamQTHForm()
{
  RegisterFormClass(QStringLiteral("THamQTHForm"), [](QWidget* Owner) { return new THamQTHForm(Owner); });
  THamQTHWindowHooks& hooks = HamQTHWindowHooks();
  hooks.ShowLookupResult = [](bool Force, const QString& Text) { ::ShowLookupResult(HamQTHForm(), Force, Text); };
  hooks.ShowResult = [](const TGetCallDataFromHamQTHThread& Thread) {
    CallbookWindowForResult(
        QStringLiteral("HamQTH"), cSection, [] { return HamQTHForm(); }, [] { return new THamQTHForm(); });
    if (HamQTHForm() != nullptr) {
      HamQTHForm()->ShowResult(Thread);
    }
  };
}
