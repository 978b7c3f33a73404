/*
 * Implements the windows' device interface by forwarding each call to the matching `CorvikApi`
 * function, and the sheet writer by host cell calls. Sampling switches the layer to read all
 * quantities before the start, and switches that off again when the start fails or after the stop.
 * `WriteRows` turns a `RowBlock` into one array operand and sets it into the rectangle the block
 * covers.
 */
#include "addin/dialogs/FlatDialogDevice.h"

#include "addin/device/CorvikApi.h"
#include "addin/host/HostCall.h"

namespace addin::dialogs {

// Keeps the interface's not-connected code equal to the layer's, so a `LastError` result compares
// directly.
static_assert(kErrorNotConnected == device::kApiNotConnected);

int FlatDialogDevice::IsLinked()
{
    return device::CorvikApiIsLinked();
}

int FlatDialogDevice::LastError()
{
    return device::CorvikApiGetLastError();
}

int FlatDialogDevice::DetectSensors(device::SensorTableEntry* table)
{
    return device::CorvikApiDetectSensors(table);
}

int FlatDialogDevice::ReadSnapshot(int channel, float* values, int quantities)
{
    return device::CorvikApiReadSnapshot(channel, values, quantities);
}

void FlatDialogDevice::AbortDetection()
{
    device::CorvikApiAbortDetection();
}

void FlatDialogDevice::ClearDetectionAbort()
{
    device::CorvikApiClearDetectionAbort();
}

int FlatDialogDevice::StartSampling(uint32_t mask, int64_t periodUs, int64_t durationMs, const int32_t* periodsUs)
{
    // The window's rows hold every quantity of a sample.
    device::CorvikApiReadAllQuantities(1);
    // Every channel is given the common-period mode, with the mask passed as a signed 32-bit
    // value.
    const int started = device::CorvikApiStartSampling(int32_t(mask), periodUs, durationMs, device::kSampleCommonPeriod, periodsUs, 0);
    // Any result but 1 is a failed start, and the all-quantities mode is switched back off.
    if (started != 1)
        device::CorvikApiReadAllQuantities(0);
    return started;
}

int FlatDialogDevice::StopSampling()
{
    const int stopped = device::CorvikApiStopSampling();
    // Switched off whatever the stop returned.
    device::CorvikApiReadAllQuantities(0);
    return stopped;
}

int FlatDialogDevice::ReadBlock(int channel, float* values, float* times, int capacity)
{
    return device::CorvikApiReadBlock(channel, values, times, capacity);
}

bool FlatDialogDevice::Sampling()
{
    // Only an exact 1 counts as sampling.
    return device::CorvikApiSampling() == 1;
}

uint32_t FlatDialogDevice::LostSensors()
{
    return device::CorvikApiLostSensors();
}

void HostSheetWriter::ClearMeasurementArea()
{
    host::ClearCells(0, kClearedLastRow, 0, kClearedLastColumn);
}

void HostSheetWriter::WriteText(int32_t row, int32_t column, const std::u16string& text)
{
    host::SetCellText(row, column, text);
}

void HostSheetWriter::WriteRows(const RowBlock& block)
{
    // Empty blocks, a negative first row, or rows past `HOST_MAX_ROWS` write nothing. For example,
    // `firstRow` 3 with 10000 rows needs `HOST_MAX_ROWS` of at least 10003.
    if (block.rows <= 0 || block.columns <= 0 || block.firstRow < 0 || block.firstRow + block.rows > HOST_MAX_ROWS)
        return;
    host::Operands ops;
    HostOperand* array = ops.Array(block.rows, block.columns);
    for (int32_t r = 0; r < block.rows; ++r) {
        for (int32_t c = 0; c < block.columns; ++c) {
            // Unfilled cells are not given a number type.
            if (!block.Filled(r, c))
                continue;
            HostOperand& item = host::Operands::Item(*array, r, c);
            item.type = HOST_TYPE_NUMBER;
            item.value.number = block.At(r, c);
        }
    }
    // The reference spans rows `firstRow` to `firstRow + rows - 1` and columns 0 to `columns - 1`,
    // the same shape as the array.
    host::Call(xlSet, nullptr,
               {ops.Reference(block.firstRow, block.firstRow + block.rows - 1, 0, block.columns - 1), array});
}

}  // namespace addin::dialogs
