/*
 * Owns the sensor state: two bound requests (one-shot and acquisition) whose per-channel sample
 * arrays are wired into the requests handed to the device layer, the catalogue, and per-channel
 * presence and state. LoadCatalogue must succeed before records can be found: it checks the XML
 * version, opens the device, checks firmware and loads every list. PollSensorState turns the
 * device status word into plug and removal results. ReadCurrentValue finds a channel's access
 * record, fills a single-sample request from it through FillChannelFromRecord, collects the
 * reading and converts it.
 */
#include "devicelink/sensor/CNI2CSensor.h"

#include "devicelink/catalogue/XmlCatalogueParse.h"
#include "devicelink/conversion/ConversionState.h"
#include "platform/Text.h"

#include <algorithm>
#include <new>

namespace devicelink {
namespace {

constexpr int32_t kOneShotInterval = 100;

// substr clamps to the text's length, so a text shorter than the prefix compares unequal.
bool BeginsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Each channel gets `capacity` value words and time stamps, owned here; the request only holds raw
// pointers to them and to the counters, so it stays valid only while this BoundRequest lives.
CNI2CSensor::BoundRequest::BoundRequest(int capacity_, platform::Event& event) : capacity(capacity_)
{
    request.host.event = &event;
    for (int c = 0; c < kChannelCount; ++c) {
        values[c] = std::make_unique<uint32_t[]>(capacity);
        times[c] = std::make_unique<int32_t[]>(capacity);
        counts[c].store(0);
        request.host.values[c] = values[c].get();
        request.host.times[c] = times[c].get();
        request.host.counts[c] = &counts[c];
    }
}

// Both events are declared before oneShot_ and acquisition_, so the references these requests keep
// point at events that are already constructed.
CNI2CSensor::CNI2CSensor(SensorDeviceApi& api)
    : api_(api),
      oneShot_(kOneShotCapacity, oneShotEvent_),
      acquisition_(kAcquisitionCapacity, completionEvent_)
{
}

CNI2CSensor::~CNI2CSensor()
{
    api_.Close();
}

int CNI2CSensor::LoadSensorXml(const std::string& path)
{
    return catalogue_.LoadDocument(path) ? 1 : 0;
}

int32_t CNI2CSensor::LoadCatalogue()
{
    // The version is checked before the device is opened, and each later step runs only after the
    // earlier ones passed. Any allocation failure while loading lists is reported as an empty
    // list.
    try {
        if (!catalogue_.ReadXmlVersion())
            return kCatalogueVersionTooOld;
        if (api_.Open() != 1)
            return kCatalogueDeviceNotOpen;
        firmwareVersion_ = api_.GetFirmwareVersion();
        if (firmwareVersion_ < kMinimumFirmwareVersion)
            return kCatalogueFirmwareTooOld;
        if (catalogue_.LoadUnitList() == 0 || catalogue_.LoadSensorList() == 0)
            return kCatalogueListEmpty;
        if (!catalogue_.LoadAccessList() || !catalogue_.LoadSearchList())
            return kCatalogueListEmpty;
        PrepareAdapterRecords();
        return kCatalogueOk;
    } catch (const std::bad_alloc&) {
        return kCatalogueListEmpty;
    }
}

int32_t CNI2CSensor::ParseKeyword(std::u16string_view text)
{
    return devicelink::ParseKeyword(text);
}

int32_t CNI2CSensor::AnyChannelConnected() const
{
    return std::any_of(std::begin(connected_), std::end(connected_), [](int32_t c) { return c == 1; }) ? 1 : 0;
}

// When the device is not open, the last status word is examined again. A plug (1) and a removal
// (2) in one poll OR together to 3, the same value as kPollNotReady; any present but unready
// channel forces 3 regardless. lastPresence_ is only read here.
int32_t CNI2CSensor::PollSensorState()
{
    if (api_.Open() == 1)
        statusWord_ = api_.PollStatusWord();
    if (statusWord_ == kStatusLinkLost)
        return kPollLinkLost;
    int32_t result = kPollNoChange;
    for (int c = 0; c < kChannelCount; ++c) {
        const ChannelStatus status = ChannelStatusOf(static_cast<uint32_t>(statusWord_), c);
        if (int32_t(status.present) != lastPresence_[c])
            result |= status.present ? kPollPlugged : kPollRemoved;
        if (status.present && !status.ready)
            result = kPollNotReady;
    }
    // Only a poll that finds no change records that the sensors have been looked for.
    if (result == kPollNoChange)
        sensorsLookedFor_.store(true, std::memory_order_release);
    return result;
}

void CNI2CSensor::StopDevice()
{
    if (api_.Open() != 1)
        return;
    api_.Stop();
    running_ = 0;
}

// Reports 1 even when the device is not open. Only channels that are both connected and enabled in
// the last acquisition block have rateWritten cleared.
int32_t CNI2CSensor::StopAcquisition()
{
    if (api_.Open() != 1)
        return 1;
    const MeasureSetupBlock& block = acquisition_.request.block;
    for (int c = 0; c < kChannelCount; ++c) {
        if (connected_[c] == 1 && block.enabled[c])
            channels_[c].rateWritten = 0;
    }
    api_.Stop();
    running_ = 0;
    return 1;
}

// The cached index may reach into the spare records beyond sensorCount, but never past the vector.
// The fallback scan covers only the first sensorCount records, matching by prefix.
SensorAccessRecord* CNI2CSensor::FindSensorRecord(const ChannelState* state)
{
    if (!state)
        return nullptr;
    auto& records = catalogue_.accessRecords();
    const std::u16string_view id = platform::FieldView(state->sensorId);
    // The cached index comes from live state or from a project file: trust it only in range.
    const int32_t cached = state->accessIndex;
    const int64_t limit = std::min<int64_t>(int64_t(catalogue_.sensorCount()) + kSpareAccessRecords,
                                            int64_t(records.size()));
    if (cached >= 0 && cached < limit && BeginsWith(platform::FieldView(records[cached].id), id))
        return &records[cached];
    for (int i = 0; i < catalogue_.sensorCount() && i < int(records.size()); ++i) {
        if (BeginsWith(platform::FieldView(records[i].id), id))
            return &records[i];
    }
    return nullptr;
}

int32_t CNI2CSensor::ResetChannelFilter(int channel)
{
    return ResetChannelFilterState(channel);
}

// Channel c's register entries occupy the slice starting at kRegisterEntries*c, so entry k=1 of
// channel 2 sits at 2*kRegisterEntries+1. registerCount is clamped to 0..kRegisterEntries.
void CNI2CSensor::FillChannelFromRecord(MeasureSetupBlock& block, int c, const SensorAccessRecord& record) const
{
    block.enabled[c] = 1;
    block.clock[c] = static_cast<uint8_t>(record.clockCode);
    block.readType[c] = static_cast<uint8_t>(record.readType);
    block.byteCount[c] = record.byteCount;
    block.address[c] = record.address;
    const int entries = std::clamp(record.registerCount, 0, kRegisterEntries);
    block.entries[c] = static_cast<uint8_t>(entries);
    const bool longSetup = platform::Contains(platform::FieldView(channels_[c].modelCode), u"N46");
    for (int k = 0; k < entries; ++k) {
        const int e = kRegisterEntries * c + k;
        block.readRegister[e] = static_cast<uint8_t>(record.readAddress[k]);
        block.readMask[e] = record.readMask[k];
        block.writeType[e] = record.writeType[k];
        block.writeLength[e] = static_cast<uint8_t>(longSetup ? 11 : record.writeByteCount[k]);
        block.writeRegister[e] = static_cast<uint8_t>(record.writeAddress[k]);
        block.writeData[e] = record.writeData[k];
        block.delay[e] = record.writeDelay[k];
    }
    // For "N46" models the first three set-up data words are replaced after the loop, overriding
    // the record's values.
    if (longSetup) {
        const int first = kRegisterEntries * c;
        block.writeData[first] = static_cast<int32_t>(0xFFFFAA01u);
        block.writeData[first + 1] = -1;
        block.writeData[first + 2] = -1;
    }
}

int32_t CNI2CSensor::ReadCurrentValue(int c, float* values)
{
    if (c < 0 || c >= kChannelCount || !values)
        return 0;
    ChannelState& state = channels_[c];
    const SensorAccessRecord* record = FindSensorRecord(&state);
    if (!record || api_.Open() != 1)
        return 0;
    // An empty block is applied first, so the sampling set-up left by an earlier run is cleared
    // before this read.
    ApplySamplingSetup(MeasureSetupBlock{});

    MeasureSetupBlock& block = oneShot_.request.block;
    block = MeasureSetupBlock{};
    block.kind = kind::kSingle;
    block.interval = kOneShotInterval;
    block.count = 1;
    block.perEvent = 1;
    FillChannelFromRecord(block, c, *record);
    // A model code starting with "W", with both adcFlag and adcMode 1, is read through the ADC
    // data path instead of the record's read type.
    const bool adcPath = platform::FieldView(state.modelCode).substr(0, 1) == u"W" && state.adcFlag == 1 &&
                         state.adcMode == 1;
    if (adcPath)
        block.readType[c] = access::kReadAdcData;
    // Counters are zeroed on every channel so that counts from an earlier one-shot are not taken
    // for new samples.
    for (int ch = 0; ch < kChannelCount; ++ch) {
        block.capacity[ch] = kOneShotCapacity;
        oneShot_.counts[ch].store(0);
    }

    // The conversion strides at least one word a sample, so the newest sample must be found
    // the same way, or a record without register entries reads one past the arrays.
    int32_t index = 0;
    if (CollectOneShotReading(c, std::max(1, record->registerCount), &index) != 1)
        return 0;

    // Conversion runs with allOutputs forced to 1; the channel's own setting is restored
    // afterwards.
    const int32_t savedAllOutputs = state.allOutputs;
    state.allOutputs = 1;
    const int32_t* raw = reinterpret_cast<const int32_t*>(oneShot_.values[c].get()) + index;
    const int32_t* times = oneShot_.times[c].get() + index;
    int converted = 0;
    if (converter_) {
        converted = converter_(*this, c, raw, times, values);
    } else {
        float convertedTimes[kMaxOutputs] = {};
        ConvertChannelData(c, 0, 1, raw, times, values, convertedTimes, 0, record, &state, &converted);
    }
    state.allOutputs = savedAllOutputs;
    // Clears any signal still pending so the next one-shot wait does not end at once.
    oneShotEvent_.Reset();
    return converted > 0 ? 1 : 0;
}

}  // namespace devicelink
