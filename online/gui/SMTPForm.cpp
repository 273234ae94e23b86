/*
 * Composes one e-mail and sends it on a worker thread. Send copies the text, the account settings
 * and the recipient into the form's GMailSMTP and starts a TSMTPSendThread on that same object;
 * the result comes back through SynchronizeSafe to SendDone. Because window and worker share the
 * sender, attachment changes and a second Send are refused while Sending() is true. The list box
 * and GMailSMTP.Files hold the attachments in the same order, as deletion uses one row index for
 * both.
 */
#include "online/gui/SMTPForm.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProtectedData.h"
#include "Utils/ThreadHelper.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

const QString EmailSetup = QStringLiteral("EmailSetup");

}  // namespace

// Runs one send of the form's sender; the outcome goes to the main thread.
class TSMTPSendThread : public TThread {
public:
  // Mail is kept by reference and must outlive the thread.
  TSMTPSendThread(TGMailSMTP& Mail, QString Subject, std::function<void(TSMTPResult)> OnDone)
      : FMail(Mail), FSubject(std::move(Subject)), FOnDone(std::move(OnDone))
  {
  }
  ~TSMTPSendThread() override
  {
    // The send is told to abort before the wait for the thread. Waiting in this destructor keeps
    // the members below alive until Execute has returned.
    FMail.Abort();
    TerminateAndWait();
  }

protected:
  void Execute() override
  {
    const TSMTPResult result = FMail.SendMessage(FSubject, true);
    // The result is captured by value, since the local variable belongs to the worker's stack.
    TThreadHelper::SynchronizeSafe(this, [this, result] { FOnDone(result); });
  }

private:
  TGMailSMTP& FMail;
  const QString FSubject;
  std::function<void(TSMTPResult)> FOnDone;
};

TSMTPForm::TSMTPForm(TQZIniFile& MainIni, QWidget* Parent) : QDialog(Parent), FMainIni(MainIni)
{
  setObjectName(QStringLiteral("SMTPForm"));
  setWindowTitle(QStringLiteral("Send E-mail"));
  // These widgets are created without a parent; the form becomes their parent when their layouts
  // join its top layout.
  ToEdit = new QLineEdit;
  SubjectEdit = new QLineEdit;
  MessageMemo = new QPlainTextEdit;
  FilesListBox = new QListWidget;
  AddFileButton = new QPushButton(QStringLiteral("Add file"));
  DeleteFileButton = new QPushButton(QStringLiteral("Delete selected"));
  SendButton = new QPushButton(QStringLiteral("Send"));
  StatusBar = new QStatusBar;

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("To:"), ToEdit);
  form->addRow(QStringLiteral("Subject:"), SubjectEdit);
  form->addRow(QStringLiteral("Text:"), MessageMemo);
  auto* fileButtons = new QVBoxLayout;
  fileButtons->addWidget(AddFileButton);
  fileButtons->addWidget(DeleteFileButton);
  fileButtons->addStretch(1);
  auto* files = new QHBoxLayout;
  files->addWidget(FilesListBox, 1);
  files->addLayout(fileButtons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(files);
  layout->addWidget(SendButton, 0, Qt::AlignRight);
  layout->addWidget(StatusBar);
  resize(520, 480);

  connect(AddFileButton, &QPushButton::clicked, this, &TSMTPForm::AskFile);
  connect(DeleteFileButton, &QPushButton::clicked, this, &TSMTPForm::DeleteSelectedFile);
  connect(SendButton, &QPushButton::clicked, this, &TSMTPForm::Send);
  // SendMessage runs on the worker, which must not touch widgets, so a status report is queued to
  // the form's thread with copies of its values. With the form as context, Qt drops reports still
  // queued when the form is destroyed.
  GMailSMTP.OnStatus = [this](const QString& Reason, qint64 Value) {
    QMetaObject::invokeMethod(
        this, [this, Reason, Value] { StatusBar->showMessage(Reason + u' ' + QString::number(Value)); },
        Qt::QueuedConnection);
  };
}

