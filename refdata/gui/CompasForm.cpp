#include "refdata/gui/CompasForm.h"

#include "Utils/gui/FormRegistry.h"
#include "refdata/GPS.h"
#include "refdata/Locator.h"
#include "refdata/MagneticModel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QPointer<TCompasForm> GCompasForm;

QString ScaleLabel(int Degrees, bool FullBearing, bool& Cardinal)
{
  Cardinal = true;
  switch (Degrees) {
    case 0:
      return QStringLiteral("N");
    case 90:
      return QStringLiteral("E");
    case 180:
      return QStringLiteral("S");
    case 270:
      return QStringLiteral("W");
    default:
      Cardinal = false;
      return QString::number(FullBearing ? Degrees : Degrees / 10);
  }
}

}  // namespace

double NormalizeCompassAngle(double Value)
{
  while (Value < 0) {
    Value += 360;
  }
  while (Value > 360) {
    Value -= 360;
  }
  return Value;
}

double ShownHeading(double Bearing, double MagVar, bool IsMagnetic, bool ShowMagnetic)
{
  double h = Bearing;
  if (ShowMagnetic && !IsMagnetic) {
    h = Bearing + MagVar;
  } else if (!ShowMagnetic && IsMagnetic) {
    h = Bearing - MagVar;
  }
  h = std::fmod(h, 360.0);
  return h < 0 ? h + 360 : h;
}

int CoursePointerOffset(double Course, double Bearing, int HalfWidth, bool& ToFrom)
{
  double d = std::fmod(Course - Bearing, 360.0);
  if (d > 180) {
    d -= 360;
  } else if (d < -180) {
    d += 360;
  }
  ToFrom = std::fabs(d) < 90;
  if (d > 90) {
    d = 180 - d;
  } else if (d < -90) {
    d = -d - 180;
  }
  return std::clamp(int(std::lround(2 * d)), -HalfWidth, HalfWidth);
}

ThhAvComp::ThhAvComp(QWidget* Parent) : QWidget(Parent)
{
  QFont f(QStringLiteral("Arial"), 12);
  setFont(f);
  resize(260, 73);
  setMinimumSize(120, 60);
}

void ThhAvComp::SetAngle(double& Field, double Value)
{
  if (Value == Field) {
    return;
  }
  Field = NormalizeCompassAngle(Value);
  update();
}

void ThhAvComp::SetBearing(double Value)
{
  SetAngle(fBearing, Value);
}

void ThhAvComp::SetCourse(double Value)
{
  SetAngle(fCourse, Value);
}

void ThhAvComp::SetMagVar(double Value)
{
  SetAngle(fMagVar, Value);
}

