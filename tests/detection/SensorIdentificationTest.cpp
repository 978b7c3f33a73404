/*
 * Checks the sensor identification helpers by building ChannelState and SensorSearchRecipe values
 * directly, running one helper on them and reading the results back from the state's fields or
 * from its little-endian sensor memory. StateWithCode and Recipe build the inputs: the first gives
 * a state with a model code, a family and that family's calibration mode, and the second numbers
 * search windows in list order. The tests cover model-code conversion kinds, value-window lookup,
 * the byte layout of the packed search table, channel reset defaults, adapter byte and table
 * handling, and weather word storage. Each test builds its own state, so nothing is shared between
 * them.
 */
#include "devicelink/sensor/SensorIdentification.h"
#include "devicelink/sensor/SensorMemoryLayout.h"
#include "platform/LittleEndian.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

using namespace devicelink;

namespace {

// Starts from a zeroed state, so any field the helper under test leaves alone compares against 0.
// The calibration mode is derived from the family, so the two always agree.
ChannelState StateWithCode(std::u16string_view code, int32_t family = kNType)
{
    ChannelState state{};
    platform::CopyToField(state.modelCode, code);
    state.sensorFamily = family;
    state.calibrationMode = CalibrationModeOfFamily(family);
    state.conversionKind = -7;  // "unchanged" shows as this
    return state;
}

// Windows are stored in list order, so window i of the list becomes entry i. Each entry gets an id
// of "ID" plus its index digit; for example, the second window gets "ID1". An empty list adds no
// entries.
SensorSearchRecipe Recipe(std::initializer_list<std::pair<int32_t, int32_t>> windows)
{
    SensorSearchRecipe r;
    for (auto [lo, hi] : windows) {
        r.valueMin[r.entryCount] = lo;
        r.valueMax[r.entryCount] = hi;
        r.uniqueId[r.entryCount] = u"ID" + std::u16string(1, char16_t(u'0' + r.entryCount));
        ++r.entryCount;
    }
    return r;
}

// Each case pairs a code and family with the kind ApplyModelConversion must leave. -7 is what
// StateWithCode puts in, so a -7 expectation means no rule matched. N45 shows that the family
// matters, giving 28 for kNEepromType and 16 for kNType. "CABL" matches but "CABLE" keeps -7, so
// that rule needs the whole code, unlike the contains rules at the end.
TEST(ModelConversion, KindByModelCode)
{
    struct Case {
        std::u16string_view code;
        int32_t family;
        int32_t kind;
    };
    const Case cases[] = {
        {u"N56", kNType, 11},   {u"N2H", kNType, 13},  {u"N76", kNType, 14},  {u"N50", kNType, 15},
        {u"R7JF", kRType, 32},  {u"N11", kNType, 12},  {u"N45", kNEepromType, 28}, {u"N45", kNType, 16},
        {u"R93", kRType, 17},   {u"R97E", kRType, 17}, {u"N24", kNType, 18},  {u"R99", kRType, 23},
        {u"R98", kRType, -7},   {u"CABL", kRType, 35}, {u"CABLE", kRType, -7}, {u"N82", kNType, 25},
        {u"N46", kNType, 30},   {u"N23", kNType, 33},  {u"N13E", kNType, 31}, {u"R75", kRType, -7},
        // "Contains": the text anywhere in the code; the first line that fits wins.
        {u"XN2H", kNType, 13},  {u"N56N2H", kNType, 11},
    };
    for (const Case& c : cases) {
        ChannelState s = StateWithCode(c.code, c.family);
        ApplyModelConversion(s);
        EXPECT_EQ(s.conversionKind, c.kind) << platform::Utf16ToUtf8(c.code);
    }
}

// The barometer code N11 must write 1013.25 as a little-endian float at sensor memory offset 0.
// The colour code N50 must put the bit pattern of 1.0f into calibration word 2.
TEST(ModelConversion, BarometerGetsStandardPressureAndColourSensorUnitGains)
{
    ChannelState baro = StateWithCode(u"N11");
    ApplyModelConversion(baro);
    EXPECT_FLOAT_EQ(platform::ReadLEFloat(baro.sensorMemory, 0), 1013.25f);
    ChannelState colour = StateWithCode(u"N50");
    // A value other than the gain goes here first, so the check shows that word 2 is overwritten
    // rather than left alone.
    colour.calibration[2] = 77;
    ApplyModelConversion(colour);
    EXPECT_EQ(std::bit_cast<float>(colour.calibration[2]), 1.0f);
}

TEST(ModelConversion, MemoryCalibratedFamilyFollowsItsCalibrationKind)
{
    // W75 matches no model rule, so for W families the kind comes from what this lambda writes:
    // both calibration kinds, plus two 16-bit marks at sensor memory offsets 32 and 34.
    const auto w = [](int32_t family, int32_t kind, int32_t second, uint16_t mark1 = 0, uint16_t mark2 = 0) {
        ChannelState s = StateWithCode(u"W75", family);
        platform::WriteLE32(s.sensorMemory, memory::kKind, uint32_t(kind));
        platform::WriteLE32(s.sensorMemory, memory::kSecondKind, uint32_t(second));
        platform::WriteLE16(s.sensorMemory, 32, mark1);
        platform::WriteLE16(s.sensorMemory, 34, mark2);
        ApplyModelConversion(s);
        return s.conversionKind;
    };
    EXPECT_EQ(w(kWType, 5, 0), 24);          // calibration mode 0
    EXPECT_EQ(w(kWEepromType, 5, 3), 26);
    EXPECT_EQ(w(kWEepromType, 1, 3), 3);     // the second kind first
    EXPECT_EQ(w(kWEepromType, 2, 0), 2);
    // With kind 2, the marks decide the result: this pair of marks turns 2 into 24.
    EXPECT_EQ(w(kWEepromType, 2, 0, 0xFF2, 0x3A70), 24);
    EXPECT_EQ(w(kWEepromType, 0, 0), 24);
}

TEST(ModelConversion, OutputNamesByKind)
{
    ChannelState s = StateWithCode(u"N56");
    ApplyModelConversion(s);
    ApplyOutputNames(s);
    EXPECT_EQ(s.outputCount, 3);
    EXPECT_EQ(platform::FieldView(s.outputNames[7]), u"θ");
    // The kind is set directly, without reconverting, so only ApplyOutputNames acts on the second
    // call, and it must drop the names the first kind gave.
    s.conversionKind = 23;
    ApplyOutputNames(s);
    EXPECT_EQ(s.outputCount, 4);
    EXPECT_EQ(platform::FieldView(s.outputNames[4]), u"");  // the vector sensor's names are gone
}

// Windows include both ends and are searched in order, so 10 and 7 land in window 0 even though
// window 1 also holds them. The comparison is unsigned: 0x80000000 is above 0x7FFFFFFF and misses,
// while int32 bounds 0x80000000 and -1 span 0x80000000 to 0xFFFFFFFF. A result of -1 means no
// window matched, and an empty recipe also gives -1.
TEST(ValueWindows, BoundsMatchFirstWinsAndComparisonIsUnsigned)
{
    const auto r = Recipe({{0, 10}, {5, 20}});
    const std::pair<uint32_t, int> cases[] = {{0, 0}, {10, 0}, {7, 0}, {11, 1}, {20, 1}, {21, -1}};
    for (auto [value, window] : cases)
        EXPECT_EQ(FindValueWindow(r, value), window) << value;
    EXPECT_EQ(FindValueWindow(Recipe({{0, 0x7FFFFFFF}}), 0x80000000u), -1);
    EXPECT_EQ(FindValueWindow(Recipe({{int32_t(0x80000000u), -1}}), 0xFFFFFFFFu), 0);
    EXPECT_EQ(FindValueWindow(Recipe({}), 0), -1);
}

// The table is read back as raw bytes at fixed offsets. A word at 0 is expected to be 1, and the
// recipe count at 4 is capped from 130 to 128. Bytes 8 to 11 hold one status byte per channel.
// Four 128-byte arrays follow at 12, 140, 268 and 396, holding the address, byte count, read type
// and register address of each recipe.
TEST(SearchTable, BytesAtTheirOffsets)
{
    std::vector<SensorSearchRecipe> recipes(130);
    for (size_t i = 0; i < recipes.size(); ++i) {
        recipes[i].address = 0x100 + int32_t(i);  // only the low byte travels
        recipes[i].byteCount = int32_t(i % 4 + 1);
        recipes[i].readType = 128 + int32_t(i % 2);
        recipes[i].registerAddress = int32_t(i) * 3;
    }
    ChannelState channels[4]{};
    platform::CopyToField(channels[0].modelCode, u"CABL");
    platform::CopyToField(channels[1].modelCode, u"CABLE");
    platform::CopyToField(channels[2].modelCode, u"CABL");
    // Channel 2 has the code "CABL" but is marked unconnected and still gets 0, so connection is
    // checked before the code.
    const int32_t connected[4] = {1, 1, 0, 1};

    SensorSearchTable table{};
    FillSensorSearchTable(table, recipes, connected, channels);
    uint8_t bytes[sizeof table];
    std::memcpy(bytes, &table, sizeof table);
    EXPECT_EQ(platform::ReadLE32(bytes, 0), 1u);
    EXPECT_EQ(platform::ReadLE32(bytes, 4), 128u);  // capped
    EXPECT_EQ(bytes[8], 1);                          // exactly "CABL"
    EXPECT_EQ(bytes[9], 2);                          // a longer code
    EXPECT_EQ(bytes[10], 0);                         // not connected
    EXPECT_EQ(bytes[11], 2);                         // connected, no code
    EXPECT_EQ(bytes[12 + 5], 5);
    EXPECT_EQ(bytes[140 + 5], 2);
    EXPECT_EQ(bytes[268 + 5], 129);
    // Recipe 127's register address, 381, is stored as one byte, 125.
    EXPECT_EQ(bytes[396 + 127], uint8_t(127 * 3));

    // A shorter list leaves the entries beyond it as the earlier upload had them.
    recipes.resize(2);
    recipes[0].address = 0x57;
    FillSensorSearchTable(table, recipes, connected, channels);
    EXPECT_EQ(table.recipes, 2);
    EXPECT_EQ(table.address[0], 0x57);
    // Entry 2 still holds 2, the low byte of 0x102 from the first fill, so a fill writes only as
    // many entries as the list has.
    EXPECT_EQ(table.address[2], 2);
}

TEST(ChannelReset, IdentifiedChannelStartsFromDefaults)
{
    ChannelState s;
    // Every byte is set to 0x11 first, so each field the reset writes shows as a change. The
    // identification word keeps 0x1111 in its high half and gets 0xFFFF in its low half.
    std::memset(&s, 0x11, sizeof s);
    ResetIdentifiedChannel(s, kDefaultTimeUnit);
    EXPECT_EQ(uint32_t(s.identificationWord), 0x1111FFFFu);
    const std::vector<float> floats{s.zeroOffset, s.secondZeroOffset, s.gain, s.timeOrigin, s.timeUnit, s.timeFactor};
    EXPECT_EQ(floats, (std::vector<float>{0, 0, 1, 0, kDefaultTimeUnit, 1}));
    const std::vector<int32_t> words{s.unitChoice[0], s.unitChoice[3], s.selectedOutput, s.further[0], s.further[1], s.adcFlag};
    EXPECT_EQ(words, std::vector<int32_t>(6, 0));
}

TEST(Adapter, KindByteMapping)
{
    // Bytes 0 to 3 map to themselves. 8, 16 and 32 give 29, 4 and 5, while 128 to 130 give 6 to 8.
    // 131 and 147 both give 3, and 4 and 255 fall through to 35.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {131, 3}, {147, 3},
                                                 {8, 29},  {16, 4},  {32, 5},  {128, 6}, {129, 7}, {130, 8},
                                                 {4, 35},  {255, 35}};
    for (auto [byte, kind] : cases)
        EXPECT_EQ(ConversionKindOfAdapterByte(byte), kind) << byte;
}

