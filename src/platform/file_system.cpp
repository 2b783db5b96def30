#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/drives.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace cordalis::platform {

std::string SlashPath(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string DirectoryPath(std::string_view path)
{
    std::string out(path);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    return out;
}

std::string JoinPath(std::string_view dir, std::string_view name)
{
    if (dir.empty()) return std::string(name);
    std::string out(dir);
    if (out.back() != '/') out.push_back('/');
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    out += name;
    return out;
}

std::string BaseName(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ParentPath(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

namespace {

bool ExistsExactly(const std::string& path)
{
    std::error_code ec;
    auto st = fs::symlink_status(path.empty() ? std::string(".") : path, ec);
    return !ec && fs::exists(st);
}

// The first name in `dir` that equals `name` ignoring case, in sorted order.
std::string FindIgnoringCase(const std::string& dir, const std::string& name)
{
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? std::string(".") : dir, ec), end;
    std::string best;
    bool found = false;
    for (; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (EqualsIgnoringCase(entry, name) && (!found || FoldedLess(entry, best))) {
            best = entry;
            found = true;
        }
    }
    return found ? best : std::string();
}

std::string Native(std::string_view path) { return ResolvePath(path); }

// A path on a drive that is not ready (nothing mounted at its mount point) is neither listed
// nor written: what lies beneath an empty mount point belongs to another disc.
bool OnUnreadyDrive(std::string_view path)
{
    return StartsWithDriveLetter(path) && !DriveReady(path);
}

FileError DriveNotReady(std::string_view path)
{
    return MakeFileError(FileErrorCode::NotFound, std::string(path), "Drive not ready");
}

fs::file_status StatusOf(const std::string& path)
{
    std::error_code ec;
    return fs::status(path, ec);
}

} // namespace

std::string ResolvePath(std::string_view path)
{
    std::string p = MapDrivePath(SlashPath(path));
    if (p.empty() || ExistsExactly(p)) return p;

    bool trailingSlash = p.back() == '/';
    std::string current = p.front() == '/' ? "/" : "";
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= p.size()) {
        size_t slash = p.find('/', start);
        if (slash == std::string::npos) slash = p.size();
        if (slash > start) parts.emplace_back(p.substr(start, slash - start));
        start = slash + 1;
    }
    bool resolving = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = current + part;
        if (resolving && part != "." && part != ".." && !ExistsExactly(candidate)) {
            std::string match = FindIgnoringCase(current, part);
            if (match.empty()) resolving = false;
            else candidate = current + match;
        }
        current = candidate;
        if (i + 1 < parts.size()) current += "/";
    }
    if (trailingSlash && !current.empty() && current.back() != '/') current += "/";
    return current;
}

bool Exists(std::string_view path)
{
    return !path.empty() && ExistsExactly(Native(path));
}

bool FileExists(std::string_view path)
{
    return !path.empty() && fs::is_regular_file(StatusOf(Native(path)));
}

bool IsDirectory(std::string_view path)
{
    return !path.empty() && fs::is_directory(StatusOf(Native(path)));
}

Result<int64_t> FileLength(std::string_view path)
{
    std::string native = Native(path);
    auto st = StatusOf(native);
    if (!fs::exists(st)) return MakeFileError(FileErrorCode::NotFound, std::string(path));
    if (!fs::is_regular_file(st)) return MakeFileError(FileErrorCode::CannotOpen, std::string(path), "Not a file");
    std::error_code ec;
    auto size = fs::file_size(native, ec);
    if (ec) return MakeFileError(FileErrorCode::CannotOpen, std::string(path));
    return static_cast<int64_t>(size);
}

