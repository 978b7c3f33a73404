/*
 * Carries out the workbook functions against the device layer and the host. Init opens the device,
 * and open_ gates reading, detection and Snapshot; ReadStart fixes where samples go, and repeated
 * ReadData calls append each present channel's samples under it until ReadStop or a lost link.
 * Detection fills table_, which ReadData, Snapshot and SnapshotToCell consult for which channels
 * are present and how many columns each takes. AnalyzeData asks a dialog for the model where the
 * kind needs one, runs RunAnalysis, writes the fitted column and keeps the lines AnalyzeDialog
 * shows.
 */
#include "addin/WorkbookSession.h"

#include "addin/AddInDialogs.h"
#include "addin/AnalyzeData.h"
#include "addin/CodePage.h"
#include "addin/device/CorvikApi.h"
#include "addin/dialogs/core/CellText.h"
#include "addin/dialogs/core/ResultLines.h"
#include "addin/host/HostCall.h"
#include "addin/Language.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace addin {

namespace {

// Pause after an open snapshot window is closed, before the device is used again.
constexpr uint32_t kDialogCloseWaitMs = 1000;
// Pause after stopping a read, before sensors are detected.
constexpr uint32_t kBeforeDetectionMs = 500;
// Divided by SensorDetection's poll period to give how many calls pass between detections.
constexpr int32_t kReadsPerSecond = 1000;
// Rows handed to the host in one set-cell call.
constexpr int kRowsPerCall = 10000;
// Headers go in row 2 and values in row 1, from column 2; headers are cleared up to column 26.
constexpr int kHeaderRow = 2;
constexpr int kValueRow = 1;
constexpr int kFirstDataColumn = 2;
constexpr int kLastHeaderColumn = 26;
// Headers are rewritten on only this many SnapshotToCell calls after each detection.
constexpr int kHeaderCalls = 3;
// The fitted value of point i goes to row 3 + i.
constexpr int kAnalysisFirstRow = 3;
constexpr int kLoggerLostText = 3110;
constexpr int kNoPointsText = 3104;
constexpr int kNoColumnText = 3108;
constexpr int kLastAnalysisKeptText = 3109;

constexpr char16_t kConnected[] = u"연결되었습니다.";
constexpr char16_t kNotConnected[] = u"장치가 연결되지않았습니다 . \n장치 연결후  다시 시작하세요!";
constexpr char16_t kSensorsConnected[] = u"센서가 연결되었습니다.";
constexpr char16_t kSensorsGone[] = u"센서 연결이 해제되었습니다.";
constexpr char16_t kChannelLine[] = u"채널";
constexpr char16_t kCable[] = u"CABL";

std::u16string Ascii(const char* text)
{
    return platform::AsciiToUtf16(text);
}

// In 64 bits, so e.g. a period of 3,000,000 ms times 1000 does not overflow.
int64_t Product(int32_t a, int32_t b)
{
    return int64_t(a) * int64_t(b);
}

// SnapshotToCell reads no value from an entry whose sensor code is the cable code, though it keeps
// its columns.
bool IsCable(const device::SensorTableEntry& entry)
{
    return platform::FieldView(entry.sensorCode) == kCable;
}

}  // namespace

WorkbookSession& Session()
{
    // One session for the process, made on first use.
    static WorkbookSession session;
    return session;
}

void WorkbookSession::WriteColumn(int32_t row, int32_t column, const float* values, int count)
{
    // Rows past the host's last are not written.
    const int64_t room = int64_t(HOST_MAX_ROWS) - row;
    // count is clamped to the rows left: 6 rows of room keep 6 of 25 values, and a row at or past
    // the last keeps none.
    count = int(std::clamp<int64_t>(count, 0, std::max<int64_t>(room, 0)));
    // 25000 values go as blocks of 10000, 10000 and 5000, at rows row, row + 10000 and row +
    // 20000.
    for (int done = 0; done < count; done += kRowsPerCall) {
        const int rows = std::min(kRowsPerCall, count - done);
        host::Operands ops;
        HostOperand* block = ops.Array(rows, 1);
        for (int k = 0; k < rows; ++k) {
            HostOperand& item = host::Operands::Item(*block, k, 0);
            item.type = HOST_TYPE_NUMBER;
            item.value.number = double(values[done + k]);
        }
        // Each block is one xlSet of a single-column array onto rows row + done through row + done
        // + rows - 1.
        host::Call(xlSet, nullptr, {ops.Reference(row + done, row + done + rows - 1, column, column), block});
    }
}

