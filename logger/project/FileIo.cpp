/*
 * Provides whole-buffer positioned reads and writes over POSIX descriptors. Each failure keeps
 * errno in a per-thread slot that LastFailure reports. A process-wide write fault can cut short
 * writes under a folder. File owns one descriptor and its path. ReplacingFile builds on it: Begin
 * makes a temporary beside the target, Write appends, Close is optional, Finish sets the mode and
 * syncs, and Commit renames over the target and syncs its folder. Discard, or the destructor,
 * removes a temporary that was never committed. CopyFileReplacing streams a source through a
 * ReplacingFile in 1 MiB chunks.
 */
#include "logger/project/FileIo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace project::fileio {

namespace {

// Owner read and write, group and others read only (0644).
constexpr mode_t kNewFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
constexpr size_t kCopyChunk = 1 << 20;

// Only `set` is read without the lock, so writes skip the mutex while no fault is armed; the other
// fields are touched only under `mutex`.
struct WriteFault {
    std::atomic<bool> set{false};
    std::mutex mutex;
    int error = 0;
    std::string folder;   // ends with '/'; empty: every file
    // Shared by every write under the folder: once it reaches 0, each later write there writes
    // nothing and fails at once.
    int64_t room = 0;     // bytes still written before the fault strikes
};

// Per thread, so a failure on one thread never replaces the reason another thread is about to
// show.
thread_local int t_lastFailure = 0;

// Keeps errno as the reason of the failure the caller is about to report; returns false for it.
bool Failed()
{
    // Returns false so callers can write `return ok || Failed();` and still get false.
    t_lastFailure = errno;
    return false;
}

WriteFault& Fault()
{
    static WriteFault fault;
    return fault;
}

// How many of `size` bytes a write to `path` may write before a write fault stops it (all of them
// when no fault covers the path); errno takes the fault's error when fewer are allowed.
size_t WriteAllowance(const std::string& path, size_t size)
{
    WriteFault& fault = Fault();
    if (!fault.set.load(std::memory_order_acquire))
        return size;
    std::lock_guard lock(fault.mutex);
    // A plain prefix test: folder "/data/" covers "/data/a.prj" but not "/database/a.prj"; an
    // empty folder covers every path.
    if (fault.error == 0 || path.compare(0, fault.folder.size(), fault.folder) != 0)
        return size;
    // Example: room 100, size 300 gives allowed 100 and room 0, so the next write under the folder
    // is allowed 0.
    const size_t allowed = size_t(std::min<int64_t>(fault.room, int64_t(size)));
    fault.room -= int64_t(allowed);
    if (allowed < size)
        errno = fault.error;
    return allowed;
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        // Retried on EINTR; O_CLOEXEC keeps the descriptor out of programs started by exec.
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        Failed();
    return fd;
}

// Best effort: makes a rename inside the folder durable.
void SyncFolderOf(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has no parent path, so the current folder is synced instead.
    if (folder.empty())
        folder = ".";
    const int fd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A replaced file keeps its permissions, plus read and write for its owner; a new one gets the
// usual permissions of a new file.
mode_t ModeForReplacing(const std::string& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
    return kNewFileMode;
}

}  // namespace

File::~File()
{
    Close();
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        // The source is left at -1, so its destructor closes nothing this object now owns.
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool File::OpenRead(const std::string& path)
{
    Close();
    fd_ = OpenRetrying(path.c_str(), O_RDONLY);
    path_ = path;
    return fd_ >= 0;
}

bool File::OpenReadWrite(const std::string& path)
{
    Close();
    fd_ = OpenRetrying(path.c_str(), O_RDWR);
    path_ = path;
    return fd_ >= 0;
}

bool File::CreateNew(const std::string& path)
{
    Close();
    fd_ = OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_EXCL, kNewFileMode);
    path_ = path;
    return fd_ >= 0;
}

bool File::CreateTempBeside(const std::string& path)
{
    Close();
    // mkostemp rewrites the trailing XXXXXX in place, so it needs a mutable, terminated buffer,
    // e.g. "p.prj.tmp-XXXXXX".
    std::vector<char> name(path.begin(), path.end());
    for (char c : std::string_view(".tmp-XXXXXX"))
        name.push_back(c);
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        return Failed();
    path_ = name.data();
    return true;
}

int64_t File::Length() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        Failed();
        return -1;
    }
    return int64_t(st.st_size);
}

int64_t File::ReadAt(int64_t offset, void* buffer, size_t size) const
{
    if (fd_ < 0 || offset < 0)
        return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's offset alone, which lets this method be const.
        const ssize_t n = ::pread(fd_, out + done, size - done, off_t(offset + int64_t(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Failed();
            return -1;
        }
        // End of file: the short count is returned, not an error.
        if (n == 0)
            break;
        done += size_t(n);
    }
    return int64_t(done);
}

bool File::ReadExactAt(int64_t offset, void* buffer, size_t size) const
{
    return ReadAt(offset, buffer, size) == int64_t(size);
}

bool File::WriteAt(int64_t offset, const void* buffer, size_t size)
{
    if (fd_ < 0 || offset < 0)
        return false;
    // The fault is charged before writing; the allowed part is still written, then the call
    // reports failure.
    const size_t allowed = WriteAllowance(path_, size);
    const auto* in = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::pwrite(fd_, in + done, allowed - done, off_t(offset + int64_t(done)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failed();
        }
        // A zero-byte pwrite would otherwise loop forever; it is reported as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return Failed();
        }
        done += size_t(n);
    }
    return allowed == size || Failed();
}

