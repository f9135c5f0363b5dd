// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/calibration.h"

#include "tankbuch/entry_checks.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/time_text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// Each delivery i gives a measured rise
//
//     m_i = V(h_after) − V(h_before) + u_i
//
// where V is the content by the tank's description and u_i the forecast
// model's use between the two readings. The invoice names d_i. With p the
// description's parameters, least squares on the litres:
//
//     minimise  Σ ((m_i(p) − d_i) / σ_i)²  +  |R·p|²
//
//     σ_i² = (0,005·d_i)² + (V'(h_before)·σ_h)² + (V'(h_after)·σ_h)² + (0,1·u_i)²
//
// weighting each delivery by how well it is known: the tanker's meter to
// half a percent (accuracy class 0,5), each reading to σ_h = 0,2 cm times
// the litres per cm at its height, the model's use to a tenth.
//
// Measures: p = (D/D₀ − 1, L/L₀ − 1) for a lying tank, only D for an
// upright tank (L sets no litres per cm) and for a sphere. R = I/0,05: an
// owner's folding rule is rarely 5 % out, and where the deliveries cannot
// tell D from L (all at one height: only the scale D²·L is known), the
// prior shares the correction between them. Gauss-Newton with a numeric
// Jacobian J (rows (∂m_i/∂p)/σ_i).
//
// A maker's chart: its litres are corrected by a factor
//
//     V_c(h) = V(h)·(1 + c(h)),   c(h) = Σ_k c_k·φ_k(h)
//
// with φ_k the hat functions on knots spread evenly over the chart's
// height. R holds c_k/0,05 (no correction where no delivery speaks) and
// (c_k+1 − c_k)/0,03 (a smooth one). m is linear in c: one Gauss-Newton step
// is the exact solution. A corrected chart that would fall anywhere is not
// offered.
//
// Uncertainty: C = (JᵀJ + RᵀR)⁻¹, scaled by χ²/(n − p) where the deliveries
// scatter more than σ says. Leave-one-out: delivery i judged by the fit made
// without it, p₋ᵢ = p + (N − JᵢᵀJᵢ)⁻¹·Jᵢᵀ·eᵢ, one Gauss-Newton step from the
// full fit (exact for the chart).

namespace pegulon {

namespace {

constexpr double MeterShare = 0.005;
constexpr double ReadingSigmaCm = 0.2;
constexpr double UseShare = 0.1;
constexpr double MeasurePrior = 0.05;
constexpr double ChartPrior = 0.05;
constexpr double ChartSmoothness = 0.03;
constexpr int ChartKnots = 5;

using Vector = std::vector<double>;
using Matrix = std::vector<Vector>;

Matrix Zero(std::size_t n) { return Matrix(n, Vector(n, 0.0)); }

// Cholesky of a symmetric positive definite matrix; nothing where it is not.
std::optional<Matrix> Cholesky(const Matrix& a)
{
  const std::size_t n = a.size();
  Matrix l = Zero(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      double sum = a[i][j];
      for (std::size_t k = 0; k < j; ++k)
        sum -= l[i][k] * l[j][k];
      if (i == j) {
        if (!(sum > 0.0))
          return std::nullopt;
        l[i][i] = std::sqrt(sum);
      } else {
        l[i][j] = sum / l[j][j];
      }
    }
  }
  return l;
}

Vector SolveWith(const Matrix& l, Vector b)
{
  const std::size_t n = l.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < i; ++k)
      b[i] -= l[i][k] * b[k];
    b[i] /= l[i][i];
  }
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t k = i + 1; k < n; ++k)
      b[i] -= l[k][i] * b[k];
    b[i] /= l[i][i];
  }
  return b;
}

std::optional<Vector> Solve(const Matrix& a, const Vector& b)
{
  const std::optional<Matrix> l = Cholesky(a);
  if (!l)
    return std::nullopt;
  return SolveWith(*l, b);
}

std::optional<Matrix> Inverse(const Matrix& a)
{
  const std::optional<Matrix> l = Cholesky(a);
  if (!l)
    return std::nullopt;
  Matrix inverse = Zero(a.size());
  for (std::size_t j = 0; j < a.size(); ++j) {
    Vector unit(a.size(), 0.0);
    unit[j] = 1.0;
    const Vector column = SolveWith(*l, unit);
    for (std::size_t i = 0; i < a.size(); ++i)
      inverse[i][j] = column[i];
  }
  return inverse;
}

