/*
 * Shows the working project as a tree, with skinned buttons and a pop-up menu that create, open,
 * save, export and report on it. Each action asks Model() first, which rebuilds the
 * ProjectManagerModel whenever the experiment source hands over a different project or data block
 * and drops it when either is missing. Results reach the user only through Present, so the screen
 * services can replace the message boxes, and likewise the file chooser, note editor and options.
 * CSV export runs on a worker job that a timer-polled progress box follows; the HTML report is
 * written on the UI thread. The constructor loads skin, controls and menu before it starts the
 * empty project and fills the tree.
 */
#include "logger/projectmgr/CProjectMgrDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>

#include "devicelink/sensor/CNI2CSensor.h"
#include "logger/export/core/CsvExportJob.h"
#include "logger/export/core/CsvSnapshot.h"
#include "logger/export/core/ExportMessages.h"
#include "logger/export/core/HtmlReport.h"
#include "logger/project/ProjectFile.h"
#include "uikit/button/CButtonST.h"
#include "uikit/button/SkinButtons.h"
#include "uikit/common/ExperimentSource.h"
#include "uikit/events/ScreenEvent.h"
#include "uikit/events/ScreenMessages.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/resources/FontMap.h"
#include "uikit/resources/ResourceModule.h"
#include "uikit/tree/CTreeCtrlEx.h"
#include "uikit/tree/CTreeEditor.h"

