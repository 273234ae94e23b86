#include "Utils/gui/HTTPWaitWindow.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/gui/WaitForm.h"

void UseWaitFormForHTTP()
{
  THTTPWaitWindow waitWindow;
  waitWindow.Handle = [] { return WaitFormHandle(); };
  waitWindow.BreakRequest = [] { return WaitForm() != nullptr && WaitForm()->BreakeRequest; };
  SetHTTPWaitWindow(std::move(waitWindow));
}
