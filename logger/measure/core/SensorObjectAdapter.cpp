/*
 * Implements RunSensor over a sensor object that is fetched again from source_ on every call. When
 * no object is available or the channel is outside 0..kChannelStateCount-1, each method returns an
 * empty, false or null result, or does nothing. Most calls pass straight through. Convert widens
 * the state to all outputs before converting, and ReadNewest adds the raw entries of the newest
 * one-shot reading to the converted values.
 */
#include "logger/measure/core/SensorObjectAdapter.h"

#include <algorithm>

#include "devicelink/conversion/ConversionState.h"
#include "devicelink/sensor/CNI2CSensor.h"

namespace measure {

namespace {

constexpr int32_t kRepeatSetup = 1;

bool ValidChannel(int channel) { return channel >= 0 && channel < devicelink::kChannelStateCount; }

}  // namespace

bool SensorObjectAdapter::IsConnected(int channel) const
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    // A channel counts as connected only when the object reports exactly 1.
    return sensor && ValidChannel(channel) && sensor->connected(channel) == 1;
}

bool SensorObjectAdapter::SensorLost(int channel) const
{
    // A disconnected channel is never reported as lost.
    if (!IsConnected(channel))
        return false;
    const int32_t word = Sensor()->statusWord();
    // When the status word equals kStatusLinkLost, no channel counts as lost; otherwise the
    // channel's present bit decides.
    return word != devicelink::kStatusLinkLost && !devicelink::ChannelStatusOf(uint32_t(word), channel).present;
}

devicelink::ChannelState SensorObjectAdapter::LiveState(int channel) const
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    if (!sensor || !ValidChannel(channel))
        return devicelink::ChannelState{};
    return sensor->channel(channel);
}

void SensorObjectAdapter::SetPhotogateSetup(int channel, int32_t word)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    if (sensor && ValidChannel(channel))
        sensor->channel(channel).photogateSetup = word;
}

void SensorObjectAdapter::SetHighSpeedFlag(int channel, int32_t flag)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    if (sensor && ValidChannel(channel))
        sensor->channel(channel).adcFlag = flag;
}

void SensorObjectAdapter::Reconfigure(int channel)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    if (sensor && ValidChannel(channel))
        sensor->UpdateChannel(channel, kRepeatSetup);
}

const devicelink::SensorAccessRecord* SensorObjectAdapter::FindRecord(const devicelink::ChannelState& state)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    return sensor ? sensor->FindSensorRecord(&state) : nullptr;
}

bool SensorObjectAdapter::IsRunning() const
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    return sensor && sensor->IsRunning() == 1;
}

platform::Event* SensorObjectAdapter::StartAcquisition(const devicelink::AcquisitionPlan& plan)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    if (!sensor)
        return nullptr;
    platform::Event& event = sensor->StartAcquisition(plan);
    // The event is returned only if the object reports running after the start, so a null result
    // tells the caller the start failed.
    return sensor->IsRunning() == 1 ? &event : nullptr;
}

void SensorObjectAdapter::StopAcquisition()
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    if (sensor)
        sensor->StopAcquisition();
}

AcquisitionArrays SensorObjectAdapter::Arrays(int channel)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    // Returned default-constructed when there is no sensor or the channel is invalid.
    AcquisitionArrays arrays;
    if (!sensor || !ValidChannel(channel))
        return arrays;
    // The pointers lead into the acquisition request's host block, which the driver goes on
    // filling, and the capacity is fixed.
    const devicelink::MeasureSetupHost& host = sensor->acquisitionRequest().host;
    arrays.values = host.values[channel];
    arrays.times = host.times[channel];
    arrays.count = host.counts[channel];
    arrays.capacity = devicelink::kAcquisitionCapacity;
    return arrays;
}

void SensorObjectAdapter::Convert(int channel, const devicelink::ChannelState& state, int32_t count,
                                  const int32_t* raw, const int32_t* times, float* values, float* outTimes,
                                  int32_t timeOffset, int32_t* produced)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    *produced = 0;
    if (!sensor || !ValidChannel(channel))
        return;
    // Every output of a batch comes out of one conversion: the event kinds count as they go.
    devicelink::ChannelState copy = state;
    // A copy is changed so the caller's state stays as it was; asking for all outputs gives the
    // interleaved layout that ConvertIntoSeries splits.
    copy.allOutputs = 1;
    const devicelink::SensorAccessRecord* record = sensor->FindSensorRecord(&copy);
    sensor->ConvertChannelData(channel, 0, count, raw, times, values, outTimes, timeOffset, record, &copy,
                                produced);
}

void SensorObjectAdapter::ResetConversion(int channel)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    if (!sensor || !ValidChannel(channel))
        return;
    devicelink::ResetChannelConvState(channel);
    sensor->ResetChannelFilter(channel);
    // Shared change state is reset as well, but only for that conversion kind, as the channel's
    // live state reports it.
    if (sensor->channel(channel).conversionKind == devicelink::kConvertSharedChangeEvents)
        devicelink::ResetSharedChangeState();
}

bool SensorObjectAdapter::ReadNewest(int channel, NewestSample& sample)
{
    devicelink::CNI2CSensor* const sensor = Sensor();
    // Reset first so a failed read leaves an empty sample.
    sample = NewestSample{};
    if (!sensor || !ValidChannel(channel) || sensor->ReadCurrentValue(channel, sample.values) != 1)
        return false;
    // The reading's raw entries are still in the one-shot arrays, the newest sample ending at the
    // count.
    const devicelink::SensorAccessRecord* record = sensor->FindSensorRecord(&sensor->channel(channel));
    // Entries per reading come from the access record's registerCount, or 1 when there is none,
    // kept within 1..kRegisterEntries.
    const int32_t entries = std::clamp(record ? record->registerCount : 1, 1, devicelink::kRegisterEntries);
    const int32_t count = std::clamp(sensor->oneShotCount(channel), 0, devicelink::kOneShotCapacity);
    // Example: one-shot count 10 with 3 entries gives first 7, and entries 7..9 are copied;
    // rawCount also stops at the one-shot buffer's end.
    const int32_t first = std::max(0, count - entries);
    sample.rawCount = std::min(entries, devicelink::kOneShotCapacity - first);
    std::copy_n(sensor->oneShotValues(channel) + first, sample.rawCount, sample.raw);
    return true;
}

}  // namespace measure
