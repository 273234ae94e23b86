#pragma once
// What the DX information windows share in reading outside web pages: the
// sites' base addresses (settings), query values made safe for an address,
// page text cleaned for grids and the log, and the page-download thread
// that hands the text to the main thread. Pages come from sites we do not
// control: every reader treats them as untrusted text.

#include "Utils/ThreadHelper.h"
#include "platform/MessageBus.h"

#include <QString>

#include <functional>

// The base address (scheme and host) of a site: [Section] "ServiceAddress"
// of the main settings, Default when unset; no trailing "/".
QString InfoSiteAddress(const QString& Section, const QString& Default);

// Value percent-encoded for a query string (UTF-8; everything but letters,
// digits and "-._~" encoded).
QString EncodeQueryValue(const QString& Value);

// Text with every control character removed (line breaks and tabs too).
QString CleanPageText(const QString& Text);

// The text of an address that names a web page of its own (http or https);
// empty for anything else (a page could name a local file or a script).
QString WebLinkOnly(const QString& Link);

// Downloads URL on a worker thread (errors shown as asked, progress to
// Window) and hands the page, decoded from 8-bit text, to OnPage on the main
// thread while the program runs. A failed download hands an empty page.
class TGetPageThread : public TThread {
public:
  TGetPageThread(const QString& URL, TWindowHandle Window, bool ShowError,
                 std::function<void(const QString& Page)> OnPage);
  ~TGetPageThread() override;

  const QString URL;

protected:
  void Execute() override;

private:
  const TWindowHandle FWindow;
  const bool FShowError;
  const std::function<void(const QString& Page)> FOnPage;
};
