#include "logger/export/ChartReportPictures.h"

#include <array>

#include <QImage>
#include <QString>

#include "logger/analysis/GraphChartBinding.h"

namespace exporting {

bool ChartReportPictures::Save(uikit::CNIXYChart& chart, const std::string& path)
{
    chart.Redraw();
    const QImage* picture = chart.GetMemoryDC();
    if (!picture)
        return false;
    return chart.SaveBitmapFile(QString::fromStdString(path), picture, picture->width(), picture->height(), nullptr) ==
           1;
}

bool ChartReportPictures::SaveMeasurementPicture(const project::DataSetRecord&, const std::string& path)
{
    return Save(measurement_, path);
}

// The picture of one analysis set, which the model has just run as the current set of `graph`:
// the graph's data with that set's result and notes alone, and its range marked as the screen
// marks a selection, so each set's picture shows its own analysis.
bool ChartReportPictures::SaveAnalysisPicture(project::DataSetRecord& record, int graph, int set, const std::string& path)
{
    project::AnalysisGraphRecord* graphRecord = project::AnalysisGraphAt(record, graph);
    const project::AnalysisSettings* settings = project::SettingsAt(record, graph, set);
    if (!graphRecord || !settings || model_.Record() != &record)
        return false;
    analysis_.Attach(owner_, analysisSize_.width(), analysisSize_.height());
    analysis::GraphPresentation p = model_.Presentation(graph);
    const int own = project::ResultSeriesFor(graph, set);
    std::erase_if(p.shown, [own](const analysis::SeriesPresentation& shown) {
        return !project::IsDataSeries(shown.series) && shown.series != own;
    });
    std::array<project::GraphNote, project::kGraphNoteCount> notes{};
    int count = 0;
    for (int i = 0; i < project::NoteCountOf(*graphRecord); ++i) {
        const project::GraphNote& note = graphRecord->notes[i];
        if (note.resultLink == 0 || note.resultLink == own)
            notes[size_t(count++)] = note;
    }
    p.noteCount = count;
    analysis::ApplyGraphPresentation(p, analysis_, notes.data(), closeBox_);
    float first = 0.0f;
    float last = 0.0f;
    if (model_.CurrentRangeEnds(first, last))
        analysis_.SetZoomRange(settings->ySeries, first, last);
    else
        analysis_.SetZoomRect(0, 0, 0, 0, 0);
    const bool saved = Save(analysis_, path);
    // The notes were lent for this picture only.
    analysis_.SetNotes(0, nullptr, nullptr);
    analysis_.SetZoomRect(0, 0, 0, 0, 0);
    return saved;
}

}  // namespace exporting
