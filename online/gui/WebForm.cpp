#include "online/gui/WebForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A text browser that never fetches a resource: answers may name remote
// images or style sheets, which must not be requested behind the operator.
class TLocalTextBrowser : public QTextBrowser {
public:
  using QTextBrowser::QTextBrowser;
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

}  // namespace

TWebForm::TWebForm(QWidget* Parent) : QDialog(Parent)
{
  setObjectName(QStringLiteral("WebForm"));
  auto* layout = new QVBoxLayout(this);
  HtmlViewer = new TLocalTextBrowser(this);
  HtmlViewer->setObjectName(QStringLiteral("HtmlViewer"));
  HtmlViewer->setOpenLinks(false);
  QFont font(QStringLiteral("Times New Roman"));
  HtmlViewer->document()->setDefaultFont(font);
  layout->addWidget(HtmlViewer, 1);
  BottomPanel = new QWidget(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setMinimumHeight(34);
  CloseButton = new QPushButton(QStringLiteral("Close"), BottomPanel);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  layout->addWidget(BottomPanel);
  StatusBar = new QLabel(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  layout->addWidget(StatusBar);
  resize(600, 450);
  SaveRestoreFormState(this, ViewIniFile(), fsaCreate, {});
}

TWebForm::~TWebForm()
{
  SaveRestoreFormState(this, ViewIniFile(), fsaDestroy, {});
  SyncFormMenuChecks(this, false);
}

void TWebForm::SetStatusText(const QString& Text)
{
  StatusBar->setText(Text);
}

void TWebForm::SetHtml(const QString& Html)
{
  HtmlViewer->setHtml(Html);
}

void TWebForm::resizeEvent(QResizeEvent* Event)
{
  QDialog::resizeEvent(Event);
  CentreCloseButton();
}

void TWebForm::CentreCloseButton()
{
  const int left = int(std::lround(BottomPanel->width() / 2.0 - CloseButton->width() / 2.0));
  CloseButton->move(left, (BottomPanel->height() - CloseButton->height()) / 2);
}

void OpenInBrowser(const QString& URL)
{
  const QUrl address = QFileInfo::exists(URL) ? QUrl::fromLocalFile(URL) : QUrl(URL);
  if (!address.isValid() || !QDesktopServices::openUrl(address)) {
    const QString shown = URL.section(u'?', 0, 0);
    MSG(QStringLiteral("Unable to open ") + shown +
            QStringLiteral(". Make sure you have it properly set-up on your system."),
        QStringLiteral("Error!"), mbOK | mbIconError);
  }
}