void ThhAvComp::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  QRect area = rect();
  if (fSingleBorder) {
    area.adjust(1, 1, -1, -1);
  }
  p.fillRect(area, fBackColor);
  const double heading = ShownHeading(fBearing, fMagVar, fIsMagnetic, fShowMagnetic);
  const int centreX = area.left() + area.width() / 2;
  const int scaleY = area.top() + area.height() / 2 + (fShowBearing ? -10 : 5);
  p.setPen(QPen(fScaleColor, 2));
  p.drawLine(area.left(), scaleY, area.right(), scaleY);
  DrawScale(p, area, scaleY, heading);
  if (fShowBearing) {
    DrawHeadingBox(p, centreX, scaleY, heading);
  } else if (fShowCourse) {
    const QPolygon marker(
        {QPoint(centreX, scaleY + 1), QPoint(centreX + 10, scaleY + 11), QPoint(centreX - 10, scaleY + 11)});
    p.setPen(fPointerColor);
    p.setBrush(fPointerColor);
    p.drawPolygon(marker);
  }
  if (fShowCourse) {
    DrawCoursePointer(p, centreX, scaleY);
  }
  if (fSingleBorder) {
    p.setPen(Qt::gray);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void ThhAvComp::DrawScale(QPainter& P, const QRect& Area, int ScaleY, double Heading)
{
  const int centreX = Area.left() + Area.width() / 2;
  QFont f = font();
  P.setFont(f);
  const QFontMetrics metrics(f);
  const int ticks[] = {5, 8, 5, 8, 5};
  for (int k = -8; k <= 24; ++k) {
    const int x = centreX + 60 * k - int(std::lround(2 * Heading));
    if (x < -60 || x > width()) {
      continue;
    }
    P.setPen(QPen(fScaleColor, 1));
    P.drawLine(x, ScaleY, x, ScaleY - 10);
    for (int i = 0; i < 5; ++i) {
      P.drawLine(x + 10 * (i + 1), ScaleY, x + 10 * (i + 1), ScaleY - ticks[i]);
    }
    bool cardinal = false;
    const int degrees = ((30 * k) % 360 + 360) % 360;
    const QString label = ScaleLabel(degrees, fFullBearing, cardinal);
    P.setPen(cardinal ? fCardinalColor : fScaleColor);
    const int w = metrics.horizontalAdvance(label);
    P.drawText(x - w / 2, ScaleY - 12 - metrics.descent(), label);
  }
}

void ThhAvComp::DrawHeadingBox(QPainter& P, int CentreX, int ScaleY, double Heading)
{
  QFont small = font();
  small.setPointSize(8);
  QFont big = font();
  big.setPointSize(12);
  const QFontMetrics ms(small);
  const QFontMetrics mb(big);
  const int w1 = ms.horizontalAdvance(QStringLiteral("X")) / 2 + 5;
  const int h1 = ms.height();
  const int w2 = mb.horizontalAdvance(QStringLiteral("000")) / 2 + 5;
  const int h2 = mb.height();
  const int y0 = ScaleY + 1;
  const QPolygon box({QPoint(CentreX, y0), QPoint(CentreX + w1, y0 + w1), QPoint(CentreX + w1, y0 + w1 + h1 - 2),
                      QPoint(CentreX + w2, y0 + w1 + h1 - 2), QPoint(CentreX + w2, y0 + w1 + h1 + h2 + 4),
                      QPoint(CentreX - w2, y0 + w1 + h1 + h2 + 4), QPoint(CentreX - w2, y0 + w1 + h1 - 2),
                      QPoint(CentreX - w1, y0 + w1 + h1 - 2), QPoint(CentreX - w1, y0 + w1)});
  P.setPen(QPen(fPointerColor, 2));
  P.setBrush(fBackColor);
  P.drawPolygon(box);
  P.setFont(small);
  P.setPen(fCardinalColor);
  P.drawText(QRect(CentreX - w1, y0 + w1, 2 * w1, h1), Qt::AlignCenter,
             fShowMagnetic ? QStringLiteral("M") : QStringLiteral("T"));
  P.setFont(big);
  P.setPen(Qt::white);
  const QString digits = QStringLiteral("%1").arg(int(std::lround(Heading)) % 360, 3, 10, QLatin1Char('0'));
  P.drawText(QRect(CentreX - w2, y0 + w1 + h1 + 1, 2 * w2, h2), Qt::AlignCenter, digits);
}

void ThhAvComp::DrawCoursePointer(QPainter& P, int CentreX, int ScaleY)
{
  const int x = CentreX + CoursePointerOffset(fCourse, fBearing, CentreX, fToFrom);
  const int y = ScaleY;
  const int s = fToFrom ? 1 : -1;  // mirrored about the scale line
  P.setPen(QPen(fBackColor, 1));
  P.setBrush(fCourseColor);
  switch (fCoursePointer) {
    case psArrow:
    case psDelta:
      P.drawPolygon(QPolygon({QPoint(x, y - 10 * s), QPoint(x + 10, y), QPoint(x - 10, y)}));
      if (fCoursePointer == psDelta) {
        P.drawPolygon(QPolygon({QPoint(x, y), QPoint(x + 7, y + 7 * s), QPoint(x - 7, y + 7 * s)}));
      } else {
        P.setPen(QPen(fCourseColor, 5));
        P.drawLine(x, y, x, y + 5 * s);
      }
      break;
    case psPlane:
      P.setPen(QPen(fCourseColor, 5));
      P.drawLine(x, y - 10 * s, x, y + 10 * s);
      P.drawLine(x - 10, y - 7 * s, x + 10, y - 7 * s);
      P.drawLine(x - 5, y + 6 * s, x + 5, y + 6 * s);
      break;
    case psPtrLine: {
      const int f = -QFontMetrics(font()).height() - 10;
      P.setPen(QPen(fCourseColor, 3));
      P.drawLine(x - 5, y + (f + 3) * s, x + 5, y + (f + 3) * s);
      P.drawLine(x, y, x, y + f * s);
      break;
    }
  }
}

TCompasForm::TCompasForm(QWidget* Parent) : QWidget(Parent, Qt::Tool)
{
  setObjectName(QStringLiteral("CompasForm"));
  setWindowTitle(QStringLiteral("No GPS Connection"));
  setAttribute(Qt::WA_DeleteOnClose);
  GCompasForm = this;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Compass = new ThhAvComp(this);
  Compass->setObjectName(QStringLiteral("Compass"));
  Compass->setMinimumHeight(85);
  Compass->fCardinalColor = Qt::yellow;
  Compass->fPointerColor = Qt::red;
  Compass->fIsMagnetic = false;
  layout->addWidget(Compass, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  auto* grid = new QVBoxLayout(panel);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setSpacing(1);
  const auto label = [panel, grid](const char* Name, const char* Text) {
    auto* l = new QLabel(QString::fromLatin1(Text), panel);
    l->setObjectName(QString::fromLatin1(Name));
    grid->addWidget(l);
    return l;
  };
  DateLabel = label("DateLabel", "Date: ");
  TimeLabel = label("TimeLabel", "Time:");
  LatLabel = label("LatLabel", "Lat:");
  LonLabel = label("LonLabel", "Lon:");
  WWLocLabel = label("WWLocLabel", "WWLoc:");
  layout->addWidget(panel);
  resize(280, 200);
}

TCompasForm::~TCompasForm() = default;

void TCompasForm::ShowFix(TGPS& Receiver)
{
  setWindowTitle(QStringLiteral("GPS Connected"));
  const QDateTime time = Receiver.DateTime();
  TimeLabel->setText(QStringLiteral("Time: ") + time.time().toString(QStringLiteral("HH:mm:ss")));
  DateLabel->setText(QStringLiteral("Date: ") + time.date().toString(QStringLiteral("dd.MM.yyyy")));
  LatLabel->setText(QStringLiteral("Lat: ") + Receiver.GetLatAsStr());
  LonLabel->setText(QStringLiteral("Lon: ") + Receiver.GetLonAsStr());
  QString locator;
  LatLonToLocator(6, locator, Receiver.LatInDeg(), Receiver.LonInDeg());
  WWLocLabel->setText(QStringLiteral("WWLoc: ") + locator);
  Compass->SetBearing(Receiver.COG());
  if (Receiver.HasMagVar()) {
    Compass->SetMagVar(Receiver.MagVar());
  } else if (const auto variation = GetMagneticVariation(0, Receiver.LonInDeg(), Receiver.LatInDeg())) {
    Compass->SetMagVar(*variation);
  }
}

void TCompasForm::ShowNoConnection()
{
  setWindowTitle(QStringLiteral("No GPS Connection"));
}

TCompasForm* CompasForm()
{
  return GCompasForm.data();
}

void RegisterCompasForm()
{
  RegisterFormClass(QStringLiteral("TCompasForm"), [](QWidget* Owner) { return new TCompasForm(Owner); });
  AddGPSFixListener([](TGPS& Receiver) {
    if (TCompasForm* form = CompasForm()) {
      form->ShowFix(Receiver);
    }
  });
  AddGPSLinkLostListener([] {
    if (TCompasForm* form = CompasForm()) {
      form->ShowNoConnection();
    }
  });
}