// At calibration mode 0, the tables go to the plain areas, with raws widened to 32-bit words. The
// references come from the second raws, sign-extended, so 0xFFFF - 1 at index 1 reads back as -2,
// and adapterKind takes the second kind. At mode 1, the kinds, the 16-bit raws and the second
// values go to their own offsets, so raw 7, which is 700, sits at kFirstRaws + 14.
TEST(Adapter, TablesLandWhereTheConversionRecordReadsThem)
{
    AdapterTables t;
    t.kind = 2;
    t.secondKind = 3;
    for (int k = 0; k < 7; ++k) {
        t.firstValues[k] = float(k) + 0.5f;
        t.secondValues[k] = float(k) + 100.5f;
    }
    for (int k = 0; k < 8; ++k) {
        t.firstRaws[k] = uint16_t(k * 100);
        t.secondRaws[k] = uint16_t(0xFFFF - k);  // negative 16-bit raws
    }
    ChannelState plain{};
    StoreAdapterTables(plain, t);
    EXPECT_EQ(platform::ReadLEFloat(plain.sensorMemory, memory::kPlainValues + 4), 1.5f);
    EXPECT_EQ(int32_t(platform::ReadLE32(plain.sensorMemory, memory::kPlainRaws + 8)), 200);
    EXPECT_EQ(int32_t(platform::ReadLE32(plain.sensorMemory, memory::kPlainReferences + 4)), -2);
    EXPECT_EQ(plain.adapterKind, 3);

    ChannelState own{};
    own.calibrationMode = 1;
    StoreAdapterTables(own, t);
    EXPECT_EQ(platform::ReadLE32(own.sensorMemory, memory::kSecondKind), 3u);
    EXPECT_EQ(platform::ReadLE16(own.sensorMemory, memory::kFirstRaws + 14), 700u);
    EXPECT_EQ(platform::ReadLEFloat(own.sensorMemory, memory::kSecondValues), 100.5f);

    EXPECT_TRUE(AdapterHasUserCalibration(t));
    // Exchanging swaps the two tables, so first value 0 becomes the second table's 100.5. A
    // default-built table reports no user calibration.
    ExchangeAdapterTables(t);
    EXPECT_EQ(t.firstValues[0], 100.5f);
    EXPECT_FALSE(AdapterHasUserCalibration(AdapterTables{}));
}