// The content at a reading, its height held within the tank so that a
// trial description during the fit still gives a number.
double ContentAt(const chart::ContentSource& source, const ReadingInput& reading)
{
  const double height = std::clamp(FillHeightCm(reading, source), source.firstHeight, source.fullHeight);
  const ContentResult content = source.content(height);
  if (content.kind == ContentKind::Partial || content.kind == ContentKind::Full)
    return content.litres;
  return std::numeric_limits<double>::quiet_NaN();
}

double LitresPerCm(const chart::ContentSource& source, const ReadingInput& reading)
{
  const double height = FillHeightCm(reading, source);
  const double low = std::max(source.firstHeight, height - 0.5);
  const double high = std::min(source.fullHeight, height + 0.5);
  if (!(high > low))
    return 0.0;
  const ContentResult a = source.content(low);
  const ContentResult b = source.content(high);
  return std::fabs(b.litres - a.litres) / (high - low);
}

double Rms(const std::vector<double>& percents)
{
  if (percents.empty())
    return 0.0;
  double sum = 0.0;
  for (const double p : percents)
    sum += p * p;
  return std::sqrt(sum / static_cast<double>(percents.size()));
}

// A least-squares problem over the checks: each check's measured rise as a
// function of the parameters, and the prior's rows R.
struct Problem {
  std::size_t parameters = 0;
  std::function<double(const Vector&, std::size_t)> measured;
  Matrix prior; // rows of R
};

struct Fit {
  bool ok = false;
  Vector p;
  Matrix jacobian;  // one row per check, divided by σ_i
  Vector residuals; // (m_i − d_i)/σ_i
  Matrix normal;    // JᵀJ + RᵀR
  Matrix covariance;
};

Vector Residuals(const Problem& problem, const std::vector<DeliveryCheck>& checks, const Vector& sigmas,
                 const Vector& p)
{
  Vector e(checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i)
    e[i] = (problem.measured(p, i) - checks[i].delivered) / sigmas[i];
  return e;
}

double Cost(const Problem& problem, const Vector& e, const Vector& p)
{
  double cost = 0.0;
  for (const double r : e)
    cost += r * r;
  for (const Vector& row : problem.prior) {
    double r = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k)
      r += row[k] * p[k];
    cost += r * r;
  }
  return cost;
}

