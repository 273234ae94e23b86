#pragma once
// `TWebForm`, the window that shows an HTML answer of a web service (it loads
// nothing remote: images and links of the answer are not fetched), and
// `OpenInBrowser`, which opens an address or a local HTML file in the
// desktop's browser. Main thread only.

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

class TWebForm : public QDialog {
public:
  explicit TWebForm(QWidget* Parent = nullptr);
  ~TWebForm() override;

  void SetStatusText(const QString& Text);
  void SetHtml(const QString& Html);

  QLabel* StatusBar;
  QTextBrowser* HtmlViewer;
  QWidget* BottomPanel;
  QPushButton* CloseButton;

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  void CentreCloseButton();
};

// Opens URL (an address or a local file) in the default browser; when that
// fails: "Unable to open " + URL + ". Make sure you have it properly set-up
// on your system." (caption "Error!"). The address is shown without its
// query, which may carry credentials.
void OpenInBrowser(const QString& URL);
