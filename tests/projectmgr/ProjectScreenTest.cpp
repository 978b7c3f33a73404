/*
 * Drives the project manager screen through its tree, buttons, popup menu and posted screen
 * messages, then checks what reaches the working copy, the experiment block and the message and
 * file dialogs. The fixture records each shown message in `shown`, answers questions from
 * `answer`, picks files from `chosen`, logs file dialog requests in `requests`, and provides
 * `Settle` so posted messages can run. Most tests start from RecordLessonAndShow, whose data sets
 * are addressed here as 0 and 2. Many tests compare `Working()` bytes before and after an action
 * to prove that nothing was written.
 */
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>

#include "logger/project/ProjectResultText.h"
#include "logger/projectmgr/core/ProjectTexts.h"
#include "ProjectScreenTestSupport.h"
#include "uikit/button/CButtonST.h"
#include "uikit/tree/CTreeCtrlEx.h"

using namespace projectscreentest;
using namespace projectmgr;
using project::ProjectResult;

namespace {

// Walks every row depth first, a parent before its children, so the list reads in the order the
// rows appear when all of them are expanded.
QStringList Texts(QTreeWidget& tree)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

// A fresh screen is registered in its slot, hidden and 800 by 600. It holds only a new project: a
// working copy of exactly kDataAreaOffset bytes, a single title row, and one load counted by the
// measurement object.
TEST_F(ProjectScreenTest, StartsWithANewProjectAndRegistersItsSlot)
{
    EXPECT_EQ(uikit::CVRDCommonBase::GetScreen(uikit::kSlotProjects), screen.get());
    EXPECT_TRUE(screen->isHidden());
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(Working().size(), size_t(project::kDataAreaOffset));
    EXPECT_EQ(Texts(screen->Tree()), QStringList{Text(kTextNewProjectTitle)});
    EXPECT_EQ(measurement->loads, 1);
}

TEST_F(ProjectScreenTest, TheTreeShowsTheRecordWithItsImagesAndTheProjectNoteLast)
{
    RecordLessonAndShow();
    const QString graph = Text(kTextGraph);
    // Depth-first order puts the project row first and each data set's rows under it. Graphs are
    // numbered from 1 within each set, so the second set's only graph is again "-1", and the
    // project note comes last.
    EXPECT_EQ(Texts(screen->Tree()),
              (QStringList{Text(kTextNewProjectTitle), "Cooling water", "Observations", graph + "-1", "Linear fit",
                           "Fit note", "Mean", graph + "-2", "Integral", "Pendulum", graph + "-1", "Period",
                           "Lesson plan"}));
    QTreeWidgetItem* project = screen->Tree().topLevelItem(0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->child(project->childCount() - 1)->text(0), "Lesson plan");
    EXPECT_FALSE(project->icon(0).isNull());
    // Only some kinds can be renamed in place: a graph row lacks the editable flag and an analysis
    // row has it, matching the model's refusal of graph labels.
    EXPECT_FALSE(Item({ItemKind::Graph, 0, 1})->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(Item({ItemKind::Analysis, 0, 0, 0})->flags() & Qt::ItemIsEditable);
}

TEST_F(ProjectScreenTest, ASeventyCharacterProjectNameKeepsSixtyFourAndSurvivesSaveAndLoad)
{
    RecordLessonAndShow();
    // Renames the project through the tree's real editor. The 70 typed units are cut to 64 in the
    // record's title, and the row shows the same 64.
    ASSERT_TRUE(screen->SelectItem({ItemKind::Project}));
    screen->Click(Dlg::kRename);
    QLineEdit* editor = screen->Tree().ActiveEditor();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    const QString typed = QString(70, QChar(u'n'));
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(platform::FieldView(Project().Record().title), typed.left(64).toStdU16String());
    EXPECT_EQ(Item({ItemKind::Project})->text(0), typed.left(64));

    // A data set's name the same way: its 32 units, in the measurement screen's block.
    ASSERT_TRUE(screen->SelectItem({ItemKind::DataSet, 2}));
    screen->Click(Dlg::kRename);
    editor = screen->Tree().ActiveEditor();
    ASSERT_NE(editor, nullptr);
    // setText fills the editor at once. Insert then ends the edit, and the name is still
    // committed, cut to a data set title's 32 units.
    editor->setText(QString(70, QChar(u'p')));
    QTest::keyClick(editor, Qt::Key_Insert);
    Settle();
    EXPECT_EQ(project::RunTitle(Block().records[2]), QString(32, QChar(u'p')).toStdU16String());

    // An empty name is refused with a word; the set keeps its name and its row.
    shown.clear();
    ASSERT_TRUE(screen->SelectItem({ItemKind::DataSet, 2}));
    screen->Click(Dlg::kRename);
    editor = screen->Tree().ActiveEditor();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    EXPECT_EQ(project::RunTitle(Block().records[2]), QString(32, QChar(u'p')).toStdU16String());
    EXPECT_EQ(Item({ItemKind::DataSet, 2})->text(0), QString(32, QChar(u'p')));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, Text(kTextEmptyName));

    // The measurement screen leaves the set (a save) and a later session reads both back.
    ASSERT_EQ(Project().SaveProject(), ProjectResult::Ok);
    Block().currentIndex = 0;
    ASSERT_EQ(Project().LoadProject(), ProjectResult::Ok);
    // A second measurement object on another folder is given a byte copy of this working copy, so
    // its title and set 2 name can only come from what was written to disk.
    StandInMeasurement later(elsewhere.Path().string());
    projecttest::WriteBytes(later.project.WorkingPath(), Working());
    ASSERT_EQ(later.project.LoadProject(), ProjectResult::Ok);
    EXPECT_EQ(platform::FieldView(later.project.Record().title), typed.left(64).toStdU16String());
    EXPECT_EQ(project::RunTitle(later.block->records[2]), QString(32, QChar(u'p')).toStdU16String());
    // Points the measurement slot back at the fixture's object before `later` is destroyed at the
    // end of the test.
    uikit::CVRDCommonBase::SetScreen(uikit::kSlotMeasurement, measurement.get());
}

TEST_F(ProjectScreenTest, ShowingTheScreenAHundredTimesLeavesTheWorkingCopyAlone)
{
    // A hundred show messages are queued before Settle, so they run back to back. None of them may
    // rewrite the working copy or raise a message.
    RecordLessonAndShow();
    const auto before = Working();
    for (int i = 0; i < 100; ++i)
        uikit::PostScreenMessage(screen.get(), uikit::WM_SCREEN_SHOW);
    Settle();
    EXPECT_EQ(Working(), before);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProjectScreenTest, DeletingAGraphLeavesTheWorkingCopyByteForByte)
{
    RecordLessonAndShow();
    const auto before = Working();
    // Deleting a graph removes nothing: the bytes, the message list and the graph row all stay as
    // they were.
    ASSERT_TRUE(screen->SelectItem({ItemKind::Graph, 0, 1}));
    screen->Click(Dlg::kDelete);
    Settle();
    EXPECT_EQ(Working(), before);
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(Item({ItemKind::Graph, 0, 1}), nullptr);
}

TEST_F(ProjectScreenTest, OneTapOnDeleteDoesNotRemoveARecording)
{
    RecordLessonAndShow();
    ASSERT_TRUE(screen->SelectItem({ItemKind::DataSet, 0}));
    answer = 2;   // the question times out, or Cancel
    // The first Delete only asks: a message of type 7 with kTextAskDeleteDataSet and the set's
    // name. A refusal leaves inUse at 1 and the row in place.
    screen->Click(Dlg::kDelete);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, 7);
    EXPECT_EQ(shown[0].first, Text(kTextAskDeleteDataSet));
    EXPECT_EQ(shown[0].second, "Cooling water");
    EXPECT_EQ(Block().records[0].inUse, 1);
    ASSERT_NE(Item({ItemKind::DataSet, 0}), nullptr);