namespace projectmgr {

namespace {

using project::ProjectResult;

// Skin.
constexpr int kBodyBitmap = 2003;
constexpr int kHeadBitmap = 12510;
constexpr int kBandBitmap = 12511;
constexpr int kCornerBitmap = 12512;
constexpr int kVersionPlateBitmap = 12513;
constexpr int kNamePlateBitmap = 2207;
// The tree starts below this band, and a periodic redraw repaints only this strip.
constexpr int kBandHeight = 55;
// The corner picture sits this far in from the right edge, or from kWidth when the widget is no
// wider.
constexpr int kCornerWidth = 126;
constexpr int kFontHeight = 20;
// Packed colour handed to DrawTextInRect for every painted label and version line.
constexpr uint32_t kTextColour = 0x641919;

// Buttons: four along the top band, the tree's own down the left edge beside it; the disabled
// picture also serves focus.
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 44;
// Each entry is an id, a rectangle and four picture ids. The top row steps 64 from x 280 (280 + 60
// = 340, so a 4 px gap before 344); the left column steps 64 from y 64.
constexpr uikit::SkinButtonSpec kButtons[] = {
    {CProjectMgrDlg::kMainMenu, {280, 4, kButtonWidth, kButtonHeight}, {2103, 2105, 2104, 2104}},
    {CProjectMgrDlg::kFileMenu, {344, 4, kButtonWidth, kButtonHeight}, {2100, 2102, 2101, 2101}},
    {CProjectMgrDlg::kQuickStart, {408, 4, kButtonWidth, kButtonHeight}, {2126, 2125, 2127, 2127}},
    {CProjectMgrDlg::kNote, {472, 4, kButtonWidth, kButtonHeight}, {2108, 2090, 2109, 2109}},
    {CProjectMgrDlg::kDelete, {4, 64, kButtonWidth, kButtonHeight}, {2097, 2099, 2098, 2098}},
    {CProjectMgrDlg::kRename, {4, 128, kButtonWidth, kButtonHeight}, {2347, 2342, 2346, 2346}},
    {CProjectMgrDlg::kSpare, {4, 192, kButtonWidth, kButtonHeight}, {2344, 2345, 2343, 2343}},
};
// Spans x 68 to 400 (width 332), just right of the left button column that ends at 4 + 60 = 64,
// and 600 - 55 = 545 high below the band.
constexpr QRect kTreeRect{68, kBandHeight, 400 - 68, 600 - kBandHeight};
constexpr QRect kAuthorRect{500, 60, 280, 24};
constexpr QRect kSchoolRect{500, 90, 280, 24};
// The menu opens here when the file button is pressed; kKeyMenuX/Y are used when the Down key
// opens it. Both are in widget coordinates.
constexpr int kMenuX = 68;
constexpr int kMenuY = 48;
constexpr int kKeyMenuX = 30;
constexpr int kKeyMenuY = 24;

// Buffer size handed to LoadText; the line edits take one less, 255 characters.
constexpr int kTextChars = 256;
// The default project title is loaded with one more than this, 65.
constexpr int kProjectTitleChars = 64;
constexpr int kCancelText = 2035;

// The program's name and build, as the screen has always shown them.
const char* const kVersionLines[] = {"Plovex Logger", "V2.19", "Program ver : Sep 13 2013"};

// Model labels are UTF-16 views; the length is passed, so the view need not end in a null.
QString FromU16(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }

// Falls back to the home folder when Qt reports no documents location or that folder does not
// exist.
QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

// The program runs full screen on a touch screen: the dialog covers the program's window.
QString RunFileDialog(QWidget* owner, const shell::FileRequest& request)
{
    QFileDialog dialog(owner, request.title, request.folder);
    // The built-in Qt dialog is a widget, so it can be given the program window's geometry below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Replacing a file is asked through the program's own message box.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.suffix);
    dialog.selectFile(request.fileName);
    // The dialog is sized to cover the owner's window; with no owner it keeps its own size.
    if (QWidget* window = owner ? owner->window() : nullptr)
        dialog.setGeometry(window->geometry());
    // A cancelled dialog or an empty selection gives an empty string, which every caller reads as
    // "stop".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

// Each service may be empty; the members that use them fall back to the built-in box or dialog, or
// do nothing for the note editor and options.
CProjectMgrDlg::CProjectMgrDlg(QWidget* rootWindow, const shell::ScreenServices& services)
    : QWidget(rootWindow),
      present_(services.present),
      chooseFile_(services.chooseFile),
      editNote_(services.editNote),
      runOptions_(services.runOptions)
{
    // paintEvent fills the whole rectangle white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(0, 0, kWidth, kHeight);
    hide();
    // font_ is made before the controls and menu, which all copy it.
    font_ = uikit::MakeFont(QStringLiteral("Malgun Gothic"), kFontHeight, false);
    LoadSkin();
    CreateControls();
    BuildMenu();

    // Every run of the program starts with an empty working project.
    if (ProjectManagerModel* model = Model()) {
        // A failure here is reported like any later New command, with the new-project operation
        // text.
        Check(Operation::NewProject,
              model->NewProject(LoadText(kTextNewProjectTitle, kProjectTitleChars + 1).toStdU16String(),
                                project::LocalProjectTime()));
    }
    FillTree();
    // Registers this widget in the projects slot; ready_ is set only after everything above is in
    // place.
    SetScreen(uikit::kSlotProjects, this);
    ready_ = true;
}

CProjectMgrDlg::~CProjectMgrDlg()
{
    // CSV files still being written are finished before the screen goes.
    if (csvJob_)
        csvJob_->Wait();
}

// Every picture comes from the shared bitmap module; paintEvent skips the band tiling when its
// picture is null.
void CProjectMgrDlg::LoadSkin()
{
    uikit::ResourceModule& bitmaps = uikit::BitmapModule();
    head_ = bitmaps.Bitmap(kHeadBitmap);
    band_ = bitmaps.Bitmap(kBandBitmap);
    corner_ = bitmaps.Bitmap(kCornerBitmap);
    body_ = bitmaps.Bitmap(kBodyBitmap);
    namePlate_ = bitmaps.Bitmap(kNamePlateBitmap);
    versionPlate_ = bitmaps.Bitmap(kVersionPlateBitmap);
}

// Both the normal and the pressed background take the same lifted palette colour. The button takes
// no focus so the dialog keeps the keyboard for the Down key, and its click hands the spec's id to
// Click. buttons_ is keyed by id, so a repeated id would replace the earlier button in the map.
uikit::CButtonST* CProjectMgrDlg::MakeButton(const uikit::SkinButtonSpec& spec)
{
    const uint32_t face = uikit::LiftedButtonFace(QApplication::palette().color(QPalette::Button));
    uikit::CButtonST* button = uikit::MakeSkinButton(this, spec);
    button->SetColor(uikit::CButtonST::kColourPressedBackground, face, false);
    button->SetColor(uikit::CButtonST::kColourBackground, face, false);
    button->setFocusPolicy(Qt::NoFocus);
    const int id = spec.id;
    connect(button, &uikit::CButtonST::clicked, this, [this, id] { Click(id); });
    buttons_[id] = button;
    return button;
}

void CProjectMgrDlg::CreateControls()
{
    for (const uikit::SkinButtonSpec& spec : kButtons)
        MakeButton(spec);
    // The spare button has no command: a button that does nothing is not shown.
    buttons_[kSpare]->hide();

    // Walks pointers to both members so the two edits share one setup and get created in place.
    for (QLineEdit** edit : {&author_, &school_}) {
        *edit = new QLineEdit(this);
        (*edit)->setFont(font_);
        // A light frame shows where to type on the white plate.
        (*edit)->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C5CEDC; border-radius: 3px; "
                                              "padding: 0 4px; background: white; color: #191964; }"));
        (*edit)->setMaxLength(kTextChars - 1);
    }
    // Each control's name is its numeric id as text.
    author_->setObjectName(QString::number(kAuthor));
    author_->setGeometry(kAuthorRect);
    school_->setObjectName(QString::number(kSchool));
    school_->setGeometry(kSchoolRect);

