/*
 * Opens the analysis screen's modal dialogs and hands back what the user chose through
 * out-parameters, returning true only when OK closed the dialog. Each chooser builds its dialog
 * from the set's current settings and runs it through RunsOk, which first takes down any wait
 * cursor. Values are copied only after OK, so a cancel leaves the caller's variables untouched.
 * Memo and note editing go through the editNote_ callable, and return false when none is set.
 */
#include "logger/analysis/ScreenDialogs.h"

#include "logger/analysis/CAnalyzeDetailsDlg.h"
#include "logger/analysis/CAnalyzeDlg.h"
#include "logger/analysis/CAnalyzeSetup1Dlg.h"
#include "logger/analysis/CCurveFitDlg.h"
#include "logger/analysis/CMethodDlg.h"
#include "logger/analysis/WaitCursor.h"

namespace analysis {

namespace {

// A dialog over the screen: no wait cursor may stay up over it.
bool RunsOk(CSkinnedDlg& dialog)
{
    WaitCursor::RestoreAll();
    return dialog.exec() == CSkinnedDlg::kResultOk;
}

}  // namespace

bool ScreenDialogs::ChooseCurveFit(CAnalyzeDlg& screen, const project::AnalysisSettings& current,
                                   CurveFitChoice& choice)
{
    CCurveFitDlg dialog(&screen, current);
    if (!RunsOk(dialog))
        return false;
    choice.curveModel = dialog.Model();
    choice.polynomialOrder = dialog.Order();
    choice.expVariant = dialog.Form();
    return true;
}

bool ScreenDialogs::ChooseIntegral(CAnalyzeDlg& screen, const project::AnalysisSettings& current, int& method)
{
    CIntegralDlg dialog(&screen, current.integralMethod);
    if (!RunsOk(dialog))
        return false;
    method = dialog.Method();
    return true;
}

bool ScreenDialogs::ChooseDerivative(CAnalyzeDlg& screen, const project::AnalysisSettings& current, int& method)
{
    CDerivativeDlg dialog(&screen, current.derivativeMethod);
    if (!RunsOk(dialog))
        return false;
    method = dialog.Method();
    return true;
}

bool ScreenDialogs::GraphSetup(CAnalyzeDlg& screen, project::DataSetRecord& record, bool& dataChanged)
{
    CAnalyzeSetup1Dlg dialog(screen, record);
    if (!RunsOk(dialog))
        return false;
    // Tells the caller whether the series selection changed, so it knows whether the data needs
    // analysing again.
    dataChanged = dialog.SelectionChanged();
    return true;
}

bool ScreenDialogs::EditMemo(CAnalyzeDlg& screen, project::NoteRecord& memo)
{
    WaitCursor::RestoreAll();
    // Only one of memo and note is passed, with the other null; a memo has no position, so an
    // empty point goes with it.
    return editNote_ && editNote_(&screen, &memo, nullptr, {});
}

bool ScreenDialogs::EditNote(CAnalyzeDlg& screen, project::GraphNote& note, QPoint at)
{
    WaitCursor::RestoreAll();
    return editNote_ && editNote_(&screen, nullptr, &note, at);
}

void ScreenDialogs::ShowDetails(CAnalyzeDlg& screen, const ResultLines& lines)
{
    // Reads the type at each call, so a rerun that changed it is labelled right; with no current
    // settings it gives kTypeNone.
    const auto typeNow = [&screen] {
        const project::AnalysisSettings* settings = screen.Model().CurrentSettings();
        return settings ? settings->analysisType : kTypeNone;
    };
    CAnalyzeDetailsDlg dialog(&screen, lines, typeNow());
    // A new run of the set while the window is up (a drag changed its range) is shown in it.
    QObject::connect(&screen, &CAnalyzeDlg::resultChanged, &dialog,
                     [&dialog, &screen, typeNow] { dialog.ShowLines(screen.Lines(), typeNow()); });
    // Whether OK or cancel closed the window makes no difference here. The connection uses the
    // dialog as its context, so Qt drops it when the dialog is destroyed, before the captured
    // reference dangles.
    RunsOk(dialog);
}

}  // namespace analysis