    // With answer 1, the same click clears set 0 in the block and removes its row, while set 2
    // stays.
    answer = 1;
    screen->Click(Dlg::kDelete);
    EXPECT_EQ(Block().records[0].inUse, 0);
    EXPECT_EQ(Item({ItemKind::DataSet, 0}), nullptr);
    EXPECT_NE(Item({ItemKind::DataSet, 2}), nullptr);
}

TEST_F(ProjectScreenTest, ANoteIsClearedOnlyWhenTheUserSaysSoAndStartsAfresh)
{
    RecordLessonAndShow();
    ASSERT_TRUE(screen->SelectItem({ItemKind::ProjectNote}));
    // A refused question keeps the note text. An accepted one resets the note to title "Note",
    // font size 16 and no text, and an empty note gets no row.
    answer = 2;
    screen->Click(Dlg::kDelete);
    EXPECT_EQ(project::NoteText(Project().Record().note), u"Year 9, room 4.");
    answer = 1;
    screen->Click(Dlg::kDelete);
    const project::NoteRecord& note = Project().Record().note;
    EXPECT_EQ(project::NoteTitle(note), u"Note");
    EXPECT_EQ(note.fontSize, 16);
    EXPECT_EQ(note.textLength, 0);
    EXPECT_EQ(Item({ItemKind::ProjectNote}), nullptr);
}