Result<std::string> ReadFileBytes(std::string_view path)
{
    const std::string shown(path);
    if (path.empty()) return MakeFileError(FileErrorCode::InvalidArgument, shown);
    std::string native = Native(path);
    auto st = StatusOf(native);
    if (!fs::exists(st)) return MakeFileError(FileErrorCode::NotFound, shown);
    if (fs::is_directory(st)) return MakeFileError(FileErrorCode::CannotOpen, shown, "Cannot open file, it is a directory");
    std::FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return MakeFileError(FileErrorCode::CannotOpen, shown);
    // Read straight into a text of the file's size, so that it is neither grown step by step
    // nor copied; a file that grows meanwhile is read on to its end.
    std::string data;
    struct stat info {};
    if (::fstat(::fileno(f), &info) == 0 && info.st_size > 0) {
        data.resize(static_cast<size_t>(info.st_size));
        data.resize(std::fread(data.data(), 1, data.size(), f));
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return MakeFileError(FileErrorCode::ReadFailed, shown);
    return data;
}

namespace {

ReplaceObserver g_replaceObserver = nullptr;

void ObserveReplace(const std::string& target, ReplaceStage stage)
{
    if (g_replaceObserver) g_replaceObserver(target, stage);
}

// The one spelling of a replacement's temporary file: the writer makes its names with it and
// the start-up clean-up removes only names it could have made.
constexpr std::string_view kTemporaryPrefix = ".~cordalis-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryDigits = 8;

std::string TemporaryName(unsigned number)
{
    char digits[kTemporaryDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", number);
    return std::string(kTemporaryPrefix) + digits + std::string(kTemporarySuffix);
}

// "Cannot write file (File too large)": the system's reason for a failure added to the words.
std::string WithReason(const char* words, int error)
{
    return error == 0 ? std::string(words) : std::string(words) + " (" + std::strerror(error) + ")";
}

// Writes `bytes` (or the content of `sourceNative` when given) into a fresh temporary file
// in `dir` and returns its path. The data are flushed to the disc before it is closed, so a
// full or failing disc shows here and never later. On any failure the temporary file is gone.
Result<std::string> WriteTemporary(const std::string& dir, const std::string& shownTarget, std::string_view bytes,
                                   const std::string* sourceNative, const std::string& shownSource)
{
    if (!dir.empty() && !fs::is_directory(StatusOf(dir))) {
        return MakeFileError(FileErrorCode::NotFound, shownTarget, "Directory not found");
    }
    std::random_device rd;
    std::string temp;
    std::FILE* out = nullptr;
    for (int attempt = 0; attempt < 20 && !out; ++attempt) {
        temp = dir + TemporaryName(static_cast<unsigned>(rd()));
        out = std::fopen(temp.c_str(), "wbx");
    }
    if (!out) return MakeFileError(FileErrorCode::CannotOpen, shownTarget, WithReason("Cannot create file", errno));
    ObserveReplace(shownTarget, ReplaceStage::TemporaryCreated);

    bool good = true;
    int failure = 0;   // errno of the first failed write
    if (sourceNative) {
        std::FILE* in = std::fopen(sourceNative->c_str(), "rb");
        if (!in) {
            std::fclose(out);
            std::remove(temp.c_str());
            return MakeFileError(FileErrorCode::CannotOpen, shownSource);
        }
        char buf[65536];
        size_t n;
        while (good && (n = std::fread(buf, 1, sizeof buf, in)) > 0) {
            good = std::fwrite(buf, 1, n, out) == n;
            if (!good) failure = errno;
        }
        bool readFailed = std::ferror(in) != 0;
        std::fclose(in);
        if (readFailed) {
            std::fclose(out);
            std::remove(temp.c_str());
            return MakeFileError(FileErrorCode::ReadFailed, shownSource);
        }
    } else if (!bytes.empty()) {
        good = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        if (!good) failure = errno;
    }
    const auto fail = [&] {
        good = false;
        if (failure == 0) failure = errno;
    };
    if (good && std::fflush(out) != 0) fail();
    if (good && ::fsync(::fileno(out)) != 0) fail();
    if (std::fclose(out) != 0 && good) fail();
    if (!good) {
        std::remove(temp.c_str());
        return MakeFileError(FileErrorCode::WriteFailed, shownTarget, WithReason("Cannot write file", failure));
    }
    return temp;
}

// Failures of a directory flush that say the file system does not do it (or not for this
// directory), rather than that what was written is in danger.
bool FlushNotSupported(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EROFS ||
           error == EBADF;
}

// The new name of a directory entry reaches the disc only with the directory itself; without
// this a power cut soon after a rename can bring the old file back.
Status FlushDirectory(const std::string& dir, const std::string& shownTarget)
{
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    const int flushed = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (flushed == 0 || FlushNotSupported(error)) return {};
    return MakeFileError(FileErrorCode::WriteFailed, shownTarget, WithReason("Cannot write file", error));
}

// A file that is replaced keeps its permission bits: the temporary file gets the old file's
// before it takes its place. A new file, or a link that is replaced, keeps the default.
Status KeepPermissions(const std::string& temp, const std::string& targetNative, const std::string& shownTarget)
{
    struct stat old {};
    if (::lstat(targetNative.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return {};
    const mode_t wanted = old.st_mode & 07777;
    const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return MakeFileError(FileErrorCode::WriteFailed, shownTarget, WithReason("Cannot write file", errno));
    struct stat now {};
    int error = 0;
    if (::fstat(fd, &now) != 0) error = errno;
    else if ((now.st_mode & 07777) != wanted && (::fchmod(fd, wanted) != 0 || ::fsync(fd) != 0)) error = errno;
    ::close(fd);
    // A file system without permission bits (a removable drive) has none to keep.
    if (error == 0 || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) return {};
    return MakeFileError(FileErrorCode::WriteFailed, shownTarget, WithReason("Cannot write file", error));
}

// The last step of every replacement: the complete temporary file renamed over the target,
// then the directory flushed. On a failure before the rename the temporary file is removed.
Status RenameIntoPlace(const std::string& temp, const std::string& targetNative, const std::string& shownTarget)
{
    if (Status kept = KeepPermissions(temp, targetNative, shownTarget); !kept) {
        std::remove(temp.c_str());
        return kept;
    }
    if (::rename(temp.c_str(), targetNative.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        return MakeFileError(FileErrorCode::WriteFailed, shownTarget, WithReason("Cannot write file", error));
    }
    return FlushDirectory(ParentPath(targetNative), shownTarget);
}

// Replaces the target with the data by way of a temporary file beside it, so that the target
// is either the old file or the complete new one.
Status ReplaceViaTemporary(const std::string& targetNative, const std::string& shownTarget,
                           std::string_view bytes, const std::string* sourceNative,
                           const std::string& shownSource)
{
    if (fs::is_directory(StatusOf(targetNative))) {
        return MakeFileError(FileErrorCode::CannotOpen, shownTarget, "Cannot write file, a directory has its name");
    }
    auto temp = WriteTemporary(ParentPath(targetNative), shownTarget, bytes, sourceNative, shownSource);
    if (!temp) return temp.error();
    ObserveReplace(shownTarget, ReplaceStage::TemporaryComplete);
    return RenameIntoPlace(*temp, targetNative, shownTarget);
}

// True when the two files hold the same bytes.
bool SameContent(const std::string& a, const std::string& b)
{
    std::FILE* fa = std::fopen(a.c_str(), "rb");
    std::FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    char ba[65536], bb[65536];
    while (same) {
        size_t na = std::fread(ba, 1, sizeof ba, fa);
        size_t nb = std::fread(bb, 1, sizeof bb, fb);
        if (na != nb || std::memcmp(ba, bb, na) != 0 || std::ferror(fa) || std::ferror(fb)) same = false;
        else if (na == 0) break;
    }
    if (fa) std::fclose(fa);
    if (fb) std::fclose(fb);
    return same;
}

} // namespace

void SetReplaceObserver(ReplaceObserver observer) { g_replaceObserver = observer; }

bool IsReplacementTemporaryName(std::string_view name)
{
    if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size()) return false;
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
    if (name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) return false;
    const std::string_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

// Adds up what `each` gives for every name of an open directory but "." and "..". The
// listing works on a duplicate of the descriptor, which shares its position with the
// original, so it is rewound first.
template <class Each>
int32_t SumOverEntries(int dirFd, Each each)
{
    const int listFd = ::dup(dirFd);
    DIR* listing = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!listing) {
        if (listFd >= 0) ::close(listFd);
        return 0;
    }
    ::rewinddir(listing);
    int32_t total = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") total += each(entry->d_name);
    }
    ::closedir(listing);
    return total;
}

// Removes the leftover temporary files of one open directory; a name is looked at without
// following it, and only a regular file is removed.
int32_t RemoveTemporariesIn(int dirFd)
{
    return SumOverEntries(dirFd, [dirFd](const char* name) {
        struct stat st {};
        if (!IsReplacementTemporaryName(name)) return 0;
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return 0;
        return ::unlinkat(dirFd, name, 0) == 0 ? 1 : 0;
    });
}

// The same in each directory directly inside an open directory, each opened without
// following a link and closed before the next is opened.
int32_t RemoveTemporariesInSubdirectories(int dirFd)
{
    return SumOverEntries(dirFd, [dirFd](const char* name) {
        const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return 0;
        const int32_t removed = RemoveTemporariesIn(fd);
        ::close(fd);
        return removed;
    });
}

} // namespace

int32_t RemoveLeftoverTemporaries(std::string_view dir, bool andSubdirectories)
{
    if (dir.empty() || OnUnreadyDrive(dir)) return 0;
    const int dirFd = ::open(Native(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    int32_t removed = RemoveTemporariesIn(dirFd);
    if (andSubdirectories) removed += RemoveTemporariesInSubdirectories(dirFd);
    ::close(dirFd);
    return removed;
}

Status WriteFileBytes(std::string_view path, std::string_view bytes)
{
    if (path.empty()) return MakeFileError(FileErrorCode::InvalidArgument, std::string(path));
    if (OnUnreadyDrive(path)) return DriveNotReady(path);
    return ReplaceViaTemporary(Native(path), std::string(path), bytes, nullptr, {});
}

Status CopyFile(std::string_view from, std::string_view to)
{
    const std::string shownFrom(from), shownTo(to);
    if (from.empty() || to.empty()) return MakeFileError(FileErrorCode::InvalidArgument, shownFrom);
    if (OnUnreadyDrive(to)) return DriveNotReady(to);
    std::string source = Native(from);
    auto st = StatusOf(source);
    if (!fs::exists(st)) return MakeFileError(FileErrorCode::NotFound, shownFrom);
    if (!fs::is_regular_file(st)) return MakeFileError(FileErrorCode::CannotOpen, shownFrom, "Not a file");
    std::string target = Native(to);
    std::error_code ec;
    if (fs::exists(StatusOf(target)) && fs::equivalent(source, target, ec)) return {};  // onto itself
    return ReplaceViaTemporary(target, shownTo, {}, &source, shownFrom);
}

Result<std::string> StageCopy(std::string_view from, std::string_view targetDir)
{
    const std::string shownFrom(from), shownDir(targetDir);
    if (from.empty() || targetDir.empty()) return MakeFileError(FileErrorCode::InvalidArgument, shownFrom);
    if (OnUnreadyDrive(targetDir)) return DriveNotReady(targetDir);
    std::string source = Native(from);
    auto st = StatusOf(source);
    if (!fs::exists(st)) return MakeFileError(FileErrorCode::NotFound, shownFrom);
    if (!fs::is_regular_file(st)) return MakeFileError(FileErrorCode::CannotOpen, shownFrom, "Not a file");
    auto temp = WriteTemporary(DirectoryPath(Native(targetDir)), shownDir, {}, &source, shownFrom);
    if (!temp) return temp.error();
    if (!SameContent(source, *temp)) {
        std::remove(temp->c_str());
        return MakeFileError(FileErrorCode::WriteFailed, shownDir, "The copy does not match its source");
    }
    return temp;
}

Status CommitStaged(const std::string& staged, std::string_view to)
{
    const std::string shownTo(to);
    std::string target = ParentPath(staged) + BaseName(SlashPath(to));
    if (fs::is_directory(StatusOf(target))) {
        return MakeFileError(FileErrorCode::CannotOpen, shownTo, "Cannot write file, a directory has its name");
    }
    return RenameIntoPlace(staged, target, shownTo);
}

void DiscardStaged(const std::string& staged)
{
    std::error_code ec;
    fs::remove(staged, ec);
}

bool SameDirectory(std::string_view a, std::string_view b)
{
    std::string na = Native(a), nb = Native(b);
    if (!fs::is_directory(StatusOf(na)) || !fs::is_directory(StatusOf(nb))) return false;
    std::error_code ec;
    return fs::equivalent(na, nb, ec) && !ec;
}

Status DeleteFile(std::string_view path)
{
    const std::string shown(path);
    if (path.empty()) return MakeFileError(FileErrorCode::InvalidArgument, shown);
    std::string native = Native(path);
    std::error_code ec;
    auto st = fs::symlink_status(native, ec);
    if (ec || !fs::exists(st)) return MakeFileError(FileErrorCode::NotFound, shown);
    if (fs::is_directory(st)) return MakeFileError(FileErrorCode::CannotOpen, shown, "Cannot delete, it is a directory");
    // remove() takes a symbolic link itself away, never what it points to.
    if (!fs::remove(native, ec) || ec) return MakeFileError(FileErrorCode::WriteFailed, shown, "Cannot delete file");
    return {};
}

bool DeleteIfExists(std::string_view path)
{
    if (!Exists(path)) return true;
    return DeleteFile(path).ok();
}

Status RenamePath(std::string_view from, std::string_view to)
{
    const std::string shownFrom(from), shownTo(to);
    if (from.empty() || to.empty()) return MakeFileError(FileErrorCode::InvalidArgument, shownFrom);
    std::string source = Native(from);
    if (!ExistsExactly(source)) return MakeFileError(FileErrorCode::NotFound, shownFrom);
    std::string resolvedTarget = Native(to);
    // The new name keeps the spelling asked for, in the directory that exists.
    std::string target = ParentPath(resolvedTarget) + BaseName(MapDrivePath(SlashPath(to)));
    if (ExistsExactly(resolvedTarget)) {
        std::error_code ec;
        bool sameFile = fs::equivalent(source, resolvedTarget, ec) && !ec;
        if (!sameFile) return MakeFileError(FileErrorCode::AlreadyExists, shownTo);
        if (source == target) return {};
    }
    std::error_code ec;
    fs::rename(source, target, ec);
    if (ec) return MakeFileError(FileErrorCode::WriteFailed, shownTo, "Cannot rename to");
    return {};
}

Status MakeDirectory(std::string_view path)
{
    const std::string shown(path);
    if (path.empty()) return MakeFileError(FileErrorCode::InvalidArgument, shown);
    std::string native = Native(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (ExistsExactly(native)) return MakeFileError(FileErrorCode::AlreadyExists, shown);
    std::string parent = ParentPath(native);
    if (!parent.empty() && !fs::is_directory(StatusOf(parent))) {
        return MakeFileError(FileErrorCode::NotFound, shown, "Parent directory not found");
    }
    std::error_code ec;
    if (!fs::create_directory(native, ec) || ec) {
        return MakeFileError(FileErrorCode::WriteFailed, shown, "Cannot create directory");
    }
    return {};
}

Status RemoveDirectory(std::string_view path)
{
    const std::string shown(path);
    std::string native = Native(path);
    std::error_code ec;
    auto st = fs::symlink_status(native, ec);
    if (ec || !fs::is_directory(st)) return MakeFileError(FileErrorCode::NotFound, shown, "Directory not found");
    if (!fs::is_empty(native, ec) || ec) return MakeFileError(FileErrorCode::NotEmpty, shown);
    if (!fs::remove(native, ec) || ec) return MakeFileError(FileErrorCode::WriteFailed, shown, "Cannot remove directory");
    return {};
}

Result<std::vector<DirEntry>> ListDirectory(std::string_view dir, std::string_view pattern, EntryKind kinds,
                                            bool includeHidden)
{
    const std::string shown(dir);
    if (OnUnreadyDrive(dir)) return DriveNotReady(dir);
    std::string native = dir.empty() ? std::string(".") : Native(dir);
    auto st = StatusOf(native);
    if (!fs::exists(st)) return MakeFileError(FileErrorCode::NotFound, shown, "Directory not found");
    if (!fs::is_directory(st)) return MakeFileError(FileErrorCode::CannotOpen, shown, "Not a directory");
    std::error_code ec;
    fs::directory_iterator it(native, ec), end;
    if (ec) return MakeFileError(FileErrorCode::CannotOpen, shown, "Cannot list directory");
    std::vector<DirEntry> entries;
    for (; it != end; it.increment(ec)) {
        if (ec) return MakeFileError(FileErrorCode::ReadFailed, shown, "Cannot list directory");
        DirEntry e;
        e.name = it->path().filename().string();
        e.isHidden = !e.name.empty() && e.name.front() == '.';
        if (e.isHidden && !includeHidden) continue;
        std::error_code sec;
        auto entryStatus = it->status(sec);
        if (sec) continue;
        e.isDirectory = fs::is_directory(entryStatus);
        bool isFile = fs::is_regular_file(entryStatus);
        if (!e.isDirectory && !isFile) continue;
        if (e.isDirectory && !(static_cast<uint8_t>(kinds) & static_cast<uint8_t>(EntryKind::Directory))) continue;
        if (isFile && !(static_cast<uint8_t>(kinds) & static_cast<uint8_t>(EntryKind::File))) continue;
        if (!MatchesPattern(e.name, pattern)) continue;
        if (isFile) {
            auto size = it->file_size(sec);
            e.length = sec ? 0 : static_cast<int64_t>(size);
        }
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return FoldedLess(a.name, b.name); });
    return entries;
}

std::vector<std::string> FindFiles(std::string_view dir, std::string_view pattern)
{
    std::vector<std::string> names;
    auto entries = ListDirectory(dir, pattern, EntryKind::File);
    if (!entries) return names;
    for (auto& e : entries.value()) names.push_back(std::move(e.name));
    return names;
}

int32_t DeleteMatching(std::string_view dir, std::string_view pattern)
{
    int32_t count = 0;
    std::string base = DirectoryPath(Native(dir));
    for (const auto& name : FindFiles(dir, pattern)) {
        if (DeleteFile(base + name)) ++count;
    }
    return count;
}

FileError CannotCreateFile(const std::string& path, const std::string& resolved)
{
    return MakeFileError(FileErrorCode::CannotOpen, path,
                         IsDirectory(ParentPath(resolved)) || ParentPath(resolved).empty()
                             ? "Cannot create file"
                             : "Cannot create file, its directory does not exist");
}

} // namespace cordalis::platform
