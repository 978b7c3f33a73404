/*
 * Turns a request into one numerical routine's run and the text lines the add-in shows for it.
 * RunAnalysis checks the kind, the range and every input value for finiteness, runs the routine
 * through Run into a zero-filled 256-float result and an n-float fitted column, then checks the
 * output for finiteness too. A failing status is worded by StatusReason; a success is laid out by
 * walking the kind's ResultLayout, header then body, through WriteLine. A kind that ResultLinesOf
 * does not know is refused before Run is reached, so the two switches go together.
 */
#include "addin/AnalyzeData.h"

#include "numeric/CurveFits.h"
#include "numeric/ResultLayout.h"
#include "numeric/SampleAnalysis.h"
#include "platform/CLocale.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace addin {

namespace {

// RunAnalysis clamps an integral's method into 0..4 with this count before looking up the layout.
constexpr int kIntegralMethods = 5;

// Texts of the reasons an analysis gives no result.
constexpr int kNotEnoughDataText = 2128;
constexpr int kMorePointsText = 2127;
constexpr int kMorePeaksText = 2129;
constexpr int kNoResultText = 2142;
constexpr int kUnknownKindText = 3103;
constexpr int kBadRangeText = 3104;
constexpr int kNotFiniteText = 3105;
constexpr int kLeftOutText = 3106;
constexpr int kNoSolutionText = 3107;
constexpr int kIntegralRoomText = 3114;
// Quoted as the minimum in the too-few-peaks reason, where other too-few reasons quote the
// status's high byte.
constexpr int kPeaksNeeded = 10;

std::u16string Ascii(const std::string& text)
{
    return platform::AsciiToUtf16(text);
}

// Result values are shown with six fixed decimals, e.g. 1.5f as 1.500000.
std::u16string Real(float value)
{
    return Ascii(platform::FormatFixed(value, 6));
}

// The description of the result lines of each kind.
std::optional<numeric::Analysis> ResultLinesOf(int32_t kind)
{
    switch (kind) {
    case kAnalysisStatistics: return numeric::Analysis::Statistics;
    case kAnalysisLinear: return numeric::Analysis::Linear;
    case kAnalysisQuadratic: return numeric::Analysis::Quadratic;
    case kAnalysisPolynomial: return numeric::Analysis::Polynomial;
    case kAnalysisExponential: return numeric::Analysis::Exponential;
    case kAnalysisExponentialOffset: return numeric::Analysis::ExponentialOffset;
    case kAnalysisLogarithmic: return numeric::Analysis::Logarithmic;
    case kAnalysisPower: return numeric::Analysis::Power;
    case kAnalysisIntegral: return numeric::Analysis::Integral;
    case kAnalysisDerivative: return numeric::Analysis::Derivative;
    case kAnalysisDampedOscillation: return numeric::Analysis::DampedOscillation;
    default: return std::nullopt;
    }
}

// Passes the whole arrays with n and the range; the return is the routine's status, which
// RunAnalysis reads as a result count 1..255 or as a failure code.
int Run(const AnalysisRequest& r, int n, float* fitted, float* result)
{
    const float* x = r.x.data();
    const float* y = r.y.data();
    switch (r.kind) {
    case kAnalysisStatistics: return numeric::ConfidenceStats(r.first, r.last, n, x, y, fitted, result);
    case kAnalysisLinear: return numeric::FitLinear(r.first, r.last, n, x, y, fitted, result);
    case kAnalysisQuadratic: return numeric::FitQuadratic(r.first, r.last, n, x, y, fitted, result);
    case kAnalysisPolynomial: return numeric::FitPolynomial(r.first, r.last, n, r.order, x, y, fitted, result);
    case kAnalysisExponential: return numeric::FitExponential(r.first, r.last, n, x, y, fitted, result);
    case kAnalysisExponentialOffset: return numeric::FitExponentialOffset(r.first, r.last, n, x, y, fitted, result);
    case kAnalysisLogarithmic: return numeric::FitLogarithmic(r.first, r.last, n, x, y, fitted, result);
    case kAnalysisPower: return numeric::FitPower(r.first, r.last, n, x, y, fitted, result);
    case kAnalysisIntegral: return numeric::IntegrateSamples(r.first, r.last, n, r.method, x, y, fitted, result);
    case kAnalysisDerivative: return numeric::DifferentiateSamples(r.first, r.last, n, r.method, x, y, fitted, result);
    case kAnalysisDampedOscillation: return numeric::FitDampedOscillation(r.first, r.last, n, x, y, fitted, result);
    default: return -1;
    }
}

// The lines of one line of the description that the add-in shows; the range's positions are
// its points' indexes times the step.
void WriteLine(std::vector<std::u16string>& out, const numeric::ResultLine& line, const LabelSource& label,
               const AnalysisRequest& r, const std::vector<float>& result)
{
    using numeric::LineKind;
    // A line with a text id takes its label from the language source; one without uses its
    // built-in name.
    const std::u16string name = line.textId != 0 ? label(line.textId) : std::u16string(line.name);
    const std::u16string head = name + std::u16string(line.qualifier) + u" : ";
    // The step comes from the first two x values only; n >= 2 is checked before this is reached.
    // E.g. dx 0.5 with first 2 and last 10 shows the range as 1.0 and 4.5.
    const float dx = r.x[1] - r.x[0];
    // A negative slot means the line reads no result cell, and its value stays 0.
    const float value = line.slot >= 0 ? result[size_t(line.slot)] : 0.0f;
    switch (line.kind) {
    case LineKind::Blank: out.emplace_back(); break;
    case LineKind::RangeStart: out.push_back(head + PositionText(double(float(r.first) * dx))); break;
    case LineKind::RangeEnd: out.push_back(head + PositionText(double(float(r.last - 1) * dx))); break;
    case LineKind::Step: out.push_back(head + PositionText(double(dx))); break;
    case LineKind::Value:
    case LineKind::ValueAndSpan:
    case LineKind::ValueAndUnit: out.push_back(head + Real(value) + std::u16string(line.after)); break;
    case LineKind::Count:
        // Counts are stored in the result as floats; CountOf turns the float back into an integer
        // for printing.
        out.push_back(head + Ascii(platform::FormatInt(numeric::CountOf(value))) + std::u16string(line.after));
        break;
    // Notes are starred and carry neither qualifier nor value.
    case LineKind::Note: out.push_back(u"*" + name); break;
    case LineKind::FirstX: out.push_back(head + Real(r.x[size_t(r.first)])); break;
    // One line per coefficient, named name0, name1, ..., reading consecutive slots from line.slot;
    // how many comes from the result array itself.
    case LineKind::Coefficients:
        for (int k = 0; k < numeric::CoefficientCount(result.data()); ++k)
            out.push_back(name + Ascii(platform::FormatInt(k)) + u" : " + Real(result[size_t(line.slot + k)]));
        break;
    }
}

bool AllFinite(std::span<const float> values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// A point the kind's logarithm cannot take: the fit leaves it out.
bool LeftOut(int32_t kind, float x, float y)
{
    // Written with ! so that a NaN coordinate would also count as left out.
    switch (kind) {
    case kAnalysisExponential: return !(y > 0);
    case kAnalysisLogarithmic: return !(x > 0);
    case kAnalysisPower: return !(x > 0 && y > 0);
    default: return false;
    }
}

// The reason of a routine's failure status, by its high byte: too few points (with the minimum),
// too few peaks, or no solution.
std::u16string StatusReason(const AnalysisRequest& r, int status, const LabelSource& label)
{
    // E.g. status 0x0500 gives high 5, read as a minimum of 5 points; a negative status becomes an
    // unsigned value above 254 and falls to the later branches.
    const uint32_t high = uint32_t(status) >> 8;
    std::u16string reason;
    if (high == uint32_t(numeric::kStatusFewPeaks >> 8)) {
        reason = label(kNotEnoughDataText) + u" " + label(kMorePeaksText) + u" " +
                 Ascii(platform::FormatInt(kPeaksNeeded));
    } else if (high >= 1 && high <= 254) {
        reason = label(kNotEnoughDataText) + u" " + label(kMorePointsText) + u" " + Ascii(platform::FormatInt(int(high)));
    } else if (status == numeric::kStatusZeroDenominator) {
        reason = label(kNoResultText) + u" " + label(kNoSolutionText);
    } else if (r.kind == kAnalysisIntegral) {
        reason = label(kNoResultText) + u" " + label(kIntegralRoomText);
    } else {
        reason = label(kNoResultText);
    }
    // For a too-few-points reason, one scan of first..last-1 adds the left-out note once if any
    // point there is one the fit leaves out.
    if (high >= 1 && high <= 254 && high != uint32_t(numeric::kStatusFewPeaks >> 8)) {
        for (int i = r.first; i < r.last; ++i) {
            if (LeftOut(r.kind, r.x[size_t(i)], r.y[size_t(i)])) {
                reason += u" " + label(kLeftOutText);
                break;
            }
        }
    }
    return reason;
}

}  // namespace

// Four fixed decimals with trailing zeros trimmed, e.g. 12.3400 gives "12.34"; text without a
// point is left as formatted.
std::u16string PositionText(double value)
{
    std::string text = platform::FormatFixed(value, 4);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text += '0';
    }
    return Ascii(text);
}