int WorkbookSession::Init()
{
    // A device the driver no longer reaches is closed first, so the open below is tried again
    // instead of the stale open being reported.
    if (device::CorvikApiGetLastError() == device::kApiNotConnected) {
        device::CorvikApiClose();
        open_ = 0;
        reading_ = 0;
    }
    // Already open: the sensor table of the last detection is kept.
    if (open_ == 1)
        return 1;
    // A fresh open forgets the previous detection, so SnapshotToCell detects again.
    std::memset(table_, 0, sizeof table_);
    detected_ = 0;
    if (device::CorvikApiOpen() == 1) {
        host::Alert(kConnected, host::kAlertInfo);
        open_ = 1;
    } else {
        host::Alert(kNotConnected, host::kAlertInfo);
        open_ = 0;
        char code[32];
        // The device layer's last error is shown in hex after the not-connected alert.
        std::snprintf(code, sizeof code, "error code =%x", unsigned(device::CorvikApiGetLastError()));
        host::Alert(Ascii(code), host::kAlertInfo);
    }
    return open_;
}

int WorkbookSession::Exit()
{
    // CorvikApiStopSampling is not called here; the device is closed and both flags reset. The
    // result is 1 either way.
    if (open_ == 1) {
        device::CorvikApiClose();
        open_ = 0;
        reading_ = 0;
    }
    return 1;
}

int WorkbookSession::ReadStart(int32_t mask, int32_t periodMs, int32_t durationS, int32_t row, int32_t column)
{
    // Refused while closed, while a read is running, or for a negative start cell.
    if (open_ != 1 || reading_ == 1 || row < 0 || column < 0)
        return 0;
    // Microseconds and milliseconds in 64 bits: the products of large arguments do not fit 32.
    const int64_t periodUs = Product(periodMs, 1000);
    // Every channel gets the same period, clamped into int32; the device layer itself refuses a
    // period above that.
    int32_t periods[device::kTableChannels];
    std::fill(std::begin(periods), std::end(periods),
              int32_t(std::clamp<int64_t>(periodUs, 0, std::numeric_limits<int32_t>::max())));
    // durationS is passed on as milliseconds.
    if (device::CorvikApiStartSampling(mask, periodUs, Product(durationS, 1000), device::kSampleCommonPeriod, periods, 0) != 1)
        return 0;
    reading_ = 1;
    startRow_ = row;
    startColumn_ = column;
    // A new read starts every channel's column at startRow_ again and forgets which lost sensors
    // were already told.
    std::fill(std::begin(written_), std::end(written_), 0);
    lostTold_ = 0;
    return 1;
}

int WorkbookSession::ReadData()
{
    if (open_ != 1)
        return 0;
    // The two buffers of kReadCapacity floats each are allocated on the first read and kept for
    // the session.
    if (!values_) {
        values_ = std::make_unique<float[]>(kReadCapacity);
        times_ = std::make_unique<float[]>(kReadCapacity);
    }
    for (int c = 0; c < device::kTableChannels; ++c) {
        // Only channels present at the last detection are read; a block result of 0 or an error
        // skips the channel for this call.
        if (table_[c].state != device::kEntryPresent)
            continue;
        const int n = device::CorvikApiReadBlock(c, values_.get(), times_.get(), kReadCapacity);
        if (n <= 0)
            continue;
        // Each channel continues below its own written count; times go to startColumn_ and values
        // to startColumn_ + c + 1, so channel 3's values sit four columns right of the times.
        const int64_t row = int64_t(startRow_) + written_[c];
        if (row < HOST_MAX_ROWS) {
            WriteColumn(int32_t(row), startColumn_, times_.get(), n);
            WriteColumn(int32_t(row), startColumn_ + c + 1, values_.get(), n);
        }
        // The count grows even for rows the host cannot hold, so later blocks stay past the end
        // too.
        written_[c] += n;
    }
    // Each channel whose sensor went is told once; its column simply ends.
    const uint32_t lost = device::CorvikApiLostSensors() & ~lostTold_;
    for (int c = 0; c < device::kTableChannels; ++c) {
        if (lost >> c & 1u)
            host::Alert(SensorUnpluggedText(c), host::kAlertWarning);
    }
    lostTold_ |= lost;
    // What arrived before the link went is in the sheet; the device is closed, so the next
    // PvExcelInit opens it afresh.
    if (device::CorvikApiGetLastError() == device::kApiNotConnected) {
        host::Alert(LanguageText(kLoggerLostText), host::kAlertWarning);
        device::CorvikApiClose();
        open_ = 0;
        reading_ = 0;
        return 0;
    }
    return 1;
}

int WorkbookSession::ReadStop()
{
    if (open_ != 1 || reading_ != 1 || device::CorvikApiStopSampling() != 1)
        return 0;
    reading_ = 0;
    return 1;
}

