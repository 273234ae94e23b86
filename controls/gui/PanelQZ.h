#pragma once
// `TPanelQZ`: a panel that leaves all painting to its OnPaint handler and
// never erases its background, for windows that draw their own content
// (band maps, multiplier panels). Without a handler it paints as a plain
// panel. Main thread only.

#include <QFrame>

#include <functional>

class QPainter;

class TPanelQZ : public QFrame {
public:
  using TPaintEvent = std::function<void(TPanelQZ* Sender, QPainter& Canvas)>;

  explicit TPanelQZ(QWidget* Parent = nullptr);

  TPaintEvent OnPaint;

protected:
  void paintEvent(QPaintEvent* Event) override;
};
