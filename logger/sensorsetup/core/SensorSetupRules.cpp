/*
 * Builds the entries of the set-up dialogs' drop-down lists from a channel's state and its access
 * record, and clamps every count, block and unit index so that damaged input gives a shorter list
 * rather than an out-of-bounds read. Each entry carries either a language text id with empty text
 * or a literal text with id 0. The rest links photogate and gate-event modes to ranges, shows and
 * reads numbers in the C locale, puts raw reading words in host order, and checks the function
 * generator's input before it writes its outputs.
 */
#include "logger/sensorsetup/core/SensorSetupRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/CLocale.h"
#include "platform/Text.h"

namespace sensorsetup {

namespace {

// The three-axis sensor keeps its names in blocks, one per display form.
constexpr int32_t kThreeAxisForms = 3;

constexpr int kThreeAxisTexts[] = {2150, 2151, 2152};
constexpr int kPressureTexts[] = {2155, 2153, 2154};
constexpr int kGateEventTexts[] = {2232, 2233, 2234, 2235, 2236, 2237};
constexpr std::u16string_view kPhotogateModes[] = {
    u"T1(LOW)", u"T2(HIGH)", u"T3(T1+T2)", u"PENDULUM", u"COUNTER", u"ANALOG", u"FENCE1", u"FENCE2",
    u"FENCE3",  u"FENCE4",   u"FENCE5",    u"FENCE6",   u"FENCE7",  u"FENCE8", u"FENCE9", u"FENCE10"};

// Each id's position becomes its value, and the text stays empty so that the id picks the language
// text.
template <size_t N>
std::vector<ListEntry> TextEntries(const int (&ids)[N])
{
    std::vector<ListEntry> entries;
    for (size_t i = 0; i < N; ++i)
        entries.push_back({int32_t(i), ids[i], {}});
    return entries;
}

std::u16string Ascii(std::string_view text)
{
    return platform::AsciiToUtf16(text);
}

// A range end as the unit's digits show it: whole (truncated, within int) for 0 digits.
std::u16string RangeNumber(float value, int32_t digits)
{
    // NaN and infinity become 0, and the clamp keeps the cast defined: 12.9 gives "12", -3.7 gives
    // "-3".
    if (digits == 0) {
        const double whole = std::isfinite(value) ? std::trunc(double(value)) : 0.0;
        const double bounded = std::clamp(whole, double(std::numeric_limits<int32_t>::min()),
                                          double(std::numeric_limits<int32_t>::max()));
        return Ascii(platform::FormatInt(int64_t(bounded)));
    }
    // Negative digits or more than 6 fall back to 6 decimals.
    return Ascii(platform::FormatFixed(double(value), digits >= 1 && digits <= 6 ? digits : 6));
}

uint32_t Swap32(uint32_t word)
{
    // Reverses the four bytes, for example 0x11223344 becomes 0x44332211.
    return (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
}

}  // namespace

std::vector<ListEntry> TriggerEntries()
{
    return TextEntries(kTriggerKindTexts);
}

bool LevelApplies(int32_t triggerKind)
{
    return devicelink::IsLevelTrigger(triggerKind);
}

std::vector<ListEntry> SensorModeEntries(int32_t conversionKind)
{
    switch (conversionKind) {
    case devicelink::kConvertThreeAxis:
        return TextEntries(kThreeAxisTexts);
    case devicelink::kConvertPressure:
        return TextEntries(kPressureTexts);
    case devicelink::kConvertGateEvents:
        return TextEntries(kGateEventTexts);
    case devicelink::kConvertChannelChangeEvents: {
        std::vector<ListEntry> entries;
        for (size_t i = 0; i < std::size(kPhotogateModes); ++i)
            entries.push_back({int32_t(i), 0, std::u16string(kPhotogateModes[i])});
        return entries;
    }
    default:
        return {};
    }
}

std::vector<ListEntry> OutputEntries(const devicelink::ChannelState& state)
{
    const int32_t names = devicelink::kChannelOutputNames;
    std::vector<ListEntry> entries;
    // The clamp keeps the reads of outputNames inside the array, and a negative count gives an
    // empty list.
    int32_t count = std::clamp(state.outputCount, 0, names);
    int32_t first = 0;
    // The names are stored in kThreeAxisForms blocks of count each, and sensorTypeCode picks the
    // block. For example, count 3 and code 2 give names 6 to 8. Since count is at most names/3,
    // first+count never passes names.
    if (state.conversionKind == devicelink::kConvertThreeAxis && count > 0) {
        count = std::min(count, names / kThreeAxisForms);
        first = count * std::clamp(state.sensorTypeCode, 0, kThreeAxisForms - 1);
    }
    for (int32_t i = 0; i < count; ++i)
        entries.push_back({i, 0, std::u16string(platform::FieldView(state.outputNames[first + i]))});
    return entries;
}

std::vector<ListEntry> RangeEntries(const devicelink::SensorAccessRecord& record, int32_t output)
{
    std::vector<ListEntry> entries;
    // An output outside 0..kMaxOutputs-1 gets an empty list.
    if (output < 0 || output >= devicelink::kMaxOutputs)
        return entries;
    for (int32_t k = 0; k < devicelink::kMaxUnitChoices; ++k) {
        const int32_t unit = record.outputUnits[output][k];
        // Unit numbers are 1-based, so 0 and out-of-range numbers are skipped. A value k can
        // therefore differ from the entry's position.
        if (unit >= 1 && unit <= devicelink::kMaxUnits)
            entries.push_back({k, 0, RangeText(record.units[unit - 1])});
    }
    return entries;
}

std::u16string RangeText(const devicelink::SensorUnitEntry& unit)
{
    const std::u16string display(platform::FieldView(unit.unit.display));
    const int32_t digits = unit.significantDigits;
    return RangeNumber(unit.rangeMin, digits) + display + u" to " + RangeNumber(unit.rangeMax, digits) + display;
}

int32_t PhotogateRangeForMode(int32_t mode)
{
    if (mode == kPhotogateCounterMode)
        return 1;
    if (mode == kPhotogateAnalogMode)
        return 2;
    return 0;
}

int32_t PhotogateModeForRange(int32_t range)
{
    if (range == 1)
        return kPhotogateCounterMode;
    if (range == 2)
        return kPhotogateAnalogMode;
    return 0;
}

int32_t GateModeForRange(int32_t range, int32_t mode)
{
    // Range 0 always gives mode 0. Any other range turns mode 0 into 1 and keeps any other mode.
    if (range == 0)
        return 0;
    return mode == 0 ? 1 : mode;
}

std::string FormatEditNumber(float value)
{
    char buffer[32];
    // Six significant digits always fit the 32-byte buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string FormatOffsetNumber(float value, int32_t digits)
{
    // Non-finite values and digits outside 1..6 use the general six-digit form.
    if (digits < 1 || digits > 6 || !std::isfinite(value))
        return FormatEditNumber(value);
    std::string text = platform::FormatFixed(value, digits);
    // With 1..6 digits the text always has a point, so zeros before it are never stripped. For
    // example, "100.00" becomes "100" and "-0.0300" becomes "-0.03".
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    // A small negative value such as -0.001 with 2 digits strips to "-0", which is shown as "0".
    return text == "-0" ? "0" : text;
}

std::string FormatExactNumber(float value)
{
    char buffer[32];
    // The shortest form that reads back as the same float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ParseEditNumber(std::string_view text, float& value)
{
    double parsed = 0.0;
    // The text is parsed as a double so that values beyond the float range are refused instead of
    // becoming infinity.
    if (!platform::ParseDouble(text, parsed) || !std::isfinite(parsed) ||
        std::fabs(parsed) > double(std::numeric_limits<float>::max()))
        return false;
    value = float(parsed);
    return true;
}

int32_t HostOrderRaw(int32_t word, const devicelink::SensorAccessRecord& record, int32_t family)
{
    const bool asSent = family == devicelink::kWEepromType;
    if (record.byteCount == 4)
        return int32_t(asSent ? uint32_t(word) : Swap32(uint32_t(word)));
    const uint32_t low = uint32_t(word) & 0xFFFFu;
    // Only the low 16 bits count, and they are swapped unless the family is kWEepromType: 0x1234
    // becomes 0x3412. When isSigned is 1, 0xFF80 then reads as -128.
    const uint16_t half = uint16_t(asSent ? low : ((low & 0xFFu) << 8) | (low >> 8));
    return record.isSigned == 1 ? int32_t(int16_t(half)) : int32_t(half);
}

GeneratorInput ParseGeneratorInput(std::string_view frequencyText, std::string_view amplitudeText, float& frequency,
                                   int32_t& amplitude)
{
    float f = 0.0f;
    // A comma is reported only when the frequency fails, so a text that fails for another reason
    // but holds a comma also gets CommaInFrequency.
    if (!ParseEditNumber(frequencyText, f) || f < kMinFrequency || f > kMaxFrequency)
        return frequencyText.find(',') != std::string_view::npos ? GeneratorInput::CommaInFrequency
                                                                  : GeneratorInput::BadFrequency;
    int64_t a = 0;
    if (!platform::ParseInt(amplitudeText, a) || a < kMinAmplitude || a > kMaxAmplitude)
        return GeneratorInput::BadAmplitude;
    // Both outputs are written only when both fields are valid.
    frequency = f;
    amplitude = int32_t(a);
    return GeneratorInput::Valid;
}

}  // namespace sensorsetup