int WorkbookSession::SensorDetection(int32_t pollMs, int32_t force)
{
    // A period of zero or less has no rate to pace by.
    if (pollMs <= 0)
        return 0;
    // With pollMs 100 the limit is 10: calls finding counts 0..10 return 0 and the twelfth goes
    // on; a pollMs above 1000 gives 0, so every second call goes on.
    const int32_t limit = kReadsPerSecond / pollMs;
    if (open_ != 1)
        return 0;
    // The counter only advances while the device is open.
    const int32_t taken = detectionCounter_++;
    // force 1 skips both the pacing and the link check.
    if (taken <= limit && force != 1)
        return 0;
    detectionCounter_ = 0;
    // Without force, detection runs only when CorvikApiIsLinked reports a change of sensor state.
    if (device::CorvikApiIsLinked() != 1 && force != 1)
        return 0;
    // A running read is stopped and 500 ms pass before the sensors are detected.
    ReadStop();
    platform::SleepMs(kBeforeDetectionMs);
    std::u16string message;
    if (device::CorvikApiDetectSensors(table_) == 1) {
        for (int c = 0; c < device::kTableChannels; ++c) {
            if (table_[c].state != device::kEntryPresent)
                continue;
            if (!message.empty())
                message += u"\n";
            // One line per present channel: the channel label, its letter (B for channel 1) and
            // the sensor name.
            message += kChannelLine + std::u16string(1, char16_t(u'A' + c)) + u"-" +
                       std::u16string(platform::FieldView(table_[c].sensorName));
        }
        // No present channel, or a failed detection, gives the sensors-gone alert instead.
        message = message.empty() ? std::u16string(kSensorsGone) : message + u"\n" + kSensorsConnected;
    } else {
        message = kSensorsGone;
    }
    host::Alert(message, host::kAlertInfo);
    return 1;
}

int WorkbookSession::Snapshot(int32_t channel, int32_t row, int32_t column)
{
    // Only a closed device or a channel outside the table returns 0.
    if (open_ != 1 || channel < 0 || channel >= device::kTableChannels)
        return 0;
    const device::SensorTableEntry& entry = table_[channel];
    float values[device::kMaxQuantities] = {};
    // At least one quantity is asked for even when the entry reports none.
    const int quantities = std::clamp(entry.quantityCount, 1, device::kMaxQuantities);
    // An absent sensor or a failed read still returns 1, leaving the cell unchanged.
    if (entry.state != device::kEntryPresent || device::CorvikApiReadSnapshot(channel, values, quantities) != 1)
        return 1;
    const std::u16string text = SnapshotText(lineCounter_, channel, values, entry.quantityCount, entry);
    // An empty text writes nothing.
    if (!text.empty())
        host::SetCellText(row, column, text);
    return 1;
}

void WorkbookSession::CloseSnapshotDialogFirst()
{
    // The one-second wait follows only when a window was actually closed.
    if (Dialogs().CloseSnapshotDialog())
        platform::SleepMs(kDialogCloseWaitMs);
}

int WorkbookSession::SnapshotToCell()
{
    CloseSnapshotDialogFirst();
    if (Init() != 1)
        return 0;
    // Detection is redone when the link reports a change or nothing has been detected since Init
    // or a dialog cleared detected_; a successful one restarts the header count.
    if ((device::CorvikApiIsLinked() == 1 || detected_ == 0) && device::CorvikApiDetectSensors(table_) == 1) {
        detected_ = 1;
        headerCounter_ = 0;
    }
    // Counts 0, 1 and 2 after a detection write headers; later calls only refresh values.
    if (headerCounter_++ < kHeaderCalls && detected_ == 1) {
        host::ClearCells(kValueRow, kHeaderRow, kFirstDataColumn, kLastHeaderColumn);
        int column = 0;
        // Present channels take consecutive columns from column 2, one per quantity: channel A
        // with two quantities and channel C with one use columns 2-3 and 4.
        for (int c = 0; c < device::kTableChannels; ++c) {
            const device::SensorTableEntry& entry = table_[c];
            if (entry.state != device::kEntryPresent)
                continue;
            for (int r = 0; r < entry.quantityCount; ++r)
                host::SetCellText(kHeaderRow, column + r + kFirstDataColumn, HeaderText(entry, r));
            column += entry.quantityCount;
        }
    }
    // Each present channel keeps the columns of its headers, whether or not it gives values now.
    int column = 0;
    for (int c = 0; c < device::kTableChannels; ++c) {
        const device::SensorTableEntry& entry = table_[c];
        if (entry.state != device::kEntryPresent)
            continue;
        float values[device::kMaxQuantities] = {};
        // The loop still advances by the unclamped quantityCount, as the header loop does, so each
        // value lands under its header.
        const int quantities = std::clamp(entry.quantityCount, 0, device::kMaxQuantities);
        if (quantities > 0 && !IsCable(entry) && device::CorvikApiReadSnapshot(c, values, quantities) == 1) {
            for (int q = 0; q < quantities; ++q)
                host::SetCell(kValueRow, column + q + kFirstDataColumn, RoundToDecimals(values[q], entry.decimals[q][device::kShownUnit]));
        }
        column += entry.quantityCount;
    }
    return 1;
}

