#pragma once
// `TGMailSMTP`, one e-mail with text parts and attachments, sent through an
// SMTP server on libcurl's SMTP and MIME interfaces. The server's certificate
// is always checked; with either TLS switch on, the log-in never travels
// without TLS (full TLS from the start, or STARTTLS required). The password
// goes to libcurl only and is never logged or reported. SendMessage blocks:
// call it on a worker thread; one send at a time per object.

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// How a send ended.
enum TSMTPResult { smtpSent, smtpLoginFailed, smtpFailed };

class TGMailSMTP {
public:
  // A status report of the connection: the reason's name ("HR_Connect",
  // "HR_WriteCount") and its value; called on the sending thread.
  using TStatusEvent = std::function<void(const QString& Reason, qint64 Value)>;

  TGMailSMTP();

  qint32 Port = 465;
  QString Login;
  QString Password;
  QString Email;
  QString FromName;
  QString Host = QStringLiteral("smtp.gmail.com");
  bool FullSSL = true;
  bool AutoTLS = true;
  QStringList Files;
  QStringList Recipients;
  QString Mailer = QStringLiteral("Zelqo");
  TStatusEvent OnStatus;

  // A quoted-printable "text/plain" or "text/html" part; false when the
  // text cannot be encoded (never for valid text).
  bool AddText(const QString& Text);
  bool AddHTML(const QString& HTML);
  // Sends the message with Subject; with ClearAfter, text parts,
  // attachments and recipients are emptied whatever the outcome. Error gets
  // the client's reason of a failure.
  TSMTPResult SendMessage(const QString& Subject, bool ClearAfter, QString* Error = nullptr);
  void Clear();
  // Breaks off a running send; safe on any thread.
  void Abort() { FAbort = true; }

  // The sender as the From header shows it.
  QString SenderText() const;

private:
  struct TTextPart {
    QString Type;
    QString Description;
    QString Text;
  };
  QList<TTextPart> FParts;
  std::atomic<bool> FAbort{false};
};

// The address part of a recipient ("Name <a@b>" gives "a@b").
QString AddressPart(const QString& Recipient);
// Recipients joined with commas and taken apart again at commas outside
// double quotes; empty ones left out, each trimmed.
QStringList SplitRecipients(const QStringList& Recipients);
