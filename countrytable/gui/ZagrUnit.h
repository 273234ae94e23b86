#pragma once
// `TZagrForm`, the country-table editor's progress window: the progress text
// in `ZagrPanel` and, after a merge, the new countries in `NewCountryMemo`.
// Main thread only.

#include <QWidget>

class QLabel;
class QPlainTextEdit;

class TZagrForm : public QWidget {
public:
  explicit TZagrForm(QWidget* Parent);

  QLabel* ZagrPanel;
  QPlainTextEdit* NewCountryMemo;

  // Shows Text, repainting at most every 100 ms so long loads stay fast.
  void SetProgress(const QString& Text);
};