    treePanel_ = new uikit::CTreeEditor(this);
    treePanel_->setObjectName(QString::number(kTree));
    treePanel_->setGeometry(kTreeRect);
    uikit::CTreeCtrlEx& tree = treePanel_->Tree();
    tree.setFont(font_);
    tree.setFrameShape(QFrame::NoFrame);
    // The tree's images come from a separate bitmap file in the data directory; if it fails to
    // load, the tree shows no images.
    uikit::ResourceModule pictures(
        QDir(GetDataDirectory()).filePath(QString::fromLatin1(uikit::kProgramBitmapsName)));
    if (pictures.Load())
        tree.SetImageStrip(pictures.Bitmap(kTreeImageStrip), 16, uikit::kSkinKey);
}

// Builds New, Open, Save, an "other" submenu for CSV and HTML, a separator, then Options.
void CProjectMgrDlg::BuildMenu()
{
    menu_ = new QMenu(this);
    menu_->setFont(font_);
    // Items tall enough for a finger. A style sheet that shapes the items draws them itself, so
    // the item the arrow keys or the pointer are on needs its own look, or none is seen.
    menu_->setStyleSheet(QStringLiteral("QMenu::item { padding: 8px 28px 8px 16px; }"
                                        "QMenu::item:selected { background-color: #2f5c96; color: white; }"
                                        "QMenu::item:disabled { color: gray; }"
                                        "QMenu::separator { height: 1px; background: #b0b8c8; margin: 4px 8px; }"));
    // Every action keeps its command id in its data and sends it to RunCommand when triggered.
    auto add = [this](QMenu* menu, int textId, int command) {
        QAction* action = menu->addAction(LoadText(textId, kTextChars));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    };
    add(menu_, kTextMenuNew, kNewProject);
    add(menu_, kTextMenuOpen, kOpen);
    add(menu_, kTextMenuSave, kSave);
    QMenu* other = menu_->addMenu(LoadText(kTextMenuSaveOther, kTextChars));
    other->setFont(font_);
    // The submenu gets the top menu's font and style set on it directly.
    other->setStyleSheet(menu_->styleSheet());
    add(other, kTextMenuCsv, kExportCsv);
    add(other, kTextMenuHtml, kReport);
    menu_->addSeparator();
    add(menu_, kTextMenuOptions, kOptions);
}

void CProjectMgrDlg::ShowMenuAt(int x, int y)
{
    // popup returns at once; the chosen action arrives later through RunCommand.
    menu_->popup(mapToGlobal(QPoint(x, y)));
}

// A pointer returned here is destroyed by a later call that finds a different or missing project
// or block, so callers should not hold it across such calls. Members that use model_ directly rely
// on an earlier call having returned non-null.
ProjectManagerModel* CProjectMgrDlg::Model()
{
    uikit::ExperimentSource* source = GetExperimentSource();
    project::ProjectFile* project = source ? source->WorkingProject() : nullptr;
    project::ExperimentBlock* block = source ? source->ExperimentData() : nullptr;
    if (!project || !block) {
        model_.reset();
        return nullptr;
    }
    if (!model_ || &model_->Project() != project || &model_->Block() != block)
        model_ = std::make_unique<ProjectManagerModel>(*project, *block);
    return model_.get();
}

uikit::CTreeCtrlEx& CProjectMgrDlg::Tree() const
{
    return treePanel_->Tree();
}

uikit::CButtonST* CProjectMgrDlg::Button(int id) const
{
    const auto it = buttons_.find(id);
    // Gives null for an id that has no button.
    return it != buttons_.end() ? it->second : nullptr;
}

void CProjectMgrDlg::SaveProject()
{
    // A run the working copy cannot take was told when it ended, and is kept in memory.
    if (ProjectManagerModel* model = Model()) {
        // The save runs in all cases; only its report is skipped while a run is held.
        if (const ProjectResult saved = model->SaveWorking(); !model->Project().HoldsRun())
            Check(Operation::Save, saved);
    }
}

// ---- The tree.

void CProjectMgrDlg::RebuildProjectTree()
{
    // Every change made through the tree goes through here: the working copy is saved first, then
    // the tree is refilled from the model.
    if (ProjectManagerModel* model = Model()) {
        // While a run is held in memory the working copy cannot take changes either; they stay
        // in memory with it, and the user was told when the run ended.
        const ProjectResult result = model->SaveWorking();
        if (!model->Project().HoldsRun())
            Check(Operation::Change, result);
    }
    FillTree();
}

// Items come as a flat list in which a parent index always points to an earlier entry. For
// example, [project (-1), set (0), graph (1)] puts the project at the top, the set under it and
// the graph under the set. The previous selection is taken before the tree is cleared and restored
// by key afterwards; if that key is gone, the first row is selected. With no model the tree stays
// empty.
void CProjectMgrDlg::FillTree()
{
    const ItemKey selected = SelectedKey();
    uikit::CTreeCtrlEx& tree = Tree();
    tree.DeleteAllItems();
    ProjectManagerModel* model = Model();
    if (!model)
        return;
    const std::vector<TreeItem> items = model->Tree(LoadText(kTextGraph, 32).toStdU16String());
    std::vector<QTreeWidgetItem*> made;
    made.reserve(items.size());
    for (const TreeItem& item : items) {
        // made[parent] is valid only because a parent precedes its children in the list.
        QTreeWidgetItem* parent = item.parent >= 0 ? made[size_t(item.parent)] : nullptr;
        QTreeWidgetItem* shown = tree.AppendChild(FromU16(item.text), item.image, parent, item.key.Pack());
        // Items the model does not let be renamed lose the editable flag, so the tree editor will
        // not open on them.
        if (!item.renamable)
            shown->setFlags(shown->flags() & ~Qt::ItemIsEditable);
        made.push_back(shown);
    }
    tree.expandAll();
    if (!SelectItem(selected) && !made.empty())
        tree.setCurrentItem(made.front());
}

bool CProjectMgrDlg::SelectItem(const ItemKey& key)
{
    // A key of kind None is never searched for.
    if (key.kind == ItemKind::None)
        return false;
    // Rows carry the packed key given to AppendChild, so the same packing finds them again.
    QTreeWidgetItem* item = Tree().FindItem(key.Pack());
    if (!item)
        return false;
    Tree().setCurrentItem(item);
    return true;
}

ItemKey CProjectMgrDlg::SelectedKey() const
{
    return ItemKey::Unpack(uikit::CTreeCtrlEx::KeyOf(Tree().currentItem()));
}

// key is the packed item key carried by the label-edited screen message.
void CProjectMgrDlg::OnTreeLabelEdited(qint64 key, const QString& text)
{
    ProjectManagerModel* model = Model();
    if (!model)
        return;
    const std::u16string label = text.toStdU16String();
    if (ProjectManagerModel::IsBlankLabel(label)) {
        // The tree shows the old name again: a blank row would name nothing.
        RebuildProjectTree();
        Tell(kTextEmptyName);
        return;
    }
    // The edit is applied, then RebuildProjectTree saves the working copy and shows the new label.
    model->ApplyLabel(ItemKey::Unpack(key), label);
    RebuildProjectTree();
}

void CProjectMgrDlg::OnEditNote()
{
    ProjectManagerModel* model = Model();
    // Only a selected item that has a note can be edited, and only when the note-editor service is
    // present.
    project::NoteRecord* note = model ? model->NoteOf(SelectedKey()) : nullptr;
    if (!note || !editNote_)
        return;
    // The editor's true return means the note changed; only then is the project saved and the tree
    // refilled.
    if (editNote_(this, *note))
        RebuildProjectTree();
}

void CProjectMgrDlg::OnDeleteItem()
{
    ProjectManagerModel* model = Model();
    if (!model)
        return;
    // The subject text goes into the question, so the user sees what will be removed.
    const ItemKey key = SelectedKey();
    const QString subject = FromU16(model->DeleteSubject(key));
    switch (model->DeleteKindOf(key)) {
    case DeleteKind::DataSet:
        if (!Ask(kTextAskDeleteDataSet, subject))
            return;
        break;
    case DeleteKind::Note:
        if (!Ask(kTextAskDeleteNote, subject))
            return;
        break;
    // No question is asked here; the model's Delete result says what happened.
    case DeleteKind::Nothing:
        break;
    }
    // Refilled without a working-copy save; the selection falls back to the first row when the
    // deleted item was selected.
    Check(Operation::Delete, model->Delete(key));
    FillTree();
}

// ---- Commands.

void CProjectMgrDlg::Click(int id)
{
    // Button ids: the spare button has no case and falls to default.
    switch (id) {
    case kMainMenu:
        ShowMainMenu();
        break;
    case kFileMenu:
        ShowMenuAt(kMenuX, kMenuY);
        break;
    case kQuickStart: {
        const QString page = QDir(GetDataDirectory()).filePath(QStringLiteral("Sensors/Quick Start Guide.html"));
        // The root screen is asked to show the guide page from the data directory.
        uikit::PostScreenMessage(GetScreen(uikit::kSlotRoot), uikit::WM_SHOW_HTML, 0, 0, page);
        break;
    }
    case kDelete:
        OnDeleteItem();
        break;
    case kNote:
        OnEditNote();
        break;
    case kRename:
        treePanel_->EditSelectedLabel();
        break;
    default:
        break;
    }
}

void CProjectMgrDlg::RunCommand(int id)
{
    // Menu command ids; Options does nothing when no options service was given.
    switch (id) {
    case kNewProject:
        OnNewProject();
        break;
    case kOpen:
        OnFileOpen();
        break;
    case kSave:
        OnFileSave();
        break;
    case kExportCsv:
        OnExportCsv();
        break;
    case kReport:
        OnReport();
        break;
    case kOptions:
        if (runOptions_)
            runOptions_(this);
        break;
    default:
        break;
    }
}

// Besides checking for data, this makes model_ current, so callers may use model_ after a true
// result.
bool CProjectMgrDlg::NeedsData()
{
    ProjectManagerModel* model = Model();
    if (model && model->HasData())
        return true;
    Tell(kTextNothingRecorded);
    return false;
}

// The suggested name comes from the model with the given extension and the default title. The
// chooseFile_ service, when given, replaces the built-in dialog; an empty result means cancelled.
QString CProjectMgrDlg::ChooseFile(bool save, int titleId, const QString& extension, const QStringList& filters)
{
    shell::FileRequest request;
    request.save = save;
    request.title = LoadText(titleId, kTextChars);
    request.folder = DocumentsFolder();
    request.fileName = QString::fromStdString(
        model_->DefaultFileName(extension.toStdString(),
                                LoadText(kTextNewProjectTitle, kProjectTitleChars + 1).toStdU16String()));
    request.filters = filters;
    request.suffix = extension;
    return chooseFile_ ? chooseFile_(this, request) : RunFileDialog(this, request);
}

// The question is asked only when the model says something would be lost.
void CProjectMgrDlg::OnNewProject()
{
    ProjectManagerModel* model = Model();
    if (!model)
        return;
    if (model->WouldDiscard() && !Ask(kTextAskNewProject))
        return;
    Check(Operation::NewProject,
          model->NewProject(LoadText(kTextNewProjectTitle, kProjectTitleChars + 1).toStdU16String(),
                            project::LocalProjectTime()));
    FillTree();
}

void CProjectMgrDlg::OnFileOpen()
{
    ProjectManagerModel* model = Model();
    if (!model)
        return;
    // The file is chosen first so the discard question can name it.
    const QString path = ChooseFile(false, kTextOpenTitle, QStringLiteral("vrd"),
                                    {QStringLiteral("VRD FILE (*.vrd)"), QStringLiteral("ALL FILE (*)")});
    if (path.isEmpty())
        return;
    if (model->WouldDiscard() && !Ask(kTextAskOpen, QFileInfo(path).fileName()))
        return;
    // The tree is refilled whether or not the open succeeded.
    Check(Operation::Open, model->Open(path.toStdString()));
    FillTree();
}

void CProjectMgrDlg::OnFileSave()
{
    // Saving always asks for a path; there is no save back to the last file here.
    SaveProjectElsewhere();
}

bool CProjectMgrDlg::HoldsUnsavedRun()
{
    ProjectManagerModel* model = Model();
    return model && model->Project().HoldsUnsavedRun();
}

// Returns true only when the project was written to the chosen path. The order matters: data
// check, working-copy save, path, replace question, then the write.
bool CProjectMgrDlg::SaveProjectElsewhere()
{
    if (!NeedsData())
        return false;
    // A run the working copy cannot take is saved from memory: that is what saving it elsewhere
    // is for, and the user was told when the run ended.
    if (const ProjectResult working = model_->SaveWorking();
        working != ProjectResult::Ok && !model_->Project().HoldsRun()) {
        Check(Operation::Save, working);
        return false;
    }
    // The dialog does not confirm overwriting, so the replace question below is the only one.
    const QString path = ChooseFile(true, kTextSaveAsTitle, QStringLiteral("vrd"),
                                    {QStringLiteral("VRD FILE (*.vrd)"), QStringLiteral("ALL FILE (*)")});
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path) && !Ask(kTextAskReplaceFile, path))
        return false;
    const bool saved = Check(Operation::Save, model_->SaveAs(path.toStdString()));
    FillTree();
    return saved;
}

