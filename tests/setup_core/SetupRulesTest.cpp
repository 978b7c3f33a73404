// The dialogs' rules: numbers shown and read, raw words in the conversion's order, ranges, the
// lists that move each other and the generator's limits.
#include "logger/sensorsetup/core/SensorSetupRules.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {


TEST(SetupRules, EditNumbersInSixDigitsAndOnlyFiniteOnesAreRead)
{
    // Six significant digits with trailing zeros dropped: 12 shows as 12, and 1234567 rounds to
    // 1.23457e+06.
    EXPECT_EQ(sensorsetup::FormatEditNumber(0.5f), "0.5");
    EXPECT_EQ(sensorsetup::FormatEditNumber(12.0f), "12");
    EXPECT_EQ(sensorsetup::FormatEditNumber(1234567.0f), "1.23457e+06");
    // An offset in its unit's digits, from its start and without a sign on zero.
    EXPECT_EQ(sensorsetup::FormatOffsetNumber(-0.0297955f, 3), "-0.03");
    // At 3 places -0.0004 rounds to zero and loses its sign, where -0.0297955 becomes -0.030 and
    // shows as -0.03.
    EXPECT_EQ(sensorsetup::FormatOffsetNumber(-0.0004f, 3), "0");
    EXPECT_EQ(sensorsetup::FormatOffsetNumber(12.0f, 2), "12");
    // A count of 0 does not round at all: -3.25 keeps both places.
    EXPECT_EQ(sensorsetup::FormatOffsetNumber(-3.25f, 0), "-3.25");
    // The generator's frequency is shown with every digit it has, so OK sends what is shown.
    float back = 0.0f;
    // Parsed back, FormatExactNumber's text must give the very same float, so the check is
    // EXPECT_EQ rather than a near match.
    ASSERT_TRUE(sensorsetup::ParseEditNumber(sensorsetup::FormatExactNumber(1.23456789f), back));
    EXPECT_EQ(back, 1.23456789f);
    // A whole frequency shows without a decimal point.
    EXPECT_EQ(sensorsetup::FormatExactNumber(440.0f), "440");

    // Surrounding spaces, a leading point and an exponent are read; not-a-number, the infinities,
    // 1e40 (beyond a float), a decimal comma, an empty text and words are refused.
    const struct {
        const char* text;
        bool read;
        float value;
    } cases[] = {{"1.5", true, 1.5f}, {" -20 ", true, -20.0f}, {".5", true, 0.5f}, {"1e3", true, 1000.0f},
                 {"nan", false, 0}, {"inf", false, 0},     {"-inf", false, 0},   {"1e40", false, 0},
                 {"1,5", false, 0}, {"", false, 0},        {"abc", false, 0}};
    for (const auto& c : cases) {
        // The -99 start value shows that a refused text leaves the output untouched.
        float value = -99.0f;
        EXPECT_EQ(sensorsetup::ParseEditNumber(c.text, value), c.read) << c.text;
        if (c.read)
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        else
            EXPECT_FLOAT_EQ(value, -99.0f) << c.text;
    }
}

TEST(SetupRules, RawWordsInTheConversionsOrderSignExtendedOnlyForSignedSensors)
{
    // Zeroed once; each case sets only byteCount and isSigned, and the sensor family is passed
    // apart.
    devicelink::SensorAccessRecord record{};
    // For the R type with two bytes the low bytes are swapped, 0xF0FF becoming 0xFFF0, which is
    // 65520 unsigned or -16 signed; the memory type takes the low half as sent and ignores the
    // upper 0x1234. With four bytes the R type reverses all four and the memory type keeps the
    // word, even signed.
    const struct {
        int32_t byteCount, isSigned, family;
        uint32_t word;
        int32_t raw;
    } cases[] = {
        {2, 0, devicelink::kRType, 0x0000F0FF, 65520},       // swapped, unsigned
        {2, 1, devicelink::kRType, 0x0000F0FF, -16},         // swapped, signed
        {2, 0, devicelink::kWEepromType, 0x0000FFF0, 65520},  // as sent
        {2, 1, devicelink::kWEepromType, 0x1234FFF0, -16},
        {4, 0, devicelink::kRType, 0x01020304, 0x04030201},
        {4, 1, devicelink::kWEepromType, 0x01020304, 0x01020304},
    };
    for (const auto& c : cases) {
        record.byteCount = c.byteCount;
        record.isSigned = c.isSigned;
        // The cast to int32_t hands HostOrderRaw the word's bit pattern unchanged.
        EXPECT_EQ(sensorsetup::HostOrderRaw(int32_t(c.word), record, c.family), c.raw) << std::hex << c.word;
    }
}