bool AllFinite(const Vector& values)
{
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

Fit FitLeastSquares(const Problem& problem, const std::vector<DeliveryCheck>& checks, const Vector& sigmas)
{
  const std::size_t m = problem.parameters;
  const std::size_t n = checks.size();
  Fit fit;
  fit.p.assign(m, 0.0);
  fit.residuals = Residuals(problem, checks, sigmas, fit.p);
  if (!AllFinite(fit.residuals))
    return fit;
  double cost = Cost(problem, fit.residuals, fit.p);
  constexpr double Step = 1e-7;
  for (int iteration = 0; iteration < 40; ++iteration) {
    fit.jacobian.assign(n, Vector(m, 0.0));
    for (std::size_t k = 0; k < m; ++k) {
      Vector shifted = fit.p;
      shifted[k] += Step;
      const Vector e = Residuals(problem, checks, sigmas, shifted);
      for (std::size_t i = 0; i < n; ++i)
        fit.jacobian[i][k] = (e[i] - fit.residuals[i]) / Step;
    }
    fit.normal = Zero(m);
    Vector gradient(m, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t a = 0; a < m; ++a) {
        gradient[a] += fit.jacobian[i][a] * fit.residuals[i];
        for (std::size_t b = 0; b < m; ++b)
          fit.normal[a][b] += fit.jacobian[i][a] * fit.jacobian[i][b];
      }
    for (const Vector& row : problem.prior) {
      double r = 0.0;
      for (std::size_t k = 0; k < m; ++k)
        r += row[k] * fit.p[k];
      for (std::size_t a = 0; a < m; ++a) {
        gradient[a] += row[a] * r;
        for (std::size_t b = 0; b < m; ++b)
          fit.normal[a][b] += row[a] * row[b];
      }
    }
    for (double& g : gradient)
      g = -g;
    const std::optional<Vector> delta = Solve(fit.normal, gradient);
    if (!delta || !AllFinite(*delta))
      return fit;
    // Halved until the cost falls: far from the optimum a full step may overshoot.
    double scale = 1.0;
    bool moved = false;
    for (int halving = 0; halving < 20 && !moved; ++halving, scale /= 2.0) {
      Vector trial = fit.p;
      for (std::size_t k = 0; k < m; ++k)
        trial[k] += scale * (*delta)[k];
      const Vector e = Residuals(problem, checks, sigmas, trial);
      if (!AllFinite(e))
        continue;
      const double trialCost = Cost(problem, e, trial);
      if (trialCost <= cost) {
        fit.p = trial;
        fit.residuals = e;
        cost = trialCost;
        moved = true;
      }
    }
    const double largest = std::fabs(*std::max_element(delta->begin(), delta->end(),
                                                       [](double a, double b) { return std::fabs(a) < std::fabs(b); }));
    if (!moved || scale * largest < 1e-10)
      break;
  }
  const std::optional<Matrix> inverse = Inverse(fit.normal);
  if (!inverse)
    return fit;
  double chi2 = 0.0;
  for (const double r : fit.residuals)
    chi2 += r * r;
  const double freedom = std::max<double>(1.0, static_cast<double>(n) - static_cast<double>(m));
  const double scale = std::max(1.0, chi2 / freedom);
  fit.covariance = *inverse;
  for (Vector& row : fit.covariance)
    for (double& c : row)
      c *= scale;
  fit.ok = true;
  return fit;
}

// Each check's rise by a fit made without it, in litres.
Vector LeaveOneOut(const Problem& problem, const Fit& fit)
{
  const std::size_t m = problem.parameters;
  Vector rises(fit.residuals.size(), std::numeric_limits<double>::quiet_NaN());
  for (std::size_t i = 0; i < fit.residuals.size(); ++i) {
    Matrix without = fit.normal;
    Vector pull(m, 0.0);
    for (std::size_t a = 0; a < m; ++a) {
      pull[a] = fit.jacobian[i][a] * fit.residuals[i];
      for (std::size_t b = 0; b < m; ++b)
        without[a][b] -= fit.jacobian[i][a] * fit.jacobian[i][b];
    }
    const std::optional<Vector> delta = Solve(without, pull);
    if (!delta)
      continue;
    Vector p = fit.p;
    for (std::size_t k = 0; k < m; ++k)
      p[k] += (*delta)[k];
    rises[i] = problem.measured(p, i);
  }
  return rises;
}

TankShape ShapeWith(const TankShape& entered, const Vector& p)
{
  TankShape shape = entered;
  shape.diameter = entered.diameter * (1.0 + p[0]);
  if (p.size() > 1)
    shape.length = entered.length * (1.0 + p[1]);
  return shape;
}

// A maker's chart with the hat functions of the knots spread over its height.
class ChartCorrection {
public:
  explicit ChartCorrection(const chart::MakerChart& chart) : rows_(chart.rows)
  {
    const double first = rows_.front().height;
    const double full = rows_.back().height;
    for (int k = 0; k < ChartKnots; ++k)
      knots_.push_back(first + (full - first) * k / (ChartKnots - 1));
    for (const chart::MakerRow& row : rows_)
      breaks_.push_back(row.height);
    breaks_.insert(breaks_.end(), knots_.begin(), knots_.end());
    std::sort(breaks_.begin(), breaks_.end());
    breaks_.erase(std::unique(breaks_.begin(), breaks_.end()), breaks_.end());
  }

  double Litres(double h) const
  {
    if (h <= rows_.front().height)
      return rows_.front().litres;
    for (std::size_t i = 1; i < rows_.size(); ++i)
      if (h <= rows_[i].height) {
        const chart::MakerRow& a = rows_[i - 1];
        const chart::MakerRow& b = rows_[i];
        return a.litres + (b.litres - a.litres) * (h - a.height) / (b.height - a.height);
      }
    return rows_.back().litres;
  }

  // φ_k(h) for every knot.
  Vector Hats(double h) const
  {
    const double width = knots_[1] - knots_[0];
    Vector hats(knots_.size());
    for (std::size_t k = 0; k < knots_.size(); ++k)
      hats[k] = std::max(0.0, 1.0 - std::fabs(h - knots_[k]) / width);
    return hats;
  }

  const std::vector<double>& Breaks() const { return breaks_; }

private:
  std::vector<chart::MakerRow> rows_;
  std::vector<double> knots_;
  std::vector<double> breaks_; // the rows' heights and the knots
};

double Dot(const Vector& a, const Vector& b)
{
  double sum = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k)
    sum += a[k] * b[k];
  return sum;
}

