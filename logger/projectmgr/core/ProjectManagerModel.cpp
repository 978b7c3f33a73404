/*
 * Answers the project manager screen's questions about the open project and carries out its edits,
 * working on the live records: the head record held by the project file and the measurement
 * screen's experiment block. Data sets count only while their inUse is non-zero, and analysis sets
 * only while theirs is exactly 1, so a key pointing at a removed entry finds nothing. Renames,
 * note resets and deletions write into those records, and each deletion ends with a save of the
 * working copy. Data-set deletion goes through a RunModel of its own, built over a channel source
 * that reports no sensor.
 */
#include "logger/projectmgr/core/ProjectManagerModel.h"

#include <algorithm>

#include "platform/Text.h"

namespace projectmgr {

namespace {

using project::ProjectResult;

// Deleting a data set needs no sensor: the run model's deletion reads none.
class NoSensor : public project::ChannelSetupSource {
public:
    // Every channel reads as absent: no state image, not connected, rate 0.
    const project::ChannelStateImage* ChannelState(int) const override { return nullptr; }
    bool IsChannelConnected(int) const override { return false; }
    int32_t DefaultChannelRate(int) const override { return 0; }
};

// Only the three note kinds count; a project, data set or analysis item edits a note but is not
// one.
bool IsNoteItem(ItemKind kind)
{
    return kind == ItemKind::ProjectNote || kind == ItemKind::DataSetNote || kind == ItemKind::AnalysisNote;
}

}  // namespace

// runs_ takes *noSensor_, so noSensor_ must be declared before runs_ in the class; it is, and it
// is built first.
ProjectManagerModel::ProjectManagerModel(project::ProjectFile& project, project::ExperimentBlock& block)
    : project_(project),
      block_(block),
      noSensor_(std::make_unique<NoSensor>()),
      runs_(std::make_unique<project::RunModel>(block, project, *noSensor_, project::RunModelHooks{}, u""))
{
}

ProjectManagerModel::~ProjectManagerModel() = default;

// The graph text is the label shown for graph rows; the head comes from the project record and the
// sets from block_.
std::vector<TreeItem> ProjectManagerModel::Tree(std::u16string_view graphText) const
{
    return BuildProjectTree(project_.Record(), block_, graphText);
}

project::DataSetRecord* ProjectManagerModel::RecordedSet(int k)
{
    // A slot that exists but is not in use reads as null, the same as a slot outside the block.
    project::DataSetRecord* record = project::RecordAt(block_, k);
    return record && record->inUse != 0 ? record : nullptr;
}

const project::DataSetRecord* ProjectManagerModel::RecordedSet(int k) const
{
    const project::DataSetRecord* record = project::RecordAt(block_, k);
    return record && record->inUse != 0 ? record : nullptr;
}

project::AnalysisSettings* ProjectManagerModel::Analysis(const ItemKey& key)
{
    project::DataSetRecord* record = RecordedSet(key.dataSet);
    // Without a recorded data set there is nothing to look up, so an analysis under a deleted set
    // is null too.
    project::AnalysisSettings* settings = record ? project::SettingsAt(*record, key.graph, key.set) : nullptr;
    return settings && settings->inUse == 1 ? settings : nullptr;
}

const project::AnalysisSettings* ProjectManagerModel::Analysis(const ItemKey& key) const
{
    // The lookup itself changes nothing; the cast only lets the const overload reuse it.
    return const_cast<ProjectManagerModel*>(this)->Analysis(key);
}

bool ProjectManagerModel::IsBlankLabel(std::u16string_view text)
{
    // std::all_of holds on an empty range, so an empty text counts as blank.
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; });
}

bool ProjectManagerModel::ApplyLabel(const ItemKey& key, std::u16string_view text)
{
    // A blank text is turned down before any record is touched, so nothing is changed.
    if (IsBlankLabel(text))
        return false;
    project::ProjectRecord& head = project_.Record();
    switch (key.kind) {
    case ItemKind::Project:
        platform::CopyToFullField(head.title, text);
        return true;
    case ItemKind::DataSet:
        if (project::DataSetRecord* record = RecordedSet(key.dataSet)) {
            platform::CopyToFullField(record->title, text);
            return true;
        }
        return false;
    case ItemKind::Analysis:
        if (project::AnalysisSettings* settings = Analysis(key)) {
            platform::CopyToFullField(settings->setName, text);
            return true;
        }
        return false;
    case ItemKind::ProjectNote:
    case ItemKind::DataSetNote:
    case ItemKind::AnalysisNote:
        if (project::NoteRecord* note = NoteOf(key)) {
            platform::CopyToFullField(note->title, text);
            return true;
        }
        return false;
    case ItemKind::Graph:
    case ItemKind::None:
        return false;
    }
    // Reached only for a kind value outside the enumerators.
    return false;
}

