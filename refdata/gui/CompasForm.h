#pragma once
// `ThhAvComp`, the heading-tape compass: a horizontal scale sliding under a
// fixed centre mark, the heading as three digits, an optional course pointer,
// true or magnetic display. `TCompasForm` ("No GPS Connection" until a fix
// arrives) shows it with the fix's date, time, position and locator; the
// program's GPS receiver fills it. Main thread only.

#include <QColor>
#include <QWidget>

class QLabel;
class TGPS;

enum TpsCoursePointer { psArrow, psDelta, psPlane, psPtrLine };

// An angle brought into 0 .. 360 (360 kept) by adding or subtracting 360.
double NormalizeCompassAngle(double Value);
// The heading shown for a bearing: magnetic or true as asked.
double ShownHeading(double Bearing, double MagVar, bool IsMagnetic, bool ShowMagnetic);
// The course pointer's offset from the centre (2 pixels a degree, limited to
// HalfWidth) and whether the course lies within 90 degrees (ToFrom).
int CoursePointerOffset(double Course, double Bearing, int HalfWidth, bool& ToFrom);

class ThhAvComp : public QWidget {
public:
  explicit ThhAvComp(QWidget* Parent = nullptr);

  double Bearing() const { return fBearing; }
  void SetBearing(double Value);
  double Course() const { return fCourse; }
  void SetCourse(double Value);
  double MagVar() const { return fMagVar; }
  void SetMagVar(double Value);
  void AddBearing(double Value) { SetBearing(fBearing + Value); }
  void AddCourse(double Value) { SetCourse(fCourse + Value); }
  bool ToFrom() const { return fToFrom; }

  bool fSingleBorder = false;
  QColor fScaleColor = Qt::green;
  QColor fBackColor = Qt::black;
  QColor fPointerColor = Qt::white;
  QColor fCardinalColor = Qt::green;
  QColor fCourseColor = Qt::red;
  bool fIsMagnetic = true;
  bool fShowMagnetic = true;
  bool fFullBearing = true;
  TpsCoursePointer fCoursePointer = psArrow;
  bool fShowCourse = false;
  bool fShowBearing = true;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  void SetAngle(double& Field, double Value);
  void DrawScale(QPainter& P, const QRect& Area, int ScaleY, double Heading);
  void DrawHeadingBox(QPainter& P, int CentreX, int ScaleY, double Heading);
  void DrawCoursePointer(QPainter& P, int CentreX, int ScaleY);

  double fBearing = 0;
  double fCourse = 0;
  double fMagVar = 0;
  bool fToFrom = true;
};

class TCompasForm : public QWidget {
public:
  explicit TCompasForm(QWidget* Parent = nullptr);
  ~TCompasForm() override;

  ThhAvComp* Compass;
  QLabel* DateLabel;
  QLabel* TimeLabel;
  QLabel* LatLabel;
  QLabel* LonLabel;
  QLabel* WWLocLabel;

  // A valid fix: caption, texts, course and declination.
  void ShowFix(TGPS& Receiver);
  // The link was lost.
  void ShowNoConnection();
};

// The open window, or null.
TCompasForm* CompasForm();
// Registers "TCompasForm" and lets the program's GPS receiver fill it.
void RegisterCompasForm();
