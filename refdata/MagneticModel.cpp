/*
 * Turns a text file of coefficients into a declination for a place and a day. Reading fills the
 * tables of a model, evaluation sums the harmonic series over them, and TMagneticModelFile joins
 * the two by loading its file on the first request and keeping the result. The free function at
 * the end passes today's UTC date to one instance shared by the program. Its load state has no
 * lock, so requests through it belong on one thread.
 */
#include "refdata/MagneticModel.h"

#include "Utils/FileUtils.h"
#include "Utils/MessageBox.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <cmath>

namespace {

const QString cFileMissing = QStringLiteral(" Magnetic File missing");
const QString cNotComputed = QStringLiteral(" Magnetic Variation was not computed");

constexpr int cMaxDegree = 12;
constexpr double cReferenceRadiusKm = 6371.2;
// Squares of the ellipsoid's equatorial and polar semi-axes in km: 6378.16 km squared, and about
// 6356.77 km squared.
constexpr double cA2 = 40680924.9856;
constexpr double cB2 = 40408584.830600560832;
constexpr double cDegToRadian = M_PI / 180.0;

// Reads the numbers of one line; false when one of the first Count does not
// convert.
bool ReadNumbers(const QString& Line, int Count, double* Values)
{
  // Columns may be padded with several spaces. Words after the first Count are ignored, so the
  // first line may carry more text behind the epoch.
  const QStringList words = Line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.size() < Count) {
    return false;
  }
  for (int i = 0; i < Count; ++i) {
    bool ok = false;
    Values[i] = words[i].toDouble(&ok);
    if (!ok) {
      return false;
    }
  }
  return true;
}

bool ReadCoefficients(QTextStream& In, TMagneticModel& Model)
{
  double header = 0;
  if (!ReadNumbers(In.readLine(), 1, &header)) {
    return false;
  }
  Model.Epoch = header;
  while (!In.atEnd()) {
    double v[6];
    if (!ReadNumbers(In.readLine(), 6, v)) {
      return false;
    }
    const int n = int(v[0]);
    const int m = int(v[1]);
    // Comparing with the truncated values rejects a fraction such as 1.5. The range check has to
    // come before the tables, 13 by 13, are indexed.
    if (v[0] != n || v[1] != m || n < 0 || n > cMaxDegree || m < 0 || m > cMaxDegree) {
      return false;
    }
    Model.G[n][m] = v[2];
    Model.H[n][m] = v[3];
    Model.GDot[n][m] = v[4];
    Model.HDot[n][m] = v[5];
    // Reading stops here, so lines after the (12, 12) one are not parsed. A term the file leaves
    // out stays 0 from the cleared model.
    if (n == cMaxDegree && m == cMaxDegree) {
      return true;
    }
  }
  return false;  // ended before the (12, 12) line
}

// Schmidt semi-normalised associated Legendre functions P[n][m] of cos(theta)
// and their derivatives by theta.
struct TLegendre {
  TMagneticModel::TTable P{};
  TMagneticModel::TTable DP{};

  // Fills both tables by rising degree: the diagonal from the previous diagonal, the rest from the
  // two degrees below. It starts with P[1][0] = cos and P[1][1] = sin; then k = sqrt(1 - 1/4) =
  // 0.866 gives P[2][2] = 0.866 sin².
  TLegendre(double SinT, double CosT)
  {
    P[0][0] = 1;
    DP[0][0] = 0;
    for (int n = 1; n <= cMaxDegree; ++n) {
      for (int m = 0; m <= n; ++m) {
        if (n == m) {
          const double k = n == 1 ? 1.0 : std::sqrt(1.0 - 1.0 / (2.0 * n));
          P[n][n] = k * SinT * P[n - 1][n - 1];
          DP[n][n] = k * (CosT * P[n - 1][n - 1] + SinT * DP[n - 1][n - 1]);
        } else {
          const double k1 = 2.0 * n - 1;
          // Here m is at most n - 1, so neither root gets a negative number and k3 is above 0. The
          // n >= 2 tests keep the index n - 2 from going below 0.
          const double k2 = n >= 2 ? std::sqrt(double((n - 1) * (n - 1) - m * m)) : 0.0;
          const double k3 = std::sqrt(double(n * n - m * m));
          const double p2 = n >= 2 ? P[n - 2][m] : 0.0;
          const double dp2 = n >= 2 ? DP[n - 2][m] : 0.0;
          P[n][m] = (k1 * CosT * P[n - 1][m] - k2 * p2) / k3;
          DP[n][m] = (k1 * (CosT * DP[n - 1][m] - SinT * P[n - 1][m]) - k2 * dp2) / k3;
        }
      }
    }
  }
};

}  // namespace