// With no model the result is NothingToSave. The first attempt writes everything; on any failure
// the second leaves out sets that cannot be reached, and its result is returned.
ProjectResult CProjectMgrDlg::SaveProjectTo(const std::string& path)
{
    ProjectManagerModel* model = Model();
    if (!model)
        return ProjectResult::NothingToSave;
    // Nobody can be asked on this path: when the working copy is out of reach (its folder moved
    // away), what memory holds is still written rather than lost with the rest.
    const ProjectResult whole = model->SaveAs(path);
    if (whole == ProjectResult::Ok)
        return whole;
    return model->SaveAs(path, project::ProjectFile::SetsOutOfReach::Left);
}

// The kit is made on first use and then kept, together with its units and texts.
ExportScreens CProjectMgrDlg::Exports()
{
    // The kit also gives the exports the catalogue's units and the language texts.
    if (!kit_)
        kit_ = std::make_unique<ExportKit>(this, GetSensor());
    return kit_->Screens();
}

// Returns without a word while an earlier CSV job is still running.
void CProjectMgrDlg::OnExportCsv()
{
    if (!NeedsData() || (csvJob_ && !csvJob_->Done()))
        return;
    const QString path = ChooseFile(
        true, kTextCsvTitle, QStringLiteral("csv"),
        {QStringLiteral("CSV %1(*.csv)").arg(LoadText(kTextCsvFile, 17)),
         QStringLiteral("%1(*)").arg(LoadText(kTextAllFiles, 17))});
    if (path.isEmpty())
        return;

    const ExportScreens screens = Exports();
    project::ProjectFile& project = model_->Project();
    const exporting::CsvSources sources{model_->Block(), project,       project.Record(),
                                     *screens.series, kit_->Units(), kit_->Texts()};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The snapshot is taken on the UI thread under a wait cursor, before any worker starts.
    exporting::CsvSnapshot snapshot = exporting::TakeCsvSnapshot(sources, path.toStdString(), GetByteSetting() != 0);
    QApplication::restoreOverrideCursor();
    // restore is read now because the snapshot is moved into the job below.
    const ProjectResult restore = snapshot.restore;
    // A snapshot that failed to save stops the export before any job starts.
    if (snapshot.result == exporting::CsvResult::SaveFailed) {
        Tell(exporting::CsvResultTextId(snapshot.result));
        return;
    }

    csvJob_ = std::make_unique<exporting::CsvExportJob>();
    // Start takes the snapshot; if it refuses, the write failure is told with the path.
    if (!csvJob_->Start(std::move(snapshot))) {
        Tell(exporting::CsvResultTextId(exporting::CsvResult::WriteFailed), path);
        return;
    }
    {
        // The files are written on the job's worker; the box follows it and ends with it.
        QProgressDialog progress(LoadText(exporting::kCsvProgressTitleId, kTextChars), LoadText(kCancelText, 32), 0, 1000,
                                 this);
        // The box runs from 0 to 1000 and is closed by the poll rather than by reaching the end,
        // which the clamp to 999 keeps it from doing.
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        QTimer poll;
        connect(&poll, &QTimer::timeout, &progress, [&] {
            const exporting::CsvProgress now = csvJob_->Progress();
            // Files done plus the fraction of the current file. For example, with 4 files, 1 done
            // and 100 of 200 rows written: 0.25 + 100 / 200 / 4 = 0.375, shown as 375.
            const double file = now.files > 0 ? double(now.file) / now.files : 0.0;
            const double rows = now.rows > 0 && now.files > 0 ? double(now.rowsDone) / now.rows / now.files : 0.0;
            progress.setValue(std::clamp(int(1000 * (file + rows)), 0, 999));
            if (csvJob_->Done())
                progress.accept();
        });
        // Cancelling only asks the job to stop; the code below still waits for the worker.
        connect(&progress, &QProgressDialog::canceled, &progress, [&] { csvJob_->Cancel(); });
        poll.start(50);
        // A job that finished before the box opened skips exec, since no timer tick would be
        // needed to close it.
        if (!csvJob_->Done())
            progress.exec();
    }
    // The worker has ended before its results are read.
    csvJob_->Wait();
    // Only the first file with an error text is told.
    for (const exporting::CsvFileResult& file : csvJob_->Results()) {
        if (const int text = exporting::CsvResultTextId(file.result)) {
            Tell(text, QString::fromStdString(file.path));
            break;
        }
    }
    // restore comes from the snapshot and is told even when every file was written.
    if (restore != ProjectResult::Ok)
        Tell(exporting::kCurrentSetLostTextId);
    FillTree();
}