// The readings the fitted tank would no longer hold; empty where it holds all.
std::string ReadingOutside(const TankLog& log, const DerivedLog& derived, const chart::ContentSource& fitted)
{
  const std::int64_t current = log.tank.chart ? log.tank.chart->id : 0;
  for (std::size_t i = 0; i < log.readings.size(); ++i) {
    const ReadingEntry& entry = log.readings[i];
    if (entry.chartId != current || !derived.readings[i].litres)
      continue;
    const double height = FillHeightCm(entry.reading, fitted);
    if (height < 0.0 || height > fitted.fullHeight)
      return "Mit der angepassten Beschreibung läge die Peilung vom " + LocalDateTimeText(entry.reading.timeUtc) +
             " außerhalb des Tanks (Füllhöhe " + RoundedText(height, 1) + " cm von " +
             RoundedText(fitted.fullHeight, 1) + " cm).";
  }
  return {};
}

} // namespace

std::vector<DeliveryCheck> DeliveryChecks(const TankLog& log, const DerivedLog& derived)
{
  std::vector<DeliveryCheck> checks;
  const std::int64_t current = log.tank.chart ? log.tank.chart->id : 0;
  const auto usable = [&](std::size_t i) {
    return log.readings[i].chartId == current && derived.readings[i].litres.has_value();
  };
  const auto& readings = log.readings;
  const auto& deliveries = log.deliveries;
  std::size_t next = 0; // the first reading at or after the delivery
  for (std::size_t d = 0; d < deliveries.size(); ++d) {
    const std::int64_t time = deliveries[d].delivery.timeUtc;
    while (next < readings.size() && readings[next].reading.timeUtc < time)
      ++next;
    if (next == 0 || next == readings.size())
      continue;
    const std::size_t before = next - 1;
    const std::size_t after = next;
    const std::int64_t from = readings[before].reading.timeUtc;
    const std::int64_t to = readings[after].reading.timeUtc;
    if (time - from > DeliveryPairSeconds || to - time > DeliveryPairSeconds || !usable(before) || !usable(after))
      continue;
    // A delivery at a reading's time came before that reading.
    const bool another = (d > 0 && deliveries[d - 1].delivery.timeUtc > from) ||
                         (d + 1 < deliveries.size() && deliveries[d + 1].delivery.timeUtc <= to);
    if (another)
      continue;
    const double used = derived.model.UsedBetween(from, to);
    checks.push_back(
        DeliveryCheck{.deliveryId = deliveries[d].id,
                      .time = time,
                      .delivered = deliveries[d].delivery.litres,
                      .before = before,
                      .after = after,
                      .used = used,
                      .measured = *derived.readings[after].litres - *derived.readings[before].litres + used});
  }
  return checks;
}

std::optional<DeliveryCheck> CheckCompletedBy(const TankLog& log, const DerivedLog& derived, std::int64_t readingId)
{
  for (const DeliveryCheck& check : DeliveryChecks(log, derived))
    if (log.readings[check.after].id == readingId)
      return check;
  return std::nullopt;
}

double RmsDeviationPercent(const std::vector<DeliveryCheck>& checks)
{
  std::vector<double> percents;
  percents.reserve(checks.size());
  for (const DeliveryCheck& check : checks)
    percents.push_back(check.DeviationPercent());
  return Rms(percents);
}

