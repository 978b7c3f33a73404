/*
 * Visit switches the block's current index and reloads that set's samples. Finish puts the
 * remembered index back and reloads it, at most once.
 */
#include "logger/export/core/DataSetWalk.h"

namespace exporting {

bool CurrentSetKept(project::RunStore& store)
{
    return store.SaveProject() == project::ProjectResult::Ok || store.HoldsRun();
}

DataSetWalk::DataSetWalk(project::ExperimentBlock& block, project::RunStore& store)
    : block_(block), store_(store), remembered_(block.currentIndex)
{
}

DataSetWalk::~DataSetWalk()
{
    Finish();
}

project::ProjectResult DataSetWalk::Visit(int k)
{
    visited_ = true;
    block_.currentIndex = k;
    const project::ProjectResult result = store_.LoadProject();
    if (result != project::ProjectResult::Ok)
        block_.currentIndex = -1;
    return result;
}

project::ProjectResult DataSetWalk::Finish()
{
    if (finished_)
        return finishResult_;
    finished_ = true;
    // With no Visit, the arrays still hold the remembered set, so nothing is reloaded.
    if (!visited_)
        return finishResult_;
    block_.currentIndex = remembered_;
    // When the remembered index names no record, no load happens and the result stays Ok.
    if (project::RecordAt(block_, remembered_) == nullptr)
        return finishResult_;
    finishResult_ = store_.LoadProject();
    if (finishResult_ != project::ProjectResult::Ok)
        block_.currentIndex = -1;
    return finishResult_;
}

}  // namespace exporting
