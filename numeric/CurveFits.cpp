/*
 * Fits a straight line and exponential, power and logarithmic curves over the half-open range
 * [start, end) of x and y. Each public fit first needs at least three points and a range inside n.
 * It then solves a least-squares line, in log space for the curved fits. The model goes to
 * WriteModelAndResiduals or WriteAndMeasure, which fill `fit` and give the quality figures behind
 * the errors and r². A positive return is the number of result slots written; any other return is
 * a status from TooFewPoints or a kStatus constant.
 */
#include "numeric/CurveFits.h"

#include "numeric/FitSupport.h"
#include "numeric/LineFits.h"
#include "numeric/WeightedLogSums.h"

#include <cmath>

namespace numeric {

using detail::AllFinite;
using detail::FitQuality;
using detail::LineSums;
using detail::RangeInside;
using detail::WeightedLogSums;
using detail::WriteAndMeasure;

namespace {

// Least-squares line through (u(x), v(y)) over the points of the range that `keep` accepts.
// Returns 1, too few points (of those kept) or a zero denominator.
template <typename Keep, typename U, typename V>
int SolveLine(int start, int end, const float* x, const float* y, const Keep& keep, const U& u, const V& v,
              LineSums& line)
{
    // Skips leading points the filter rejects; with none accepted, the fit has zero points.
    int first = start;
    while (first < end && !keep(x[first], y[first]))
        ++first;
    if (first == end)
        return TooFewPoints(3, 0);
    // The first kept point seeds the sums, and the loop, starting at that same index, adds it
    // through Add as well.
    line = LineSums(u(x[first]), v(y[first]));
    for (int i = first; i < end; ++i) {
        if (keep(x[i], y[i]))
            line.Add(u(x[i]), v(y[i]));
    }
    // The range may hold three points while fewer pass the filter, so the count is checked again
    // on the kept points.
    if (line.Count() < 3)
        return TooFewPoints(3, static_cast<int>(line.Count()));
    return line.Solve() ? 1 : kStatusZeroDenominator;
}

// Axis transforms that SolveLine applies before summing: kSame leaves a value as it is, and kLog
// takes its natural logarithm.
const auto kSame = [](double v) { return v; };
const auto kLog = [](double v) { return std::log(v); };

// Points whose logarithm a fit takes must be positive; the others are left out of its sums
// rather than turning every sum into "not a number".
const auto kPositiveY = [](double, double yi) { return yi > 0; };
const auto kPositiveX = [](double xi, double) { return xi > 0; };
const auto kPositiveXY = [](double xi, double yi) { return xi > 0 && yi > 0; };

} // namespace

// The plain line filters nothing, so every point of the range counts and `count` is reported as it
// is.
int FitLinear(int start, int end, int n, const float* x, const float* y, float* fit, float* result)
{
    const int count = RangeCount(start, end);
    if (count < 3)
        return TooFewPoints(3, count);
    if (!RangeInside(start, end, n))
        return kStatusNoResult;

    const detail::CentredLine line = detail::FitCentredLine(start, end, x, y);
    // A zero sxx means every x in the range is the same, so no slope exists.
    if (line.sxx == 0 || !AllFinite({line.slope, line.Intercept()}))
        return kStatusZeroDenominator;

    FitQuality q;
    // The line is written into `fit` and the squared residuals summed; with count, xbar and sxx,
    // FitQuality then gives the slope and intercept errors.
    q.sse = detail::WriteModelAndResiduals(start, end, n, x, y, fit, [&line](double xi) { return line.At(xi); });
    q.count = count;
    q.xbar = line.xbar;
    q.sxx = line.sxx;
    q.r2 = line.R2();

    result[LinearResult::kCount] = static_cast<float>(count);
    result[LinearResult::kA] = static_cast<float>(line.slope);
    result[LinearResult::kB] = static_cast<float>(line.Intercept());
    result[LinearResult::kErrorA] = static_cast<float>(q.SlopeError());
    result[LinearResult::kErrorB] = static_cast<float>(q.InterceptError());
    result[LinearResult::kR2] = static_cast<float>(q.r2);
    return 6;
}

// Fits y = a·e^(bx) through WeightedLogSums of ln y, using only points with positive y.
int FitExponential(int start, int end, int n, const float* x, const float* y, float* fit, float* result)
{
    const int count = RangeCount(start, end);
    if (count < 3)
        return TooFewPoints(3, count);
    if (!RangeInside(start, end, n))
        return kStatusNoResult;

    // x is taken about the first kept point; the amplitude is moved back to x = 0 at the end.
    int first = start;
    while (first < end && !(y[first] > 0))
        ++first;
    // With no positive y, x0 is 0 and the loop adds nothing, so the count check below reports zero
    // points.
    const double x0 = first < end ? static_cast<double>(x[first]) : 0.0;
    WeightedLogSums sums;
    for (int i = first; i < end; ++i) {
        if (y[i] > 0)
            sums.Add(x[i] - x0, y[i]);
    }
    if (sums.Count() < 3)
        return TooFewPoints(3, static_cast<int>(sums.Count()));
    if (!sums.Solve())
        return kStatusZeroDenominator;

    const double logA = sums.LogAmplitude();
    const double b = sums.Rate();
    // The sums fit y = exp(logA + b(x − x0)), so the amplitude at x = 0 is exp(logA − b·x0); logA
    // = ln 4, b = −0.5 and x0 = 2 give a = 4e ≈ 10.87.
    const double a = std::exp(logA - b * x0);
    if (!AllFinite({a, b}))
        return kStatusZeroDenominator;

    const auto model = [logA, b, x0](double xi) { return std::exp(logA + b * (xi - x0)); };
    // WriteAndMeasure gets the same positive-y filter as the sums, and its count becomes the
    // result's count.
    const FitQuality q = WriteAndMeasure(start, end, n, x, y, fit, model, kPositiveY);
    if (q.sxx == 0)
        return kStatusZeroDenominator;

    // The points fitted: those the logarithm could take.
    result[ExponentialResult::kCount] = static_cast<float>(q.count);
    result[ExponentialResult::kA] = static_cast<float>(a);
    result[ExponentialResult::kB] = static_cast<float>(b);
    // B is the slope of the log-space line and A comes from its intercept, so B takes the slope
    // error and A the intercept error.
    result[ExponentialResult::kErrorB] = static_cast<float>(q.SlopeError());
    result[ExponentialResult::kErrorA] = static_cast<float>(q.InterceptError());
    result[ExponentialResult::kR2] = static_cast<float>(q.r2);
    return 6;
}

int FitPower(int start, int end, int n, const float* x, const float* y, float* fit, float* result)
{
    const int count = RangeCount(start, end);
    if (count < 3)
        return TooFewPoints(3, count);
    if (!RangeInside(start, end, n))
        return kStatusNoResult;

    LineSums line;
    // y = a·x^b becomes ln y = ln a + b·ln x, so only points with both x and y positive can be
    // taken.
    if (const int status = SolveLine(start, end, x, y, kPositiveXY, kLog, kLog, line); status != 1)
        return status;

    const double b = line.Slope();
    // The intercept is ln a; an intercept of ln 3 gives a = 3.
    const double a = std::exp(line.Intercept());
    if (!AllFinite({a, b}))
        return kStatusZeroDenominator;

    const auto model = [a, b](double xi) { return a * std::pow(xi, b); };
    const FitQuality q = WriteAndMeasure(start, end, n, x, y, fit, model, kPositiveXY);
    if (q.sxx == 0)
        return kStatusZeroDenominator;

    // The points fitted: those the logarithm could take.
    result[PowerResult::kCount] = static_cast<float>(q.count);
    result[PowerResult::kA] = static_cast<float>(a);
    result[PowerResult::kB] = static_cast<float>(b);
    result[PowerResult::kErrorA] = static_cast<float>(q.InterceptError());
    result[PowerResult::kErrorB] = static_cast<float>(q.SlopeError());
    result[PowerResult::kR2] = static_cast<float>(q.r2);
    return 6;
}

int FitLogarithmic(int start, int end, int n, const float* x, const float* y, float* fit, float* result)
{
    const int count = RangeCount(start, end);
    if (count < 3)
        return TooFewPoints(3, count);
    if (!RangeInside(start, end, n))
        return kStatusNoResult;

    LineSums line;
    // y is fitted against ln x, so only x must be positive, and y keeps any sign.
    if (const int status = SolveLine(start, end, x, y, kPositiveX, kLog, kSame, line); status != 1)
        return status;

    const double a = line.Intercept();
    const double b = line.Slope();
    // At x = 0 the curve is drawn at x = 1e-10 instead of at minus infinity.
    const auto model = [a, b](double xi) { return a + b * std::log(xi == 0 ? 1e-10 : xi); };
    const FitQuality q = WriteAndMeasure(start, end, n, x, y, fit, model, kPositiveX);

    // The points fitted: those the logarithm could take.
    result[LogarithmicResult::kCount] = static_cast<float>(q.count);
    result[LogarithmicResult::kA] = static_cast<float>(a);
    result[LogarithmicResult::kB] = static_cast<float>(b);
    result[LogarithmicResult::kR2] = static_cast<float>(q.r2);
    result[LogarithmicResult::kRms] = static_cast<float>(q.Rms());
    // Five slots are written: count, A, B, r² and the residuals' RMS, with no coefficient errors.
    return 5;
}

} // namespace numeric
