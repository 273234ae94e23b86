/*
 * Computes the distance between two points by one of three earth forms, and turns numbers and
 * angles into display text. DistanceByEarthForm hands the degrees to the chosen formula; the
 * ellipsoid formulas work in radians and metres and divide by 1000 at the end. VincentyDistance
 * repeats VincentyRound until the longitude difference settles, and falls back to GetDistance if
 * it does not. The functions keep no state between calls.
 */
#include "calculator/CalcLoc.h"

#include <QLocale>

#include <cmath>

namespace {

// The ellipsoid formulas turn degrees into radians with the same rounded
// factor as the spherical ones, so the three earth forms agree on the input.
constexpr double cEllipsA = 6378137.0;
constexpr double cEllipsE2 = 0.006739496742337;

// Krasovsky ellipsoid, a = 6378245 m, f = 1/298.3.
constexpr double cKrasB = 6356863.018773047;
constexpr double cKrasF = 0.003352329869259135;
constexpr double cKrasOneMinusF = 0.9966476701307408;
// This and the next two are a² - b², b² and f / 16, worked out beforehand; another ellipsoid needs
// all the cKras values changed together.
constexpr double cKrasA2MinusB2 = 272301840580.62048;
constexpr double cKrasB2 = 40409707439444.38;
constexpr double cKrasFBy16 = 0.00020952061682869594;

// Vincenty's iteration stops when lambda changes less than this, or after
// this many rounds: near-antipodal points may never settle.
constexpr double cVincentyTolerance = 1e-12;
constexpr int cVincentyMaxRounds = 200;

double Square(double Value)
{
  return Value * Value;
}

// The state of one round of Vincenty's iteration.
struct TVincentyRound {
  // Sigma is the angle between the points on the auxiliary sphere, Alpha the geodesic's azimuth at
  // the equator, and SigmaM the angle from the equator to the line's midpoint.
  double SinSigma = 0;
  double CosSigma = 0;
  double Sigma = 0;
  double Cos2Alpha = 0;
  double Cos2SigmaM = 0;
};

TVincentyRound VincentyRound(double SinU1, double CosU1, double SinU2, double CosU2, double Lambda, double& SinAlpha)
{
  TVincentyRound r;
  const double sin2Sigma = Square(CosU2 * std::sin(Lambda)) + Square(CosU1 * SinU2 - SinU1 * CosU2 * std::cos(Lambda));
  r.SinSigma = std::sqrt(sin2Sigma);
  r.CosSigma = SinU1 * SinU2 + CosU1 * CosU2 * std::cos(Lambda);
  const double quotient = r.CosSigma == 0 ? INFINITY : r.SinSigma / r.CosSigma;
  r.Sigma = std::atan(quotient);
  // atan only reaches from -pi/2 to pi/2, so an obtuse Sigma needs pi added: sine 0.6 and cosine
  // -0.8 give -0.6435, then 2.4981. A quotient of 0 counts as antipodal.
  if (quotient <= 0) {
    r.Sigma += cPi;
  }
  SinAlpha = sin2Sigma == 0 ? 0 : CosU1 * CosU2 * std::sin(Lambda) / r.SinSigma;
  r.Cos2Alpha = 1 - Square(SinAlpha);
  // Along the equator both reduced latitudes are 0 and Cos2Alpha is 0; the test avoids 0 / 0.
  r.Cos2SigmaM = r.Cos2Alpha == 0 ? 0 : r.CosSigma - 2 * SinU1 * SinU2 / r.Cos2Alpha;
  return r;
}

}  // namespace

double EllipsoidDistance(double Lat1, double Lon1, double Lat2, double Lon2)
{
  const double phi1 = Lat1 * cDegToRad;
  const double phi2 = Lat2 * cDegToRad;
  const double lambda1 = Lon1 * cDegToRad;
  const double lambda2 = Lon2 * cDegToRad;
  const double sinMean2 = Square(std::sin((phi1 + phi2) / 2));
  const double m = cEllipsA * (1 - cEllipsE2) / std::pow(1 - cEllipsE2 * sinMean2, 1.5);
  const double n = cEllipsA / std::sqrt(1 - cEllipsE2 * sinMean2);
  const double sigma =
      2 * std::asin(std::sqrt(Square(std::sin((phi1 - phi2) / 2)) +
                              std::cos(phi1) * std::cos(phi2) * Square(std::sin((lambda1 - lambda2) / 2))));
  double alpha = 0;
  // Identical points would divide by sin(0); alpha may stay 0, as sigma makes the result 0 anyway.
  if (sigma != 0) {
    const double sinAlpha = std::cos(phi2) * std::sin(lambda1 - lambda2) / std::sin(sigma);
    // Rounding can push the sine just past 1, where asin gives NaN. The sign may be dropped
    // because only squares of alpha's sine and cosine are used.
    alpha = sinAlpha < -1 || sinAlpha > 1 ? cPi / 2 : std::asin(sinAlpha);
  }
  // Radius of curvature in direction alpha: m for due north, n for due east.
  const double radius = m * n / (m * Square(std::sin(alpha)) + n * Square(std::cos(alpha)));
  return sigma * radius / 1000;
}