TEST_F(ProjectScreenTest, NotesAreEditedThroughTheNoteDialog)
{
    RecordLessonAndShow();
    // editNote takes the dialog's place. It writes 15 units, sets textLength to match and returns
    // true, so the screen keeps the edited note.
    editNote = [](QWidget*, project::NoteRecord& note) {
        platform::CopyToField(note.text, u"Measured twice.");
        note.textLength = 15;
        return true;
    };
    ASSERT_TRUE(screen->SelectItem({ItemKind::DataSet, 2}));
    screen->Click(Dlg::kNote);
    EXPECT_EQ(project::NoteText(Block().records[2].note), u"Measured twice.");
    // Once set 2 has note text, a DataSetNote row for it appears.
    EXPECT_NE(Item({ItemKind::DataSetNote, 2}), nullptr);
    // Graphs have no note.
    ASSERT_TRUE(screen->SelectItem({ItemKind::Graph, 2, 0}));
    // The snapshot is taken after set 2's note edit, so only the graph's note click is measured.
    const auto before = Working();
    screen->Click(Dlg::kNote);
    EXPECT_EQ(Working(), before);
}

TEST_F(ProjectScreenTest, CommandsThatNeedDataWriteNothingWhileNoSetIsInUse)
{
    // No lesson is recorded here, so no set is in use. `chosen` points into the empty folder, so a
    // command that went ahead would leave a file there. Instead each command shows
    // kTextNothingRecorded, opens no file dialog and writes nothing.
    const auto before = Working();
    chosen = QString::fromStdString(elsewhere.File("out"));
    for (int command : {Dlg::kSave, Dlg::kExportCsv, Dlg::kReport}) {
        shown.clear();
        screen->RunCommand(command);
        ASSERT_EQ(shown.size(), 1u) << command;
        EXPECT_EQ(shown[0].first, Text(kTextNothingRecorded));
    }
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(Working(), before);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

TEST_F(ProjectScreenTest, NewProjectAndOpenAskBeforeGivingUpWhatIsRecorded)
{
    RecordLessonAndShow();
    const auto before = Working();
    // Answer 2 refuses New project. kTextAskNewProject is asked, and the lesson stays, in its
    // bytes and its in-use sets alike.
    answer = 2;
    screen->RunCommand(Dlg::kNewProject);
    EXPECT_TRUE(WasTold(kTextAskNewProject));
    EXPECT_EQ(Working(), before);
    EXPECT_TRUE(project::AnyRunInUse(Block()));

    const std::string other = elsewhere.File("other.vrd");
    // A copy of the lesson is saved to another file to be offered to Open. Saving it leaves the
    // working copy's bytes as they were, as the check after Open confirms.
    ASSERT_EQ(Project().SaveProjectAs(other), ProjectResult::Ok);
    chosen = QString::fromStdString(other);
    shown.clear();
    screen->RunCommand(Dlg::kOpen);
    EXPECT_TRUE(WasTold(kTextAskOpen));
    EXPECT_EQ(Working(), before);

    // Accepting New project empties the block and cuts the working copy back to kDataAreaOffset
    // bytes, with only the project row left.
    answer = 1;
    screen->RunCommand(Dlg::kNewProject);
    EXPECT_FALSE(project::AnyRunInUse(Block()));
    EXPECT_EQ(Working().size(), size_t(project::kDataAreaOffset));
    EXPECT_EQ(screen->Tree().topLevelItemCount(), 1);
    // Nothing recorded now: opening asks nothing.
    shown.clear();
    // With nothing recorded, Open goes straight to the chosen file, and its lesson brings data set
    // 2 back.
    screen->RunCommand(Dlg::kOpen);
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(Item({ItemKind::DataSet, 2}), nullptr);
}

TEST_F(ProjectScreenTest, SavingAsOverAFileAsksAndTheFileDialogOffersTheTitleInTheDocumentsFolder)
{
    RecordLessonAndShow();
    ASSERT_TRUE(screen->SelectItem({ItemKind::Project}));
    // The title is set by the same message the tree posts when a label edit ends; the packed key
    // names the project row.
    uikit::PostScreenMessage(screen.get(), uikit::WM_TREE_LABEL_EDITED, ItemKey{ItemKind::Project}.Pack(), 0,
                             QStringLiteral("Lab 3/4"));
    Settle();
    const std::string target = elsewhere.File("lab.vrd");
    // A three-byte file stands at the chosen path; refusing to replace it must leave those bytes
    // untouched.
    projecttest::WriteBytes(target, {1, 2, 3});
    chosen = QString::fromStdString(target);
    answer = 2;
    screen->RunCommand(Dlg::kSave);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    // The offered name is the title with "/" turned into "_" plus the suffix, in either the
    // Documents folder or the home folder.
    EXPECT_EQ(requests[0].fileName, "Lab 3_4.vrd");
    EXPECT_EQ(requests[0].suffix, "vrd");
    EXPECT_TRUE(requests[0].folder == QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) ||
                requests[0].folder == QDir::homePath());
    EXPECT_TRUE(WasTold(kTextAskReplaceFile));
    EXPECT_EQ(projecttest::ReadBytes(target), (std::vector<uint8_t>{1, 2, 3}));

    answer = 1;
    screen->RunCommand(Dlg::kSave);
    // Once replacing is allowed, the target holds a whole project: it has the working copy's size
    // and passes CheckProjectFile.
    EXPECT_EQ(projecttest::ReadBytes(target).size(), Working().size());
    EXPECT_EQ(project::ProjectFile::CheckProjectFile(target), ProjectResult::Ok);
}