bool ReadMagneticModel(const QString& FileName, TMagneticModel& Model, QString& Error)
{
  QFile file(FileName);
  if (!file.exists()) {
    Error = cFileMissing;
    return false;
  }
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    Error = cNotComputed;
    return false;
  }
  QTextStream in(&file);
  // Clears what an earlier read left. When reading then fails, Model holds the lines read so far
  // and must not be used.
  Model = TMagneticModel();
  if (!ReadCoefficients(in, Model)) {
    Error = cNotComputed;
    return false;
  }
  return true;
}

int JulianDayNumber(int Year, int Month, int Day)
{
  // Division drops the fraction toward 0, so e is -1 for January and February and 0 from March on;
  // those two months count with the year before. 1 January 2000 gives 2451545.
  const int e = (Month - 14) / 12;
  return Day - 32075 + (1461 * (Year + 4800 + e)) / 4 + (367 * (Month - 2 - 12 * e)) / 12 -
         (3 * ((Year + 4900 + e) / 100)) / 4;
}

double EvaluateMagneticModel(const TMagneticModel& Model, int JulianDay, double AltitudeKm, double Lon, double Lat)
{
  // Geodetic to geocentric spherical coordinates.
  const double phi = Lat * cDegToRadian;
  const double sinPhi = std::sin(phi);
  const double cosPhi = std::cos(phi);
  const double h = AltitudeKm;
  const double q = std::sqrt(cA2 * cosPhi * cosPhi + cB2 * sinPhi * sinPhi);
  // The geocentric angle from the north pole: 0 there, pi / 2 at the equator.
  const double theta = std::atan2((h * q + cA2) * cosPhi, (h * q + cB2) * sinPhi);
  const double a4 = cA2 * cA2;
  const double b4 = cB2 * cB2;
  const double r =
      std::sqrt((a4 - (a4 - b4) * sinPhi * sinPhi) / (cA2 - (cA2 - cB2) * sinPhi * sinPhi) + 2.0 * h * q + h * h);
  // Years since 1 January of the epoch's year, negative for earlier days; 731 days give about
  // 2.001.
  const double t = (JulianDay - JulianDayNumber(int(std::lround(Model.Epoch)), 1, 1)) / 365.25;

  const double sinT = std::sin(theta);
  const double cosT = std::cos(theta);
  const TLegendre legendre(sinT, cosT);
  const double lambda = Lon * cDegToRadian;
  double br = 0;
  double bTheta = 0;
  double bLambda = 0;
  for (int n = 1; n <= cMaxDegree; ++n) {
    const double ratio = std::pow(cReferenceRadiusKm / r, n + 2);
    for (int m = 0; m <= n; ++m) {
      const double g = Model.G[n][m] + t * Model.GDot[n][m];
      const double hh = Model.H[n][m] + t * Model.HDot[n][m];
      const double cosM = std::cos(m * lambda);
      const double sinM = std::sin(m * lambda);
      const double gh = g * cosM + hh * sinM;
      br += ratio * (n + 1) * gh * legendre.P[n][m];
      bTheta -= ratio * gh * legendre.DP[n][m];
      bLambda += ratio * m * (g * sinM - hh * cosM) * legendre.P[n][m];
    }
  }
  // Keeps the factor finite when the sine is exactly 0.
  const double invSin = sinT == 0.0 ? 100000000.0 : 1.0 / sinT;
  bLambda *= invSin;

  // The small angle between the geocentric and the geodetic vertical, 0 at the equator; it turns
  // the field into the north component x of the geodetic frame.
  const double psi = theta - (M_PI / 2 - phi);
  const double x = -bTheta * std::cos(psi) - br * std::sin(psi);
  const double y = bLambda;
  if (x == 0.0 || y == 0.0) {
    return 0.0;
  }
  return std::atan2(y, x) / cDegToRadian;
}

const TMagneticModel* TMagneticModelFile::Model()
{
  if (!FLoaded) {
    // Set before reading, so a failed file is not tried again and its message comes once.
    FLoaded = true;
    TMagneticModel model;
    QString error;
    if (ReadMagneticModel(FFileName, model, error)) {
      // Reached only by a complete model, so a partly read table is not evaluated.
      FModel = model;
    } else {
      MSG(error + QStringLiteral("\r\n") + FFileName, QStringLiteral("Error!"));
    }
  }
  return FModel ? &*FModel : nullptr;
}

std::optional<double> TMagneticModelFile::Variation(const QDate& Date, double AltitudeKm, double Lon, double Lat)
{
  const TMagneticModel* model = Model();
  if (model == nullptr) {
    return std::nullopt;
  }
  return EvaluateMagneticModel(*model, JulianDayNumber(Date.year(), Date.month(), Date.day()), AltitudeKm, Lon, Lat);
}

TMagneticModelFile& ProgramMagneticModel()
{
  static TMagneticModelFile file(ProgramFolderPath() + QStringLiteral("/WMM.COF"));
  return file;
}

std::optional<double> GetMagneticVariation(double AltitudeKm, double Lon, double Lat)
{
  return ProgramMagneticModel().Variation(QDateTime::currentDateTimeUtc().date(), AltitudeKm, Lon, Lat);
}