project::NoteRecord* ProjectManagerModel::NoteOf(const ItemKey& key)
{
    switch (key.kind) {
    case ItemKind::Project:
    case ItemKind::ProjectNote:
        // The project item and its note share one record: the head's note.
        return &project_.Record().note;
    case ItemKind::DataSet:
    case ItemKind::DataSetNote:
        if (project::DataSetRecord* record = RecordedSet(key.dataSet))
            return &record->note;
        return nullptr;
    case ItemKind::Analysis:
    case ItemKind::AnalysisNote:
        if (project::AnalysisSettings* settings = Analysis(key))
            return &settings->memo;
        return nullptr;
    case ItemKind::Graph:
    case ItemKind::None:
        return nullptr;
    }
    return nullptr;
}

DeleteKind ProjectManagerModel::DeleteKindOf(const ItemKey& key) const
{
    if (key.kind == ItemKind::DataSet)
        return RecordedSet(key.dataSet) ? DeleteKind::DataSet : DeleteKind::Nothing;
    if (IsNoteItem(key.kind))
        return const_cast<ProjectManagerModel*>(this)->NoteOf(key) ? DeleteKind::Note : DeleteKind::Nothing;
    return DeleteKind::Nothing;
}

std::u16string ProjectManagerModel::DeleteSubject(const ItemKey& key) const
{
    if (key.kind == ItemKind::DataSet) {
        const project::DataSetRecord* record = RecordedSet(key.dataSet);
        return record ? std::u16string(project::RunTitle(*record)) : std::u16string();
    }
    const project::NoteRecord* note = IsNoteItem(key.kind) ? const_cast<ProjectManagerModel*>(this)->NoteOf(key) : nullptr;
    return note ? std::u16string(project::NoteTitle(*note)) : std::u16string();
}

ProjectResult ProjectManagerModel::Delete(const ItemKey& key)
{
    // Nothing still reaches SaveWorking, so a deletion of an unknown key saves the working copy as
    // well.
    switch (DeleteKindOf(key)) {
    case DeleteKind::DataSet: {
        const int result = runs_->DeleteRun(key.dataSet);
        // A failed store is reported as an I/O error, with no save afterwards.
        if (result == project::kRunStoreFailed)
            return ProjectResult::IoError;
        // With no set left nothing was loaded: the measurement screen is told by a load all the
        // same, so that it no longer shows the deleted set.
        if (result != project::kRunDone) {
            if (const ProjectResult loaded = project_.LoadProject(); loaded != ProjectResult::Ok)
                return loaded;
        }
        break;
    }
    case DeleteKind::Note:
        project::InitNoteRecord(*NoteOf(key));
        break;
    case DeleteKind::Nothing:
        break;
    }
    return SaveWorking();
}

bool ProjectManagerModel::HasData() const
{
    // A run the working copy could not take is not in the record yet, and is data all the same.
    return project::AnyRunInUse(project_.Record().block) || project_.HoldsRun();
}

bool ProjectManagerModel::WouldDiscard() const
{
    return project::AnyRunInUse(block_) || !project::NoteText(project_.Record().note).empty();
}

ProjectResult ProjectManagerModel::NewProject(std::u16string_view title, const project::ProjectTime& time)
{
    // When making the project fails, its result is returned and no load follows.
    if (const ProjectResult made = project_.NewProject(title, time); made != ProjectResult::Ok)
        return made;
    return project_.LoadProject();
}

ProjectResult ProjectManagerModel::Open(const std::string& path)
{
    return project_.OpenProject(path);
}

std::string ProjectManagerModel::DefaultFileName(std::string_view extension, std::u16string_view fallback) const
{
    // For example, the title "Run/1" with "csv" gives "Run_1.csv".
    return SafeFileStem(platform::FieldView(project_.Record().title), fallback) + "." + std::string(extension);
}

std::string SafeFileStem(std::u16string_view title, std::u16string_view fallback)
{
    auto clean = [](std::u16string_view text) {
        std::u16string safe(text);
        for (char16_t& c : safe) {
            // Codes below 0x20 and 0x7F are ASCII control characters; '/' would split the name
            // into a folder path.
            if (c == u'/' || c < 0x20 || c == 0x7F)
                c = u'_';
        }
        return safe;
    };
    std::u16string stem = clean(title);
    // The fallback is cleaned the same way; if it is blank as well, "project" is used, so the stem
    // is never empty.
    if (stem.empty() || stem == u"." || stem == u"..")
        stem = clean(fallback);
    if (stem.empty() || stem == u"." || stem == u"..")
        stem = u"project";
    return platform::Utf16ToUtf8(stem);
}

}  // namespace projectmgr
