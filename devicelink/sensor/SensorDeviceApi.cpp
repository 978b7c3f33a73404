#include "devicelink/sensor/SensorDeviceApi.h"

#include "devicelink/link/DeviceApi.h"

#include <new>

namespace devicelink {
namespace {

class FlatApi final : public SensorDeviceApi {
public:
    int Open() override { return DevOpen(0); }
    void Close() override { DevClose(); }
    int Stop() override { return DevStop(); }
    int SubmitRead(MeasureRequest& request) override { return DevSubmitRead(&request); }
    int SubmitWrite(MeasureRequest& request) override { return DevSubmitWrite(&request); }
    int PollStatusWord() override { return DevPollStatusWord(); }
    uint32_t GetFirmwareVersion() override { return static_cast<uint32_t>(DevGetFirmwareVersion()); }
    int WriteBlock(const void* table) override { return DevWriteBlock(table); }
    int DeviceReady() override { return DevDeviceReady(); }
    int OpenFailure() override { return DevGetOpenFailure(); }
};

}  // namespace

SensorDeviceApi& FlatDeviceApi()
{
    // Never destroyed: a sensor object held by another static (the add-in's device layer, made
    // before this one) closes the device from its destructor after this file's statics would be
    // gone. It holds no state and no heap memory, so nothing is lost at exit or unload.
    alignas(FlatApi) static unsigned char storage[sizeof(FlatApi)];
    static FlatApi* const api = new (storage) FlatApi;
    return *api;
}

}  // namespace devicelink