// ApplyOtherAdapterDefaults sets identification word 529 and kind 10, and widens the record to one
// 4-byte read with an all-ones mask. ApplyAdapterModelRules returns true only for the weather
// model R99. For the other codes it picks a kind and may set the first unit by position in the
// caller's list: RE3E takes unit 47 and R53E takes unit 32.
TEST(Adapter, OtherCodesReadOneWideWordAndModelRulesRefineThem)
{
    std::vector<UnitRecord> units(53);
    platform::CopyToField(units[47].display, u"µS/cm");
    platform::CopyToField(units[32].display, u"V");
    SensorAccessRecord record{};
    record.byteCount = 2;
    record.readMask[0] = 0xFFFF;

    ChannelState s = StateWithCode(u"RE3E", kRType);
    ApplyOtherAdapterDefaults(s, record);
    EXPECT_EQ(s.identificationWord, 529);
    EXPECT_EQ(s.conversionKind, 10);
    EXPECT_EQ(record.byteCount, 4);
    EXPECT_EQ(record.readMask[0], -1);
    EXPECT_FALSE(ApplyAdapterModelRules(s, record, units));
    EXPECT_EQ(platform::FieldView(record.units[0].unit.display), u"µS/cm");

    struct Case {
        std::u16string_view code;
        int32_t kind;
        bool weather;
    };
    // The record is shared across cases, so the unit and rate changes pile up and are checked
    // after the loop.
    for (const Case& c : {Case{u"R7JE", 21, false}, Case{u"R53E", 19, false}, Case{u"R55V", 20, false},
                          Case{u"R97E", 17, false}, Case{u"R99", -7, true}}) {
        s = StateWithCode(c.code, kRType);
        EXPECT_EQ(ApplyAdapterModelRules(s, record, units), c.weather) << platform::Utf16ToUtf8(c.code);
        if (!c.weather) {
            EXPECT_EQ(s.conversionKind, c.kind) << platform::Utf16ToUtf8(c.code);
        }
    }
    EXPECT_EQ(platform::FieldView(record.units[0].unit.display), u"V");  // from R53E
    EXPECT_EQ(record.sampling[0].maxRate, 10000);                      // from R7JE

    // Unit positions beyond a short unit list leave the unit.
    units.resize(10);
    // "mV" is planted first, so any write by the rules would show as a change.
    platform::CopyToField(record.units[0].unit.display, u"mV");
    for (std::u16string_view code : {u"RE3E", u"R53E"}) {
        s = StateWithCode(code, kRType);
        ApplyAdapterModelRules(s, record, units);
        EXPECT_EQ(platform::FieldView(record.units[0].unit.display), u"mV");
    }
}