TEST_F(ProjectScreenTest, FailedProjectOperationsAreToldWithWhatAndWhy)
{
    RecordLessonAndShow();
    const std::string bad = elsewhere.File("bad.vrd");
    // 600000 bytes of 7 are not a project. The Open is reported as a type 6 message with the Open
    // operation text and the NotAProject reason, and the working copy is untouched.
    projecttest::WriteBytes(bad, std::vector<uint8_t>(600000, 7));
    chosen = QString::fromStdString(bad);
    const auto before = Working();
    answer = 1;
    shown.clear();
    screen->RunCommand(Dlg::kOpen);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().type, 6);
    EXPECT_EQ(shown.back().first, Text(OperationTextId(Operation::Open)));
    EXPECT_EQ(shown.back().second, Text(ReasonTextId(ProjectResult::NotAProject)));
    EXPECT_EQ(Working(), before);

    // A path inside a folder that doesn't exist makes the save fail with ENOENT. The reason shown
    // is the IoError text for that errno.
    chosen = QString::fromStdString(elsewhere.File("no-such-folder/x.vrd"));
    shown.clear();
    screen->RunCommand(Dlg::kSave);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, Text(OperationTextId(Operation::Save)));
    EXPECT_EQ(shown[0].second, Text(project::ProjectResultTextId(ProjectResult::IoError, ENOENT)))
        << "the reason the system gave, not a full disk";
}