// Defined here because unique_ptr needs the complete TSMTPSendThread to delete it. FThread is
// declared after GMailSMTP and so is destroyed first, which ends the worker before the sender it
// refers to is gone.
TSMTPForm::~TSMTPForm() = default;

void TSMTPForm::AddFile(const QString& FileName)
{
  // The running send reads the attachment list.
  if (Sending()) {
    return;
  }
  FilesListBox->addItem(FileName);
  GMailSMTP.Files.append(FileName);
}

void TSMTPForm::DeleteSelectedFile()
{
  const int row = FilesListBox->currentRow();
  // currentRow is -1 when nothing is selected.
  if (row < 0 || Sending()) {
    return;
  }
  // takeItem hands the item over to the caller, which has to delete it.
  delete FilesListBox->takeItem(row);
  GMailSMTP.Files.removeAt(row);
}

void TSMTPForm::AskFile()
{
  const QString name = QFileDialog::getOpenFileName(this);
  // The name is empty when the dialog was cancelled.
  if (!name.isEmpty()) {
    AddFile(name);
    MSG(QStringLiteral("New file add to Message"), QStringLiteral("Information"), mbOK | mbIconInformation);
  }
}

bool TSMTPForm::Sending() const
{
  // The thread object stays after its send has ended, so its existence alone does not mean that a
  // send is running.
  return FThread && !FThread->Finished();
}

void TSMTPForm::Send()
{
  if (Sending()) {
    return;
  }
  if (FMainIni.ReadBool(EmailSetup, QStringLiteral("TextAsHTML"), false)) {
    GMailSMTP.AddHTML(MessageMemo->toPlainText());
  } else {
    GMailSMTP.AddText(MessageMemo->toPlainText());
  }
  // The account is read again for each send, so changed settings apply without reopening the
  // window. With nothing stored, the host is smtp.gmail.com, the port 465, and both TLS switches
  // are on.
  GMailSMTP.Login = FMainIni.ReadString(EmailSetup, QStringLiteral("Login"), QString());
  GMailSMTP.Password = ReadProtectedString(FMainIni, EmailSetup, QStringLiteral("Password"));
  GMailSMTP.Email = FMainIni.ReadString(EmailSetup, QStringLiteral("MyEmail"), QString());
  GMailSMTP.Host = FMainIni.ReadString(EmailSetup, QStringLiteral("Host"), QStringLiteral("smtp.gmail.com"));
  GMailSMTP.Port = FMainIni.ReadInteger(EmailSetup, QStringLiteral("Port"), 465);
  GMailSMTP.AutoTLS = FMainIni.ReadBool(EmailSetup, QStringLiteral("AutoSSL_TLS"), true);
  GMailSMTP.FullSSL = FMainIni.ReadBool(EmailSetup, QStringLiteral("FullSSL_TLS"), true);
  // The whole text of the box becomes one list entry; it is not split at commas.
  GMailSMTP.Recipients = QStringList{ToEdit->text()};
  SendButton->setEnabled(false);
  // The assignment also destroys the previous, finished thread, whose destructor calls Abort on
  // this same sender. Start therefore has to come after it.
  FThread = std::make_unique<TSMTPSendThread>(GMailSMTP, SubjectEdit->text(),
                                              [this](TSMTPResult Result) { SendDone(Result); });
  FThread->Start();
}

void TSMTPForm::SendDone(TSMTPResult Result)
{
  SendButton->setEnabled(true);
  // The send emptied the attachments; the list shows what the next send has.
  FilesListBox->clear();
  // A failed login gets a message box besides the status line; other failures show only in the
  // status line.
  if (Result == smtpLoginFailed) {
    MSG(QStringLiteral("Can not login on SMTP-server!"), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  StatusBar->showMessage(Result == smtpSent ? QStringLiteral("Letter sussefully send!")
                                            : QStringLiteral("Error send letter"));
}