int WorkbookSession::MeasureDialog()
{
    CloseSnapshotDialogFirst();
    // A failed Init returns 1, as a confirmed dialog does; only a cancelled dialog gives 0.
    if (Init() != 1)
        return 1;
    // Clearing detected_ makes the next SnapshotToCell detect again.
    detected_ = 0;
    return Dialogs().RunMeasureDialog() == kDialogOk ? 1 : 0;
}

int WorkbookSession::SnapshotDialog()
{
    // detected_ is cleared even when Init then fails.
    detected_ = 0;
    if (Init() != 1)
        return 1;
    // Any open window is replaced by a new one with no parent host window.
    Dialogs().CloseSnapshotDialog();
    Dialogs().ShowSnapshotDialog(0);
    return 1;
}

int WorkbookSession::AnalyzeDialog()
{
    // Shows the lines of the last successful analysis, an empty list before the first.
    Dialogs().ShowAnalysisDetail(analysisLines_);
    return 1;
}

int WorkbookSession::AnalyzeData(int32_t first, int32_t last, int32_t n, int32_t kind, int32_t column,
                                 const double* x, const double* y, char* out)
{
    AnalysisRequest request;
    request.kind = kind;
    // The curve dialog may turn a polynomial request into another kind: orderIndex 2 gives order
    // 5, and curve 2 with exponentialModel 1 gives the offset exponential.
    if (kind == kAnalysisPolynomial) {
        CurveChoice choice;
        if (Dialogs().RunCurveSelect(choice) != kDialogOk)
            return 0;
        switch (choice.curve) {
        case 0: request.order = choice.orderIndex + 3; break;
        case 1: request.kind = kAnalysisLogarithmic; break;
        case 2: request.kind = choice.exponentialModel == 1 ? kAnalysisExponentialOffset : kAnalysisExponential; break;
        case 3: request.kind = kAnalysisPower; break;
        // An unknown curve keeps the polynomial kind with order 0.
        default: request.order = 0; break;
        }
    } else if (kind == kAnalysisIntegral) {
        // A cancelled model dialog returns 0 with no alert and leaves the kept lines alone.
        if (Dialogs().RunIntegralModel(request.method) != kDialogOk)
            return 0;
    } else if (kind == kAnalysisDerivative) {
        if (Dialogs().RunDerivativeModel(request.method) != kDialogOk)
            return 0;
    }
    // A refused analysis leaves the last good one's lines for the result window.
    const auto refuse = [this](std::u16string reason) {
        if (!analysisLines_.empty())
            reason += u"\n" + LanguageText(kLastAnalysisKeptText);
        host::Alert(reason, host::kAlertWarning);
        return 0;
    };
    if (column < 0)
        return refuse(LanguageText(kNoColumnText));
    if (!x || !y || n < 2)
        return refuse(LanguageText(kNoPointsText));
    request.first = first;
    request.last = last;
    request.x.resize(size_t(n));
    request.y.resize(size_t(n));
    // Past the float range a value would become an infinity: the analysis refuses it.
    const auto toFloat = [](double v) {
        // A NaN fails the comparison too, so it also becomes an infinity and is refused.
        return std::abs(v) <= double(std::numeric_limits<float>::max()) ? float(v) : std::numeric_limits<float>::infinity();
    };
    std::transform(x, x + n, request.x.begin(), toFloat);
    std::transform(y, y + n, request.y.begin(), toFloat);
    AnalysisOutcome outcome = RunAnalysis(request, LanguageText);
    if (!outcome.ok)
        return refuse(outcome.reason);
    // Only a success replaces the kept lines.
    analysisLines_ = outcome.lines;
    // Fitted values of points first..last go to rows 3 + first onward: first 0 and last 9 fill
    // rows 3 to 12.
    WriteColumn(kAnalysisFirstRow + first, column, outcome.fitted.data() + first, last - first + 1);
    if (out) {
        const std::u16string text = JoinLines(analysisLines_);
        // The size handed over is twice the text's UTF-16 length.
        CopyToCodePage(text, out, 2 * text.size());
    }
    return 1;
}

void WorkbookSession::Close()
{
    // Each flag is cleared only where it was set, so a second Close does nothing.
    if (reading_ == 1) {
        device::CorvikApiStopSampling();
        reading_ = 0;
    }
    if (open_ == 1) {
        device::CorvikApiClose();
        open_ = 0;
    }
}

}  // namespace addin
