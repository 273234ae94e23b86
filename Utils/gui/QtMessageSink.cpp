#include "Utils/gui/QtMessageSink.h"

#include <QMessageBox>

#include <utility>
#include <vector>

namespace {

using TButtonMap = std::vector<std::pair<QMessageBox::StandardButton, int>>;

TButtonMap ButtonsOf(unsigned Flags)
{
  switch (Flags & mbButtonsMask) {
    case mbOKCancel:
      return {{QMessageBox::Ok, idOK}, {QMessageBox::Cancel, idCancel}};
    case mbAbortRetryIgnore:
      return {{QMessageBox::Abort, idAbort}, {QMessageBox::Retry, idRetry}, {QMessageBox::Ignore, idIgnore}};
    case mbYesNoCancel:
      return {{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}, {QMessageBox::Cancel, idCancel}};
    case mbYesNo:
      return {{QMessageBox::Yes, idYes}, {QMessageBox::No, idNo}};
    case mbRetryCancel:
      return {{QMessageBox::Retry, idRetry}, {QMessageBox::Cancel, idCancel}};
    default:
      return {{QMessageBox::Ok, idOK}};
  }
}

QMessageBox::Icon IconOf(unsigned Flags)
{
  switch (Flags & mbIconMask) {
    case mbIconError:
      return QMessageBox::Critical;
    case mbIconQuestion:
      return QMessageBox::Question;
    case mbIconWarning:
      return QMessageBox::Warning;
    case mbIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

}  // namespace

int TQtMessageSink::Show(const QString& Text, const QString& Caption, unsigned Flags)
{
  QMessageBox box(IconOf(Flags), Caption, Text);
  const TButtonMap buttons = ButtonsOf(Flags);
  QMessageBox::StandardButtons standard;
  for (const auto& [button, id] : buttons) {
    standard |= button;
  }
  box.setStandardButtons(standard);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setWindowModality(Qt::ApplicationModal);
  const int pressed = box.exec();
  for (const auto& [button, id] : buttons) {
    if (pressed == button) {
      return id;
    }
  }
  return (Flags & mbButtonsMask) == mbYesNo ? idNo : idCancel;
}
