#include "online/gui/eQSLSearchForm.h"

#include "Utils/gui/FormRegistry.h"
#include "online/eQSLSearch.h"
#include "online/gui/CallbookWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

const QString cSection = QStringLiteral("eQSLSearchForm");
QPointer<TeQSLSearchForm> GeQSLSearchForm;

}  // namespace

TeQSLSearchForm* eQSLSearchForm()
{
  return GeQSLSearchForm.data();
}

TeQSLSearchForm::TeQSLSearchForm(TeQSLSearchFormPeer& Peer, QWidget* Parent)
    : TCallbookMemoForm(Peer.Host(), cSection, Parent), FPeer(Peer)
{
  GeQSLSearchForm = this;
  setObjectName(cSection);
  Memo->setObjectName(QStringLiteral("eQSLSearchMemo"));
  SearchButton->setText(QStringLiteral("Search"));
  InsertInLogButton = new QPushButton(QStringLiteral("Insert in log"), Panel1);
  InsertInLogButton->setObjectName(QStringLiteral("InsertInLogButton"));
  InsertInLogButton->setAutoDefault(false);
  connect(InsertInLogButton, &QPushButton::clicked, this, &TeQSLSearchForm::InsertInLogButtonClick);
  PanelLayout()->addWidget(SearchButton);
  PanelLayout()->addWidget(new QLabel(QStringLiteral("Call"), Panel1));
  PanelLayout()->addWidget(CallEdit);
  PanelLayout()->addWidget(InsertInLogButton);
  SetCaption(QStringLiteral("eQSL"));
  FinishCreate(QStringLiteral("eQSLSearch"));
}

void TeQSLSearchForm::ShowResult(const TGetCallDataFromeQSLSearchThread& Thread)
{
  CallEdit->setText(Thread.eQSLSearchCall);
  ItHomeCall = Thread.ItHomeCall;
  Memo->setPlainText(eQSLMemoText(Thread.Values));
}

void TeQSLSearchForm::SearchButtonClick()
{
  StartCallbookLookup(FPeer.NewLookup(CallEdit->text(), ShowInternetErrors()));
}

// The values are read back from the memo, so an edited line is inserted as
// edited; the editor and then the QSO entry.
void TeQSLSearchForm::InsertInLogButtonClick()
{
  const QString call = CallEdit->text();
  if (call.isEmpty()) {
    return;
  }
  const TCallbookValues values = eQSLMemoValues(Memo->toPlainText());
  InsertIntoManualEditor(Host().Entry(), call, ItHomeCall, values);
  InsertIntoQSOEntry(Host().Entry(), call, ItHomeCall, values);
}

std::unique_ptr<TThread> TeQSLSearchFormPeer::NewLookup(const QString& Call, bool ShowError)
{
  return std::make_unique<TGetCallDataFromeQSLSearchThread>(*this, FHost.Entry(), Call, ShowError);
}

void TeQSLSearchFormPeer::ShowLookupResult(bool Force, const QString& Text)
{
  ::ShowLookupResult(eQSLSearchForm(), Force, Text);
}

void TeQSLSearchFormPeer::ShowResult(const TGetCallDataFromeQSLSearchThread& Thread)
{
  CallbookWindowForResult(
      FHost, QStringLiteral("eQSLSearch"), cSection, [] { return eQSLSearchForm(); },
      [this] { return new TeQSLSearchForm(*this); });
  if (eQSLSearchForm() != nullptr) {
    eQSLSearchForm()->ShowResult(Thread);
  }
}

void RegistereQSLSearchForm(TeQSLSearchFormPeer& Peer)
{
  RegisterFormClass(QStringLiteral("TeQSLSearchForm"),
                    [&Peer](QWidget* Owner) { return new TeQSLSearchForm(Peer, Owner); });
}