bool File::Truncate(int64_t length)
{
    return fd_ >= 0 && (::ftruncate(fd_, off_t(length)) == 0 || Failed());
}

bool File::Sync()
{
    return fd_ >= 0 && (::fsync(fd_) == 0 || Failed());
}

bool File::SetMode(unsigned mode)
{
    return fd_ >= 0 && (::fchmod(fd_, mode_t(mode)) == 0 || Failed());
}

bool File::Close()
{
    if (fd_ < 0)
        return true;
    const int result = ::close(fd_);
    // The descriptor is dropped whatever close returns, so a second Close returns true.
    fd_ = -1;
    return result == 0 || Failed();
}

void SetWriteFault(int errorNumber, const std::string& folder, int64_t room)
{
    WriteFault& fault = Fault();
    std::lock_guard lock(fault.mutex);
    fault.error = errorNumber;
    fault.room = std::max<int64_t>(room, 0);
    // "/data" becomes "/data/", so the prefix test cannot match "/database".
    fault.folder = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    // Error 0 disarms the fault, so writes take the fast path again.
    fault.set.store(errorNumber != 0, std::memory_order_release);
}

int LastFailure()
{
    return t_lastFailure;
}

void ClearLastFailure()
{
    t_lastFailure = 0;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::move(other.file_)),
      target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})),
      written_(other.written_),
      failed_(other.failed_),
      finished_(other.finished_)
{
}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept
{
    if (this != &other) {
        // This object's own uncommitted temporary is removed before it takes over the other's.
        Discard();
        file_ = std::move(other.file_);
        target_ = std::move(other.target_);
        temp_ = std::exchange(other.temp_, {});
        written_ = other.written_;
        failed_ = other.failed_;
        finished_ = other.finished_;
    }
    return *this;
}

bool ReplacingFile::Begin(const std::string& target)
{
    Discard();
    target_ = target;
    written_ = 0;
    finished_ = false;
    // On failure temp_ stays empty, so Finish and Commit return false and Discard removes nothing.
    failed_ = !file_.CreateTempBeside(target);
    if (!failed_)
        temp_ = file_.Path();
    return !failed_;
}

bool ReplacingFile::Write(const void* data, size_t size)
{
    // failed_ is sticky: after one failed write every later Write fails, so no hole is left in the
    // appended data.
    if (failed_ || finished_ || !file_.IsOpen() || !file_.WriteAt(written_, data, size)) {
        failed_ = true;
        return false;
    }
    written_ += int64_t(size);
    return true;
}

bool ReplacingFile::Close()
{
    // finished_ is left alone, so Finish can reopen the temporary by its path.
    if (!file_.Close())
        failed_ = true;
    return !failed_;
}

bool ReplacingFile::Finish()
{
    // Repeated Finish calls report the first outcome, so Commit after an explicit Finish does not
    // sync again.
    if (finished_)
        return !failed_;
    if (failed_ || temp_.empty())
        return false;
    // Another writer may have filled it by its path: it must still be there.
    if (!file_.IsOpen() && !file_.OpenReadWrite(temp_))
        failed_ = true;
    // The mode is set before the sync so that the permissions are made durable with the data; a
    // length below written_ means another writer cut the file short.
    failed_ = failed_ || file_.Length() < written_ || !file_.SetMode(ModeForReplacing(target_)) || !file_.Sync();
    // Close runs first so the file is closed even when failed_ is already set.
    failed_ = !file_.Close() || failed_;
    finished_ = true;
    return !failed_;
}

bool ReplacingFile::Commit()
{
    if (!Finish())
        return false;
    // The temporary sits in the target's folder, so the rename stays on one filesystem and swaps
    // the file whole.
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
        failed_ = true;
        return Failed();
    }
    // Cleared so the destructor's Discard does not unlink the now-renamed path.
    temp_.clear();
    SyncFolderOf(target_);
    return true;
}

void ReplacingFile::Discard()
{
    file_.Close();
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool CopyFileReplacing(const std::string& source, const std::string& target)
{
    File in;
    if (!in.OpenRead(source))
        return false;
    ReplacingFile out;
    if (!out.Begin(target))
        return false;
    std::vector<uint8_t> buffer(kCopyChunk);
    int64_t offset = 0;
    for (;;) {
        // Reads continue until ReadAt returns 0; a short chunk just advances the offset.
        const int64_t n = in.ReadAt(offset, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!out.Write(buffer.data(), size_t(n)))
            return false;
        offset += n;
    }
    return out.Commit();
}

}  // namespace project::fileio
