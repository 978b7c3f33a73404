/*
 * Builds CSV export jobs in two phases. TakeCsvSnapshot first makes sure the current set's newest
 * samples are kept, then uses a DataSetWalk to make each in-use data set current in turn and
 * copies its channels into a CsvDataSet, calling OwnData on each before the next set is loaded
 * over the shared sample arrays. Once every set is copied, the walk puts the remembered set back.
 * WriteCsvFiles then writes the pending jobs one by one, reporting progress by file and row and
 * checking a cancel flag. CurrentCsvDataSet is also used by the HTML report on whichever set is
 * current.
 */
#include "logger/export/core/CsvSnapshot.h"

#include "logger/export/core/CsvText.h"
#include "logger/export/core/DataSetWalk.h"
#include "logger/export/core/ExportNames.h"
#include "platform/Text.h"

namespace exporting {

namespace {

// Text id and length limit of the sample-number column heading, read from sources.texts.
constexpr int kSampleHeadingId = 2211;
constexpr int kSampleHeadingLength = 32;
// Series c + 4v: a sensor gives at most four values a sample.
constexpr int kValueNumbers = 4;

// A null array or a count of zero or less gives an empty span, so such a series adds no rows
// instead of an invalid view.
std::span<const float> Points(const float* data, int32_t count)
{
    return data && count > 0 ? std::span<const float>(data, size_t(count)) : std::span<const float>{};
}

}  // namespace

// Reads the sample arrays of whichever set is current, so index must be the current set; it
// returns null only when index names no record. A channel is taken when it was recorded and has
// stored entries. Value v of channel c is series c + kChannelCount·v, so channel 1 looks at series
// 1, 1+N, 1+2N and 1+3N for N channels. A series is skipped when it has no data or lacks either
// array.
std::unique_ptr<CsvDataSet> CurrentCsvDataSet(const CsvSources& sources, int index)
{
    const project::DataSetRecord* record = project::RecordAt(sources.block, index);
    if (record == nullptr)
        return nullptr;
    const project::ProjectRecord& head = sources.head;
    auto data = std::make_unique<CsvDataSet>();
    data->dataSet = index;
    data->projectTitle = std::u16string(platform::FieldView(head.title));
    data->runTitle = std::u16string(project::RunTitle(*record));
    data->year = head.year;
    data->month = head.month;
    data->day = head.day;
    data->perChannelRates = record->perChannelRates == 1;
    data->sampleHeading = sources.texts.String(kSampleHeadingId, kSampleHeadingLength);

    for (int c = 0; c < project::kChannelCount; ++c) {
        CsvChannel& channel = data->channels[size_t(c)];
        if (record->channelRecorded[c] != 1 || project::StoredEntryCount(*record, c) == 0)
            continue;
        for (int v = 0; v < kValueNumbers; ++v) {
            const project::RunSeries series = sources.series.Series(c + project::kChannelCount * v);
            if (!series.hasData || !series.values || !series.times)
                continue;
            // The first value found for a channel supplies the channel's time column and its
            // heading; later values of that channel share those times.
            if (channel.values.empty()) {
                channel.times = Points(series.times, series.count);
                channel.timeHeading = series.xTitle;
            }
            channel.values.push_back({Points(series.values, series.count), series.name,
                                      sources.units.Unit(*record, c, v).decimals});
        }
        // A recorded channel whose series all lacked data is not exported.
        channel.exported = !channel.values.empty();
        // Untimed runs count samples; timed ones stamp the period's multiples.
        const int32_t period = data->perChannelRates ? record->channelPeriod[c] : record->period;
        channel.timeDecimals = record->mode == project::kRunTimed ? csv::TimeDecimals(period) : 0;
        // Only the lowest-numbered exported channel sets timeChannel, because later ones find it
        // already set.
        if (channel.exported && data->timeChannel < 0)
            data->timeChannel = c;
    }
    return data;
}

// Creates one job per in-use set, in set order. In service mode every job is Suppressed, so no set
// is visited and the walk's Finish reloads nothing.
CsvSnapshot TakeCsvSnapshot(const CsvSources& sources, const std::string& chosenPath, bool serviceMode)
{
    CsvSnapshot snapshot;
    // The current set's newest samples must be in the working copy before any other set is
    // brought back over them, or held by it in memory when it could not take them.
    if (!CurrentSetKept(sources.store)) {
        snapshot.result = CsvResult::SaveFailed;
        return snapshot;
    }
    const ExportName name = SplitExportName(chosenPath);
    for (int k = 0; k < project::kRunCount; ++k) {
        if (sources.block.records[k].inUse != 0)
            snapshot.files.push_back({k, NumberedPath(name.folder, name.stem, DataSetSuffix(k), ".csv"),
                                      serviceMode ? CsvResult::Suppressed : CsvResult::Pending, nullptr});
    }
    DataSetWalk walk(sources.block, sources.store);
    for (CsvFileJob& file : snapshot.files) {
        if (file.result != CsvResult::Pending)
            continue;
        // Visit has already left no set current. The remaining sets are still tried.
        if (walk.Visit(file.dataSet) != project::ProjectResult::Ok) {
            file.result = CsvResult::LoadFailed;
            continue;
        }
        file.data = CurrentCsvDataSet(sources, file.dataSet);
        // The copy must own its data before the next Visit loads another set into the arrays its
        // spans point at.
        file.data->OwnData();
    }
    // Restoring here reports the result to the caller instead of leaving it to the walk's
    // destructor.
    snapshot.restore = walk.Finish();
    return snapshot;
}

// Returns one result per job, in order, including jobs that were never pending. Each written job's
// data is released as soon as its file is done.
std::vector<CsvFileResult> WriteCsvFiles(CsvSnapshot& snapshot, const CsvProgressFn& progress,
                                         const std::atomic<bool>& cancel)
{
    std::vector<CsvFileResult> results;
    const int files = int(snapshot.files.size());
    for (int i = 0; i < files; ++i) {
        CsvFileJob& file = snapshot.files[size_t(i)];
        if (file.result == CsvResult::Pending && file.data) {
            // The total row count for progress comes from the same layout the writer uses.
            CsvProgress at{i, files, 0, BuildCsvLayout(*file.data).rowCount};
            if (progress)
                progress(at);
            const auto onRows = [&](int64_t rows) {
                at.rowsDone = rows;
                if (progress)
                    progress(at);
            };
            // Cancel is checked before each file and is also passed into the writer. Once it is
            // set, every later pending file is reported as Cancelled without being opened.
            file.result = cancel.load(std::memory_order_acquire) ? CsvResult::Cancelled
                                                                  : WriteCsvFile(*file.data, file.path, onRows, &cancel);
            file.data.reset();
        }
        results.push_back({file.dataSet, file.path, file.result});
    }
    return results;
}

}  // namespace exporting
