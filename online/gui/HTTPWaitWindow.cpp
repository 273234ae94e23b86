/*
 * Lets HTTP code query the shared wait form at each call; without a form no break is reported.
 */
#include "online/gui/HTTPWaitWindow.h"

#include "Utils/gui/WaitForm.h"
#include "online/HTTPSendThread.h"

void UseWaitFormForHTTP()
{
  THTTPWaitWindow waitWindow;
  waitWindow.Handle = [] { return WaitFormHandle(); };
  waitWindow.BreakRequest = [] { return WaitForm() != nullptr && WaitForm()->BreakeRequest; };
  SetHTTPWaitWindow(std::move(waitWindow));
}