AnalysisOutcome RunAnalysis(const AnalysisRequest& r, const LabelSource& label)
{
    AnalysisOutcome out;
    // Only the common length of x and y counts; extra values in the longer one are ignored.
    const int n = int(std::min(r.x.size(), r.y.size()));
    const std::optional<numeric::Analysis> analysis = ResultLinesOf(r.kind);
    if (!analysis) {
        out.reason = label(kUnknownKindText);
        return out;
    }
    // last must be below n, so the inclusive first..last fitted span checked and reported later
    // stays inside the arrays.
    if (n < 2 || r.first < 0 || r.first > r.last || r.last >= n) {
        out.reason = label(kBadRangeText);
        return out;
    }
    // A NaN or an infinity would run through every sum into the cells.
    if (!AllFinite(std::span(r.x.data(), size_t(n))) || !AllFinite(std::span(r.y.data(), size_t(n)))) {
        out.reason = label(kNotFiniteText);
        return out;
    }
    std::vector<float> result(kAnalysisResultLength, 0.0f);
    std::vector<float> fitted(size_t(n), 0.0f);
    // The routine gets the full 256-float result, zero-filled, so slots it leaves untouched read
    // 0.
    out.status = Run(r, n, fitted.data(), result.data());
    // Statuses 1..255 are successes giving how many result floats were written; anything else is a
    // failure code.
    if (out.status < 1 || out.status > 255) {
        out.reason = StatusReason(r, out.status, label);
        return out;
    }
    // Finite data can still overflow a fit (an exponential that runs away): no cell gets it.
    if (!AllFinite(std::span(result.data(), size_t(out.status))) ||
        !AllFinite(std::span(fitted.data() + r.first, size_t(r.last - r.first + 1)))) {
        out.reason = label(kNoResultText);
        return out;
    }

    // An integral's method beyond the last is titled as the last.
    const int method = r.kind == kAnalysisIntegral ? std::clamp(r.method, 0, kIntegralMethods - 1) : r.method;
    const numeric::ResultLayout& layout = numeric::LayoutOf(*analysis, method);
    out.lines.push_back(label(layout.titleId));
    // Header lines come before body lines; only lines whose reader is not Program are written.
    for (const std::span<const numeric::ResultLine> part : {layout.header, layout.body}) {
        for (const numeric::ResultLine& line : part) {
            if (line.reader != numeric::Reader::Program)
                WriteLine(out.lines, line, label, r, result);
        }
    }
    // Result and fitted are moved in only on success, so a failed outcome carries empty vectors.
    out.ok = true;
    out.result = std::move(result);
    out.fitted = std::move(fitted);
    return out;
}

}  // namespace addin