void CProjectMgrDlg::OnReport()
{
    if (!NeedsData())
        return;
    const QString path = ChooseFile(true, kTextReportTitle, QStringLiteral("html"),
                                    {QStringLiteral("html FILE (*.html)"), QStringLiteral("ALL FILE (*)")});
    if (path.isEmpty())
        return;

    const ExportScreens screens = Exports();
    project::ProjectFile& project = model_->Project();
    const exporting::ReportSources sources{model_->Block(), project,         project.Record(), *screens.series,
                                        kit_->Units(),   kit_->Texts(),   *screens.analysis, *screens.pictures};
    exporting::ReportRequest request;
    // The report is built from report.html in the data directory.
    request.templatePath = QDir(GetDataDirectory()).filePath(QStringLiteral("report.html")).toStdString();
    request.chosenPath = path.toStdString();
    request.author = author_->text().toStdU16String();
    request.school = school_->text().toStdU16String();

    // The report draws the program's charts, so it is made here on the UI thread; the box says
    // so meanwhile and cannot be dismissed.
    QProgressDialog progress(LoadText(exporting::kReportProgressTitleId, kTextChars), QString(), 0, 0, this);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the box paint before the blocking write starts, while keeping the user's input out.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const exporting::ReportResult result = exporting::WriteHtmlReport(sources, request);
    QApplication::restoreOverrideCursor();
    progress.close();

    if (const int text = exporting::ReportResultTextId(result.code)) {
        const std::string& detail = !result.failedPath.empty() ? result.failedPath : result.reportPath;
        // A failed data set is shown counted from 1; otherwise the failed path, or else the report
        // path.
        Tell(text, result.failedDataSet >= 0 ? QString::number(result.failedDataSet + 1) : QString::fromStdString(detail));
    }
    if (result.restore != ProjectResult::Ok)
        Tell(exporting::kCurrentSetLostTextId);
    FillTree();
}

