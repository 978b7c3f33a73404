/*
 * Provides the add-in's dialogs as Qt windows when a `QApplication` runs on the calling thread,
 * and otherwise falls back to the base `AddInDialogs` or does nothing. The modal choices run only
 * when `HasUser` holds. The snapshot and detail windows are modeless and tracked through guarded
 * pointers. An ended snapshot window moves to `ended_` until `DestroyAll` deletes it. The
 * destructor calls `DestroyAll`, which also deletes the detail window, rejects a running
 * measurement window and releases the add-in's pictures.
 */
#include "addin/dialogs/WindowDialogs.h"

#include "addin/dialogs/AddInPictures.h"
#include "addin/dialogs/AnalysisOptionDlgs.h"
#include "addin/dialogs/CAnalyzeDetail.h"
#include "addin/dialogs/CMeasureDlg.h"
#include "addin/dialogs/CSnapShotDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QThread>

namespace addin::dialogs {

namespace {

// The model is read even when the dialog was cancelled. Any result other than `kDialogOk` maps to
// `kDialogCancel`.
template <typename Dialog>
int RunModelChoice(int32_t& method)
{
    Dialog dialog;
    const int result = dialog.exec();
    method = dialog.Model();
    return result == kDialogOk ? kDialogOk : kDialogCancel;
}

}  // namespace

WindowDialogs::~WindowDialogs()
{
    DestroyAll();
}

bool WindowDialogs::CanShowWindows()
{
    // A plain `QCoreApplication` or `QGuiApplication` fails the cast, because widgets need a
    // `QApplication`.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool WindowDialogs::HasUser()
{
    if (!CanShowWindows())
        return false;
    const QString platform = QGuiApplication::platformName();
    // The offscreen and minimal platforms show nothing. There a user exists only when the
    // application's `kScriptedUserProperty` is true.
    const bool nowhere = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    return !nowhere || QCoreApplication::instance()->property(kScriptedUserProperty).toBool();
}

bool WindowDialogs::SnapshotDialogExists() const
{
    // A window that is ending counts as gone, so a new one can be opened.
    return snapshot_ && !snapshot_->Ending();
}

bool WindowDialogs::CloseSnapshotDialog()
{
    if (!SnapshotDialogExists())
        return false;
    snapshot_->End();
    // Entries whose windows are already destroyed are pruned first, so `ended_` does not keep
    // growing.
    std::erase_if(ended_, [](const QPointer<CSnapShotDlg>& window) { return window.isNull(); });
    ended_.push_back(snapshot_);
    snapshot_.clear();
    return true;
}

void WindowDialogs::ShowSnapshotDialog(intptr_t parentWindow)
{
    if (!CanShowWindows())
        return;
    if (!SnapshotDialogExists()) {
        // A zero id, or an id with no matching widget, gives no parent.
        QWidget* parent = parentWindow ? QWidget::find(WId(parentWindow)) : nullptr;
        snapshot_ = new CSnapShotDlg(parent);
    }
    // An existing window is brought forward rather than a second one being created.
    snapshot_->show();
    snapshot_->raise();
}

int WindowDialogs::RunMeasureDialog()
{
    if (!HasUser())
        return AddInDialogs::RunMeasureDialog();
    CMeasureDlg dialog;
    // The guarded pointer becomes null once the dialog on this stack frame is destroyed, so
    // `DestroyAll` sees it only while `exec` runs.
    measure_ = &dialog;
    const int result = dialog.exec();
    return result == kDialogOk ? kDialogOk : kDialogCancel;
}

void WindowDialogs::ShowAnalysisDetail(const std::vector<std::u16string>& lines)
{
    if (!CanShowWindows())
        return;
    // Deleting a null pointer does nothing, so at most one detail window exists.
    delete detail_.data();
    detail_ = new CAnalyzeDetail(nullptr, lines);
    detail_->show();
}

int WindowDialogs::RunCurveSelect(CurveChoice& choice)
{
    if (!HasUser())
        return AddInDialogs::RunCurveSelect(choice);
    CCurveSelectdlg dialog;
    const int result = dialog.exec();
    // The choices are copied even on cancel.
    choice.curve = dialog.Choice();
    choice.orderIndex = dialog.OrderIndex();
    choice.exponentialModel = dialog.ModelIndex();
    return result == kDialogOk ? kDialogOk : kDialogCancel;
}

int WindowDialogs::RunIntegralModel(int32_t& method)
{
    if (!HasUser())
        return AddInDialogs::RunIntegralModel(method);
    return RunModelChoice<CIntegnaldlg>(method);
}

int WindowDialogs::RunDerivativeModel(int32_t& method)
{
    if (!HasUser())
        return AddInDialogs::RunDerivativeModel(method);
    return RunModelChoice<CDerivativedlg>(method);
}

void WindowDialogs::DestroyAll()
{
    if (!QCoreApplication::instance()) {
        // The host's application ended before the library goes: no window can be deleted now,
        // but the snapshot window's display thread still ends before the library and the device
        // layer it reads through do.
        if (snapshot_)
            snapshot_->StopDisplay();
        // Only the display threads are stopped; the windows themselves are left.
        for (const QPointer<CSnapShotDlg>& window : ended_) {
            if (window)
                window->StopDisplay();
        }
        return;
    }
    // The library may be unloaded right after this: nothing of its windows is left for later.
    if (snapshot_) {
        // The window is ended the same way `CloseSnapshotDialog` ends it, then deleted with the
        // others below.
        snapshot_->End();
        ended_.push_back(snapshot_);
        snapshot_.clear();
    }
    for (const QPointer<CSnapShotDlg>& window : ended_)
        delete window.data();
    ended_.clear();
    delete detail_.data();
    // A measurement window still running its own loop ends it; its caller deletes it.
    if (measure_)
        measure_->reject();
    ReleaseAddInPictures();
}

}  // namespace addin::dialogs