// The top byte picks the word index. Whether the low 16 bits are stored signed depends on the
// index: 0xFFFF gives -1 at index 0 but 65535 at index 5. Indices 11 and 255 are refused and the
// state stays byte-for-byte unchanged.
TEST(Weather, WordIndexComesFromTheHighByteAndStaysInsideTheBlock)
{
    ChannelState s{};
    const std::pair<uint32_t, int32_t> words[] = {
        {0x0000FFFFu, -1}, {0x03008395u, 33685}, {0x0500FFFFu, 65535}, {0x0A008000u, -32768}};
    for (auto [word, value] : words) {
        EXPECT_TRUE(StoreWeatherWord(s, word));
        EXPECT_EQ(s.calibration[word >> 24], value) << std::hex << word;
    }
    const ChannelState before = s;
    EXPECT_FALSE(StoreWeatherWord(s, 0x0B001234u));
    EXPECT_FALSE(StoreWeatherWord(s, 0xFF001234u));
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0);

    // Word 3 alone decides: set, the block is kept even with the others 0; 0, every word is
    // replaced even with the others set.
    ChannelState onlyThree{};
    onlyThree.calibration[3] = 1;
    ApplyWeatherDefaultsIfEmpty(onlyThree);
    EXPECT_EQ(onlyThree.calibration[0], 0);
    EXPECT_EQ(onlyThree.calibration[4], 0);
    s.calibration[3] = 0;
    ApplyWeatherDefaultsIfEmpty(s);
    // s still holds the earlier stored words apart from word 3, so a full match with
    // kWeatherDefaults shows that every word was replaced.
    EXPECT_TRUE(std::equal(std::begin(s.calibration), std::end(s.calibration), std::begin(kWeatherDefaults)));
}

}  // namespace