// ---- Messages.

int CProjectMgrDlg::Present(int type, const QString& first, const QString& second)
{
    // Returns the box's answer; the present_ service, when given, takes the place of
    // ShowMessageBox.
    if (present_)
        return present_(this, type, first, second);
    return ShowMessageBox(this, type, first, second);
}

bool CProjectMgrDlg::Ask(int textId, const QString& detail)
{
    // Only an answer of 1 counts as yes.
    return Present(uikit::kBoxTypeQuestion, LoadText(textId, kTextChars), detail) == 1;
}

void CProjectMgrDlg::Tell(int textId, const QString& detail)
{
    Present(uikit::kBoxTypeNotice, LoadText(textId, kTextChars), detail);
}

// Returns true for Ok without showing anything; otherwise shows the operation's text and the
// reason's text and returns false.
bool CProjectMgrDlg::Check(Operation operation, ProjectResult result)
{
    if (result == ProjectResult::Ok)
        return true;
    Present(uikit::kBoxTypeNotice, LoadText(OperationTextId(operation), kTextChars), LoadText(ReasonTextId(result), kTextChars));
    return false;
}

// ---- Events and painting.

bool CProjectMgrDlg::event(QEvent* event)
{
    // Screen messages are handled here and never reach QWidget.
    if (const uikit::ScreenEvent* message = uikit::AsScreenEvent(event)) {
        switch (message->code()) {
        case uikit::WM_SCREEN_SHOW:
            // Showing the screen saves the working copy and refills the tree, so changes made on
            // other screens appear.
            RebuildProjectTree();
            update();
            return true;
        case uikit::WM_SCREEN_HIDE:
        case uikit::WM_PROJECT_COMMAND:
            return true;
        case uikit::WM_PERIODIC_REDRAW:
            // Only the top band is repainted; the rest of the screen stays as it was.
            update(QRect(0, 0, width(), kBandHeight));
            return true;
        case uikit::WM_TREE_LABEL_EDITED:
            OnTreeLabelEdited(message->wParam(), message->text());
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void CProjectMgrDlg::keyPressEvent(QKeyEvent* event)
{
    // Down opens the menu at the key position and still passes the key on, so the focused child
    // gets it too.
    if (event->key() == Qt::Key_Down)
        ShowMenuAt(kKeyMenuX, kKeyMenuY);
    QWidget::keyPressEvent(event);
}

void CProjectMgrDlg::closeEvent(QCloseEvent* event)
{
    // The root screen is asked to quit, and the close itself is ignored, so this widget stays open
    // until then.
    PostToScreen(uikit::kSlotRoot, uikit::WM_APP_QUIT);
    event->ignore();
}

void CProjectMgrDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    GetClientSize(this);
    // With a width of 1024 above kWidth the corner starts at 1024 - 126 = 898; at kWidth or less
    // it stays at kWidth - 126.
    const int cornerLeft = width() > kWidth ? width() - kCornerWidth : kWidth - kCornerWidth;
    if (!band_.isNull()) {
        // Tiles the band from the head's right edge up to the corner; min clips the last tile so
        // it stops at the corner.
        for (int x = head_.width(); x < cornerLeft; x += band_.width())
            DrawBitmap(painter, band_, x, 0, std::min(x + band_.width(), cornerLeft), kBandHeight);
    }
    // Head and corner are drawn after the band, so they cover the ends of the tiles.
    DrawBitmapNatural(painter, head_, 0, 0, head_.width(), head_.height());
    DrawBitmapNatural(painter, corner_, cornerLeft, 0, cornerLeft + corner_.width(), corner_.height());
    DrawBitmapNatural(painter, body_, 0, kBandHeight, body_.width(), kBandHeight + body_.height());
    DrawBitmapNatural(painter, namePlate_, 410, 54, 410 + namePlate_.width(), 54 + namePlate_.height());
    DrawBitmapNatural(painter, versionPlate_, 420, 466, 420 + versionPlate_.width(), 466 + versionPlate_.height());

    DrawTextInRect(painter, LoadText(kTextAuthor, 32), 420, 58, 550, 82, &font_, kTextColour, uikit::kFormatLeftLine);
    DrawTextInRect(painter, LoadText(kTextSchool, 32), 420, 88, 550, 112, &font_, kTextColour, uikit::kFormatLeftLine);
    // The version the sensor object read when the catalogue was loaded: painting never asks the
    // logger.
    const devicelink::CNI2CSensor* sensor = GetSensor();
    QStringList lines;
    for (const char* line : kVersionLines)
        lines << QString::fromLatin1(line);
    // Shows 0 when there is no sensor.
    lines << QStringLiteral("Driver ver : %1").arg(sensor ? sensor->firmwareVersion() : 0);
    // Lines are 26 px apart: with four lines their tops are at 470, 496, 522 and 548.
    for (int i = 0; i < lines.size(); ++i)
        DrawTextInRect(painter, lines[i], 425, 470 + 26 * i, 770, 496 + 26 * i, &font_, kTextColour,
                       uikit::kFormatLeftLine);
    DrawClock(painter);
}

}  // namespace projectmgr