double VincentyDistance(double Lat1, double Lon1, double Lat2, double Lon2)
{
  // Must come before the iteration: VincentyRound would read the zero sine of coincident points as
  // Sigma = pi.
  if (Lat1 == Lat2 && Lon1 == Lon2) {
    return 0;
  }
  const double u1 = std::atan(cKrasOneMinusF * std::tan(Lat1 * cDegToRad));
  const double u2 = std::atan(cKrasOneMinusF * std::tan(Lat2 * cDegToRad));
  const double sinU1 = std::sin(u1);
  const double cosU1 = std::cos(u1);
  const double sinU2 = std::sin(u2);
  const double cosU2 = std::cos(u2);
  const double l = (Lon2 - Lon1) * cDegToRad;
  double lambda = l;
  TVincentyRound r;
  bool settled = false;
  for (int round = 0; round < cVincentyMaxRounds && !settled; ++round) {
    double sinAlpha = 0;
    r = VincentyRound(sinU1, cosU1, sinU2, cosU2, lambda, sinAlpha);
    const double c = cKrasFBy16 * r.Cos2Alpha * (4 + cKrasF * (4 - 3 * r.Cos2Alpha));
    const double sigma = std::acos(r.CosSigma);
    const double next =
        l + (1 - c) * cKrasF * sinAlpha *
                (sigma + c * std::sin(sigma) * (r.Cos2SigmaM + c * r.CosSigma * (2 * Square(r.Cos2SigmaM) - 1)));
    // NaN compares as false here, so it too ends in the spherical fallback.
    settled = std::fabs(next - lambda) < cVincentyTolerance;
    lambda = next;
  }
  if (!settled) {
    return GetDistance(Lat1, Lon1, Lat2, Lon2);
  }
  // The series below turn the angle on the sphere into a length; r holds the last round's angles.
  const double u2Factor = r.Cos2Alpha * cKrasA2MinusB2 / cKrasB2;
  const double a = 1 + u2Factor / 16384 * (4096 + u2Factor * (-768 + u2Factor * (320 - 175 * u2Factor)));
  const double b = u2Factor / 1024 * (256 + u2Factor * (-128 + u2Factor * (74 - 47 * u2Factor)));
  const double cos2SigmaM2 = Square(r.Cos2SigmaM);
  const double deltaSigma =
      b * r.SinSigma *
      (r.Cos2SigmaM + b / 4 *
                          (r.CosSigma * (2 * cos2SigmaM2 - 1) -
                           b / 6 * r.Cos2SigmaM * (4 * Square(r.SinSigma) - 3) * (4 * cos2SigmaM2 - 3)));
  return cKrasB * a * (r.Sigma - deltaSigma) / 1000;
}

double DistanceByEarthForm(TEarthForm Form, double Lat1, double Lon1, double Lat2, double Lon2)
{
  switch (Form) {
    case efEllips:
      return EllipsoidDistance(Lat1, Lon1, Lat2, Lon2);
    case efVincenty:
      return VincentyDistance(Lat1, Lon1, Lat2, Lon2);
    case efSphere:
      break;
  }
  return GetDistance(Lat1, Lon1, Lat2, Lon2);
}

QString FloatToTextTrimmed(int Decimals, double Value)
{
  if (Decimals < 1) {
    // Adding 0.0 turns a negative zero into plain zero, so -0.3 shows as "0", not "-0".
    return QString::number(std::nearbyint(Value) + 0.0, 'f', 0);
  }
  QString text = QString::number(Value, 'f', Decimals);
  // Stops at the point, so 100.00 becomes "100." and then "100". The local separator goes in last
  // because both trims look for '.'.
  while (text.endsWith(u'0')) {
    text.chop(1);
  }
  if (text.endsWith(u'.')) {
    text.chop(1);
  }
  return text.replace(u'.', QLocale().decimalPoint());
}

bool DegreesToText(bool IsLongitude, QString& Deg, QString& Min, QString& Sec, double Degrees)
{
  TDegMinSec value;
  DegreesToDegMinSec(Degrees, value);
  return DegMinSecToText(value, IsLongitude, Deg, Min, Sec);
}

QString PositionText(double Degrees)
{
  // Counted in hundredths of a second, so a rounded 60 carries into the
  // minutes.
  const qint64 hundredths = std::llround(std::fabs(Degrees) * 360000);
  // 9.999999 degrees round to 3600000 hundredths, giving 10 ° 0 ' 0 ", never 60 seconds.
  const qint64 whole = hundredths / 360000;
  const qint64 minutes = hundredths % 360000 / 6000;
  const QString seconds = FloatToTextTrimmed(2, double(hundredths % 6000) / 100);
  // The sign comes from Degrees, since whole loses it: -0.5 gives -0 ° 30 ' 0 ".
  return QStringLiteral("%1%2 ° %3 ' %4 \"")
      .arg(Degrees < 0 ? QStringLiteral("-") : QString())
      .arg(whole)
      .arg(minutes)
      .arg(seconds);
}
