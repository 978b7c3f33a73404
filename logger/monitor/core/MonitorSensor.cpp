/*
 * Puts the program's CNI2CSensor behind the monitor's MonitorSensor interface. Every method
 * fetches the object afresh through Sensor(), so it follows whatever the source returns at that
 * moment. With no object the queries report nothing connected, State() lends the member idle_,
 * Convert() produces nothing and StartMonitor() returns null. Several calls are passed on through
 * a measure::SensorObjectAdapter made for that call alone.
 */
#include "logger/monitor/core/MonitorSensor.h"

#include "devicelink/sensor/CNI2CSensor.h"
#include "logger/measure/core/SensorObjectAdapter.h"

namespace monitor {

namespace {

// Guards each index into the sensor's channel states; a negative or too large channel falls back
// as if there were no sensor.
bool ValidChannel(int channel) { return channel >= 0 && channel < devicelink::kChannelStateCount; }

}  // namespace

bool MonitorSensorAdapter::AnyConnected() const
{
    const devicelink::CNI2CSensor* sensor = Sensor();
    // The sensor reports the flag as an integer; only 1 counts as connected.
    return sensor && sensor->AnyChannelConnected() == 1;
}

bool MonitorSensorAdapter::SensorsLookedFor() const
{
    const devicelink::CNI2CSensor* sensor = Sensor();
    // With no sensor object the answer is true, so the monitor says that nothing is connected
    // rather than that sensors are still being looked for.
    return !sensor || sensor->SensorsLookedFor();
}

bool MonitorSensorAdapter::IsConnected(int channel) const
{
    return measure::SensorObjectAdapter(Sensor()).IsConnected(channel);
}

devicelink::ChannelState& MonitorSensorAdapter::State(int channel)
{
    devicelink::CNI2CSensor* sensor = Sensor();
    if (!sensor || !ValidChannel(channel)) {
        // Reset at each such call, so what a caller wrote through an earlier reference does not
        // carry over.
        idle_ = devicelink::ChannelState{};
        return idle_;
    }
    return sensor->channel(channel);
}

const devicelink::SensorAccessRecord* MonitorSensorAdapter::FindRecord(int channel)
{
    devicelink::CNI2CSensor* sensor = Sensor();
    return sensor && ValidChannel(channel) ? sensor->FindSensorRecord(&sensor->channel(channel)) : nullptr;
}

measure::AcquisitionArrays MonitorSensorAdapter::Arrays(int channel)
{
    return measure::SensorObjectAdapter(Sensor()).Arrays(channel);
}

int32_t MonitorSensorAdapter::Convert(int channel, int32_t count, const int32_t* raw, const int32_t* times,
                                      float* values, float* outTimes)
{
    // Stays 0 when there is no sensor or the channel is out of range, so the caller receives no
    // values.
    int32_t produced = 0;
    devicelink::CNI2CSensor* sensor = Sensor();
    if (sensor && ValidChannel(channel))
        measure::SensorObjectAdapter(sensor).Convert(channel, sensor->channel(channel), count, raw, times, values, outTimes,
                                            0, &produced);
    return produced;
}

platform::Event* MonitorSensorAdapter::StartMonitor()
{
    devicelink::CNI2CSensor* sensor = Sensor();
    if (!sensor)
        return nullptr;
    platform::Event& event = sensor->StartMonitor();
    // The event is handed out only when the run really started; null tells the monitor that
    // nothing will arrive.
    return sensor->IsRunning() == 1 ? &event : nullptr;
}

void MonitorSensorAdapter::StopAcquisition()
{
    measure::SensorObjectAdapter(Sensor()).StopAcquisition();
}

bool MonitorSensorAdapter::IsRunning() const
{
    return measure::SensorObjectAdapter(Sensor()).IsRunning();
}

void MonitorSensorAdapter::Reconfigure(int channel)
{
    measure::SensorObjectAdapter(Sensor()).Reconfigure(channel);
}

}  // namespace monitor