Calibration Calibrate(const TankLog& log, const DerivedLog& derived)
{
  Calibration result;
  result.shape = log.tank.shape;
  result.chart = log.tank.chart;
  result.checks = DeliveryChecks(log, derived);
  const std::vector<DeliveryCheck>& checks = result.checks;
  double delivered = 0.0;
  double measured = 0.0;
  for (const DeliveryCheck& check : checks) {
    delivered += check.delivered;
    measured += check.measured;
  }
  result.rmsBeforePercent = RmsDeviationPercent(checks);
  result.rmsAfterPercent = result.rmsBeforePercent;
  result.rmsLeaveOneOutPercent = result.rmsBeforePercent;
  result.fittedMeasured.reserve(checks.size());
  for (const DeliveryCheck& check : checks)
    result.fittedMeasured.push_back(check.measured);
  if (measured > 0.0)
    result.holdsMorePercent = (delivered / measured - 1.0) * 100.0;
  if (static_cast<int>(checks.size()) < FewestCalibrationDeliveries) {
    result.kind = CalibrationKind::TooFewDeliveries;
    result.reason = "Für eine Anpassung braucht es mindestens " + std::to_string(FewestCalibrationDeliveries) +
                    " Lieferungen mit einer Peilung bis 48 Stunden davor und danach; " +
                    (checks.empty()       ? std::string("es gibt keine.")
                     : checks.size() == 1 ? std::string("es gibt eine.")
                                          : "es sind " + std::to_string(checks.size()) + ".");
    return result;
  }

  const chart::ContentSource current = ContentOf(log.tank);
  Vector sigmas;
  for (const DeliveryCheck& check : checks) {
    const double s1 = LitresPerCm(current, log.readings[check.before].reading) * ReadingSigmaCm;
    const double s2 = LitresPerCm(current, log.readings[check.after].reading) * ReadingSigmaCm;
    const double meter = MeterShare * check.delivered;
    const double use = UseShare * check.used;
    sigmas.push_back(std::sqrt(meter * meter + s1 * s1 + s2 * s2 + use * use));
  }

  Problem problem;
  std::optional<ChartCorrection> correction;
  std::vector<Vector> rows; // each check's ∂m/∂c_k: count·(φ_k·V at the reading after − the same before)
  if (log.tank.chart) {
    correction.emplace(log.tank.chart->chart);
    const double count = log.tank.chart->count;
    for (const DeliveryCheck& check : checks) {
      const double h1 = FillHeightCm(log.readings[check.before].reading, current);
      const double h2 = FillHeightCm(log.readings[check.after].reading, current);
      const Vector hats1 = correction->Hats(h1);
      const Vector hats2 = correction->Hats(h2);
      Vector row(ChartKnots);
      for (std::size_t k = 0; k < ChartKnots; ++k)
        row[k] = count * (hats2[k] * correction->Litres(h2) - hats1[k] * correction->Litres(h1));
      rows.push_back(std::move(row));
    }
    problem.parameters = ChartKnots;
    problem.measured = [&](const Vector& c, std::size_t i) { return checks[i].measured + Dot(c, rows[i]); };
    for (std::size_t k = 0; k < ChartKnots; ++k) {
      Vector row(ChartKnots, 0.0);
      row[k] = 1.0 / ChartPrior;
      problem.prior.push_back(row);
    }
    for (std::size_t k = 0; k + 1 < ChartKnots; ++k) {
      Vector row(ChartKnots, 0.0);
      row[k] = -1.0 / ChartSmoothness;
      row[k + 1] = 1.0 / ChartSmoothness;
      problem.prior.push_back(row);
    }
  } else {
    const TankShape entered = log.tank.shape;
    problem.parameters = entered.form == TankForm::Lying ? 2 : 1;
    problem.measured = [&, entered](const Vector& p, std::size_t i) {
      const chart::ContentSource trial = chart::GeometrySource(ShapeWith(entered, p));
      return ContentAt(trial, log.readings[checks[i].after].reading) -
             ContentAt(trial, log.readings[checks[i].before].reading) + checks[i].used;
    };
    for (std::size_t k = 0; k < problem.parameters; ++k) {
      Vector row(problem.parameters, 0.0);
      row[k] = 1.0 / MeasurePrior;
      problem.prior.push_back(row);
    }
  }

  const Fit fit = FitLeastSquares(problem, checks, sigmas);
  if (!fit.ok) {
    result.kind = CalibrationKind::CannotFit;
    result.reason = "Aus diesen Lieferungen lässt sich keine Beschreibung des Tanks anpassen.";
    return result;
  }
  std::vector<double> after;
  std::vector<double> leftOut;
  const Vector loo = LeaveOneOut(problem, fit);
  for (std::size_t i = 0; i < checks.size(); ++i) {
    result.fittedMeasured[i] = problem.measured(fit.p, i);
    after.push_back((result.fittedMeasured[i] - checks[i].delivered) / checks[i].delivered * 100.0);
    leftOut.push_back((loo[i] - checks[i].delivered) / checks[i].delivered * 100.0);
  }
  result.rmsAfterPercent = Rms(after);
  result.rmsLeaveOneOutPercent = Rms(leftOut);

  chart::ContentSource fitted;
  if (correction) {
    // Rows at the chart's own heights and the knots, a hundredth of the
    // height apart at most, so that straight lines between them follow the
    // corrected curve.
    const std::vector<double>& breaks = correction->Breaks();
    const double finest = (breaks.back() - breaks.front()) / 100.0;
    StoredChart chart{.id = 0, .source = log.tank.chart->source, .chart = {}, .count = log.tank.chart->count};
    const double lowest = breaks.front() + 0.1 * (breaks.back() - breaks.front());
    for (std::size_t j = 0; j < breaks.size(); ++j) {
      const int pieces =
          j + 1 < breaks.size() ? std::max(1, static_cast<int>(std::ceil((breaks[j + 1] - breaks[j]) / finest))) : 1;
      for (int piece = 0; piece < pieces; ++piece) {
        const double h = j + 1 < breaks.size() ? breaks[j] + (breaks[j + 1] - breaks[j]) * piece / pieces : breaks[j];
        const Vector hats = correction->Hats(h);
        const double litres = correction->Litres(h);
        const double change = litres * Dot(fit.p, hats);
        // Heights to a tenth of a millimetre.
        const double shown = std::round(h * 100.0) / 100.0;
        if (!chart.chart.rows.empty() && shown <= chart.chart.rows.back().height)
          continue;
        chart.chart.rows.push_back({.height = shown, .litres = litres + change});
        if (h >= lowest && litres > 0.0 &&
            std::fabs(change / litres) * 100.0 > std::fabs(result.largestCorrectionPercent)) {
          const Vector& g = hats;
          double variance = 0.0;
          for (std::size_t a = 0; a < g.size(); ++a)
            for (std::size_t b = 0; b < g.size(); ++b)
              variance += g[a] * fit.covariance[a][b] * g[b];
          result.largestCorrectionPercent = change / litres * 100.0;
          result.largestCorrectionPlusMinus = std::sqrt(variance) * 100.0;
          result.largestCorrectionHeightCm = h;
        }
      }
    }
    if (!chart::IsMakerChart(chart.chart)) {
      result.kind = CalibrationKind::CannotFit;
      result.reason = "Die Lieferungen verlangen eine Korrektur, bei der die Peiltabelle nicht mehr stiege.";
      return result;
    }
    result.chart = std::move(chart);
    fitted = ContentOf(result.shape, result.chart);
  } else {
    result.shape = ShapeWith(log.tank.shape, fit.p);
    result.diameter = FittedMeasure{.value = result.shape.diameter,
                                    .plusMinus = log.tank.shape.diameter * std::sqrt(fit.covariance[0][0])};
    if (fit.p.size() > 1)
      result.length = FittedMeasure{.value = result.shape.length,
                                    .plusMinus = log.tank.shape.length * std::sqrt(fit.covariance[1][1])};
    fitted = chart::GeometrySource(result.shape);
  }

  TankInput check{.name = log.tank.name,
                  .shape = result.shape,
                  .reserveLitres = log.tank.reserveLitres,
                  .energyKwhPerLitre = log.tank.energyKwhPerLitre,
                  .forecast = log.tank.forecast,
                  .chart = result.chart};
  if (std::string wrong = CheckTank(check); !wrong.empty() || !fitted.fullLitres) {
    result.kind = CalibrationKind::CannotFit;
    result.reason = "Die angepasste Beschreibung ergibt keinen gültigen Tank: " + wrong;
    return result;
  }
  if (!(result.rmsLeaveOneOutPercent < ClearGainShare * result.rmsBeforePercent)) {
    result.kind = CalibrationKind::NotClearlyBetter;
    result.reason = "Die Anpassung senkt die Abweichung in der Kreuzprobe nicht deutlich (" +
                    RoundedText(result.rmsLeaveOneOutPercent, 1) + " % statt " +
                    RoundedText(result.rmsBeforePercent, 1) + " %); sie wird nicht angeboten.";
    return result;
  }
  if (std::string outside = ReadingOutside(log, derived, fitted); !outside.empty()) {
    result.kind = CalibrationKind::ReadingOutside;
    result.reason = std::move(outside) + " Sie wird nicht angeboten.";
    return result;
  }
  result.kind = CalibrationKind::Offered;
  return result;
}

TankRecord CalibratedTank(const TankRecord& tank, const Calibration& calibration)
{
  TankRecord calibrated = tank;
  calibrated.shape = calibration.shape;
  calibrated.chart = calibration.chart;
  return calibrated;
}

} // namespace pegulon