TEST_F(ProjectScreenTest, PaintingNeverAsksTheLogger)
{
    // The sensor is loaded from XML and its catalogue before painting, and its firmware version
    // must still equal api.firmware afterwards. Five grabs of the shown screen must not add a
    // single version request to api.versionRequests.
    devicelink::CNI2CSensor& sensor = *uikit::CVRDCommonBase::GetSensor();
    ASSERT_EQ(sensor.LoadSensorXml(std::string(CORVIK_DATA_DIR) + "/sensor_korean.xml"), 1);
    ASSERT_EQ(sensor.LoadCatalogue(), 1);
    const int asked = api.versionRequests;
    screen->show();
    for (int i = 0; i < 5; ++i)
        screen->grab();
    EXPECT_EQ(api.versionRequests, asked);
    EXPECT_EQ(sensor.firmwareVersion(), api.firmware);
}

TEST_F(ProjectScreenTest, ButtonsAndMenu)
{
    // Quick start posts one WM_SHOW_HTML to the root, naming the guide's page.
    screen->Click(Dlg::kQuickStart);
    Settle();
    ASSERT_EQ(root->posted.size(), 1u);
    EXPECT_EQ(root->posted[0].code, uikit::WM_SHOW_HTML);
    EXPECT_TRUE(root->posted[0].text.endsWith("/Sensors/Quick Start Guide.html"));

    QStringList items;
    // Separators are recorded as "-" so the list shows where the menu is split.
    for (QAction* action : screen->PopupMenu().actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"New project", "Open", "Save", "Export as", "-", "Options"}));
    // Entry 3, Export as, carries a submenu with the CSV and web page formats in that order.
    QMenu* other = screen->PopupMenu().actions()[3]->menu();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->actions()[0]->text(), "CSV file (*.csv)");
    EXPECT_EQ(other->actions()[1]->text(), "Web page (*.html)");

    int options = 0;
    // runOptions takes the place of the options dialog, and triggering entry 5 must call it
    // exactly once.
    runOptions = [&](QWidget*) { ++options; };
    screen->PopupMenu().actions()[5]->trigger();
    EXPECT_EQ(options, 1);
    EXPECT_TRUE(screen->Button(Dlg::kSpare)->isHidden());
}

// Moving through the menu with the arrow keys shows where one is: the current item is the one
// drawn highlighted, and it follows each key.
TEST_F(ProjectScreenTest, TheMenusHighlightFollowsTheArrowKeys)
{
    screen->show();
    QMenu& menu = screen->PopupMenu();
    menu.popup(screen->mapToGlobal(QPoint(30, 24)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QColor highlight(0x2f, 0x5c, 0x96);
    // Samples one pixel 4 px inside each action's left edge at its vertical middle, and reports 1
    // where it has the highlight colour. A row therefore counts as highlighted by what was
    // painted, not by activeAction.
    const auto highlightedRows = [&] {
        const QImage picture = menu.grab().toImage();
        std::vector<int> rows;
        for (QAction* action : menu.actions()) {
            const QRect r = menu.actionGeometry(action);
            rows.push_back(picture.pixelColor(r.left() + 4, r.center().y()) == highlight ? 1 : 0);
        }
        return rows;
    };
    // Just after opening, no row is painted highlighted. Each Down then moves both activeAction
    // and the painted highlight one row.
    EXPECT_EQ(highlightedRows(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.activeAction(), menu.actions()[0]);
    EXPECT_EQ(highlightedRows(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.activeAction(), menu.actions()[1]);
    EXPECT_EQ(highlightedRows(), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Down);
    EXPECT_EQ(menu.activeAction(), menu.actions()[3]);
    EXPECT_EQ(highlightedRows(), (std::vector<int>{0, 0, 0, 1, 0, 0}));
    // The picture is saved after the fourth Down, with Export as highlighted.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(CORVIK_PICTURE_DIR)));
    EXPECT_TRUE(menu.grab().save(QStringLiteral(CORVIK_PICTURE_DIR "/project_manager_menu_keys.png")));
    QTest::keyClick(&menu, Qt::Key_Down);  // over the separator
    // Down from entry 3 skips the separator at 4 and lands on Options at 5.
    EXPECT_EQ(menu.activeAction(), menu.actions()[5]);
    menu.hide();
}

}  // namespace