TEST(SetupRules, RangesOfferOnlyTheUnitsAnOutputHasWithTheirDigits)
{
    devicelink::SensorAccessRecord record{};
    // Fills unit k's display text, range and significant digits.
    const auto unit = [&](int k, const char16_t* display, float low, float high, int32_t digits) {
        platform::CopyToField(record.units[k].unit.display, display);
        record.units[k].rangeMin = low;
        record.units[k].rangeMax = high;
        record.units[k].significantDigits = digits;
    };
    unit(0, u"V", -30.0f, 30.0f, 3);
    unit(1, u"mV", -30000.5f, 30000.5f, 0);
    unit(2, u"K", 0.0f, 1.0f, 9);
    // outputUnits holds 1-based unit numbers: 1 is units[0] (V), 2 is units[1] (mV), 3 is units[2]
    // (K).
    record.outputUnits[0][0] = 1;
    record.outputUnits[0][1] = 0;  // no unit here: the entry is left out, the next keeps its index
    record.outputUnits[0][2] = 2;
    record.outputUnits[0][3] = 3;
    // Each entry's value is its position in the output's list: positions 0, 2 and 3, since
    // position 1 has no unit.
    const auto entries = sensorsetup::RangeEntries(record, 0);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].value, 0);
    // Both bounds are printed with the unit's digits: 3 gives -30.000V.
    EXPECT_EQ(entries[0].text, u"-30.000V to 30.000V");
    EXPECT_EQ(entries[1].value, 2);
    // With 0 digits, -30000.5 shows as -30000.
    EXPECT_EQ(entries[1].text, u"-30000mV to 30000mV");
    // A unit of 9 digits still shows only six places here.
    EXPECT_EQ(entries[2].text, u"0.000000K to 1.000000K");
    EXPECT_TRUE(sensorsetup::RangeEntries(record, 4).empty());
}

TEST(SetupRules, ListsThatMoveEachOther)
{
    // The photogate's counter and analogue modes and their ranges.
    const int32_t ranges[16] = {0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Mode 4 maps to range 1 and mode 5 to range 2; every other of the 16 modes maps to range 0.
    for (int32_t mode = 0; mode < 16; ++mode)
        EXPECT_EQ(sensorsetup::PhotogateRangeForMode(mode), ranges[mode]) << mode;
    // The reverse direction: range 1 chooses the counter mode, range 2 the analogue one, range 0
    // mode 0.
    EXPECT_EQ(sensorsetup::PhotogateModeForRange(1), sensorsetup::kPhotogateCounterMode);
    EXPECT_EQ(sensorsetup::PhotogateModeForRange(2), sensorsetup::kPhotogateAnalogMode);
    EXPECT_EQ(sensorsetup::PhotogateModeForRange(0), 0);
    // Gate events: a range past the first needs a mode past the plain value.
    EXPECT_EQ(sensorsetup::GateModeForRange(1, 0), 1);
    EXPECT_EQ(sensorsetup::GateModeForRange(1, 3), 3);
    EXPECT_EQ(sensorsetup::GateModeForRange(0, 3), 0);
    // Only the level triggers have a level.
    for (int32_t kind = 0; kind < sensorsetup::kTriggerKindCount; ++kind)
        EXPECT_EQ(sensorsetup::LevelApplies(kind), kind == 1 || kind == 2) << kind;
    // Code 32 lists 16 modes with COUNTER at index 4, the mode that maps to range 1 above; code 2
    // lists none.
    EXPECT_EQ(sensorsetup::SensorModeEntries(32).size(), 16u);
    EXPECT_EQ(sensorsetup::SensorModeEntries(32)[4].text, u"COUNTER");
    EXPECT_TRUE(sensorsetup::SensorModeEntries(2).empty());
}

TEST(SetupRules, TheGeneratorTakesOnlyFrequenciesAndAmplitudesItCanPlay)
{
    // Frequencies above 0 and below 10000 are taken, 9999 and 2.5 included; 10000, 0, negatives,
    // nan and an empty text are refused, and a comma gets its own reason. Amplitudes are whole
    // numbers from 1 to 100: -1, 0, 101 and 50.5 are refused.
    const struct {
        const char* frequency;
        const char* amplitude;
        sensorsetup::GeneratorInput input;
    } cases[] = {
        {"440", "100", sensorsetup::GeneratorInput::Valid},      {"1", "1", sensorsetup::GeneratorInput::Valid},
        {"9999", "50", sensorsetup::GeneratorInput::Valid},      {"0", "50", sensorsetup::GeneratorInput::BadFrequency},
        {"-440", "50", sensorsetup::GeneratorInput::BadFrequency}, {"nan", "50", sensorsetup::GeneratorInput::BadFrequency},
        {"10000", "50", sensorsetup::GeneratorInput::BadFrequency}, {"", "50", sensorsetup::GeneratorInput::BadFrequency},
        {"2,5", "50", sensorsetup::GeneratorInput::CommaInFrequency},
        {"2.5", "50", sensorsetup::GeneratorInput::Valid},
        {"440", "-1", sensorsetup::GeneratorInput::BadAmplitude},  {"440", "0", sensorsetup::GeneratorInput::BadAmplitude},
        {"440", "101", sensorsetup::GeneratorInput::BadAmplitude}, {"440", "50.5", sensorsetup::GeneratorInput::BadAmplitude},
    };
    for (const auto& c : cases) {
        // The outputs start at 0; only the returned verdict is checked.
        float frequency = 0.0f;
        int32_t amplitude = 0;
        EXPECT_EQ(sensorsetup::ParseGeneratorInput(c.frequency, c.amplitude, frequency, amplitude), c.input)
            << c.frequency << " " << c.amplitude;
    }
}

}  // namespace
