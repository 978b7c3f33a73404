#pragma once

#include <cerrno>

#include "logger/project/FileIo.h"
#include "logger/project/ProjectRecord.h"

namespace project {

// The language text that says why a project operation failed (the second text of its message
// box); 0 for Ok. A file that could not be opened, read or written is told by the reason the
// system gave (`systemError`, an errno; by default the file layer's last failure on this thread),
// so that a read-only folder is not blamed on a full disk. Every screen that saves or loads the
// working project tells it the same way.
inline int ProjectResultTextId(ProjectResult result, int systemError = fileio::LastFailure())
{
    switch (result) {
    case ProjectResult::Ok:
        return 0;
    case ProjectResult::OpenFailed:
    case ProjectResult::IoError:
        switch (systemError) {
        case EACCES:
        case EPERM:
            return 3003;
        case EROFS:
            return 3004;
        case ENOENT:
        case ENOTDIR:
            return 3005;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 3006;
        default:
            return result == ProjectResult::OpenFailed ? 2981 : 2983;
        }
    case ProjectResult::NotAProject:
        return 2982;
    case ProjectResult::NothingToSave:
        return 2984;
    case ProjectResult::TooLarge:
        return 2985;
    }
    return 2983;
}

}  // namespace project
