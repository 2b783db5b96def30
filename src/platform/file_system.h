#pragma once
// Paths, case-insensitive lookup, listings and whole-file helpers.
//
// Paths use "/"; every directory string ends in "/". The desktop the system's files come
// from ignores case, so every operation here that looks for an existing file or directory
// resolves the path component by component: the exact name first, else the first name of
// the directory that matches ignoring case, in sorted order (FoldedLess). New files keep the
// spelling they are given. A path that starts with a drive letter and ":" ("E:/PROGS/") is
// mapped to the drive's mount point (platform/drives.h) first; a "\" in a path is read as "/".
// A drive that is not ready (nothing mounted at its mount point) is neither listed nor written
// to. Patterns are matched in code (MatchesPattern), never handed to a shell.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

namespace cordalis::platform {

// "\" read as "/" (paths from settings files).
std::string SlashPath(std::string_view path);
// The path with a final "/" added when missing (an empty path stays empty).
std::string DirectoryPath(std::string_view path);
// dir & name with exactly one "/" between them ("a/" + "b", "a" + "b" both give "a/b").
std::string JoinPath(std::string_view dir, std::string_view name);
// The last component of a path ("a/b/c.txt" gives "c.txt"; "a/b/" gives "b").
std::string BaseName(std::string_view path);
// Everything up to and including the last "/" (empty when there is none).
std::string ParentPath(std::string_view path);

// The path of the existing file or directory that `path` names ignoring case (drive letters
// mapped, "\" read as "/"). When nothing matches, the mapped path as it would be created:
// resolved directories followed by the remaining components spelt as given.
std::string ResolvePath(std::string_view path);

// Existence tests ignore case (two names that differ only in case are the same name).
bool Exists(std::string_view path);           // a file or a directory
bool FileExists(std::string_view path);       // a regular file (or a link to one)
bool IsDirectory(std::string_view path);
// The error of a file that could not be created at `resolved` (the resolved form of `path`):
// it says whether the directory it should go in is missing.
FileError CannotCreateFile(const std::string& path, const std::string& resolved);
// Length in bytes. NotFound, or CannotOpen for a directory.
Result<int64_t> FileLength(std::string_view path);

// Whole-file reads and writes, bytes kept as they are.
Result<std::string> ReadFileBytes(std::string_view path);
// Replaces the content (created when missing). The data go to a temporary file in the same
// directory, flushed to the disc, that is renamed into place, and the directory is flushed
// after the rename, so a failure, a kill or a power cut leaves the old file or the new one,
// whole. A file that is replaced keeps its permission bits; a new one gets the default. Every
// file the system rewrites whole goes this way.
Status WriteFileBytes(std::string_view path, std::string_view bytes);

// The moments of a replacement (WriteFileBytes, CopyFile, StageCopy) at which a process that
// ends leaves a target behind that must still be whole: the temporary file created and still
// empty, and the temporary file complete but not yet renamed.
enum class ReplaceStage : uint8_t { TemporaryCreated, TemporaryComplete };
// Called at each such moment with the target as it was given. Tests install one to end the
// process there; none is installed otherwise.
using ReplaceObserver = void (*)(const std::string& target, ReplaceStage stage);
void SetReplaceObserver(ReplaceObserver observer);

// A replacement's temporary file is a hidden file beside its target: ".~cordalis-", eight
// hexadecimal digits (lower case) and ".tmp". True for exactly such a name.
bool IsReplacementTemporaryName(std::string_view name);
// Removes the temporary files that replacements cut off by a kill or a power cut left in
// `dir` and, with `andSubdirectories`, in each directory directly inside it. Only regular
// files of exactly that name are removed; a link is never followed, neither to a file nor to
// a directory, and nothing deeper is looked at. Returns the number removed.
int32_t RemoveLeftoverTemporaries(std::string_view dir, bool andSubdirectories = false);

// Copies a file, replacing the target. Written to a temporary file in the target directory
// and renamed into place as WriteFileBytes does, so a failed copy never leaves a half-written
// target.
Status CopyFile(std::string_view from, std::string_view to);
// The first half of a safe copy: the source copied into a fresh hidden temporary file of
// `targetDir`, flushed to the disc and read back against the source. Returns the temporary
// file's path; on any failure nothing is left behind.
Result<std::string> StageCopy(std::string_view from, std::string_view targetDir);
// The second half: the staged file renamed to `to`'s name in its own directory (the
// directory it was staged in), replacing a file of that exact name as WriteFileBytes does
// (its permission bits kept, the directory flushed). On a failure the staged file is gone.
Status CommitStaged(const std::string& staged, std::string_view to);
// Removes a staged file that will not be committed.
void DiscardStaged(const std::string& staged);
// True when both paths name one existing directory, also through a link, a drive letter or
// another spelling.
bool SameDirectory(std::string_view a, std::string_view b);
// Deletes one file. A symbolic link is removed itself, never followed. NotFound when absent.
Status DeleteFile(std::string_view path);
// Deletes the file when it exists; true when it is gone afterwards.
bool DeleteIfExists(std::string_view path);
// Renames a file or directory; a target that exists ignoring case is AlreadyExists unless it
// is the source itself under another case (then the case of the name changes).
Status RenamePath(std::string_view from, std::string_view to);
// Creates one directory (its parent must exist). AlreadyExists when it is there.
Status MakeDirectory(std::string_view path);
// Removes an empty directory. NotFound, NotEmpty.
Status RemoveDirectory(std::string_view path);

enum class EntryKind : uint8_t { File = 1, Directory = 2, Any = 3 };

struct DirEntry {
    std::string name;   // as it is on disk
    bool isDirectory = false;
    bool isHidden = false;  // the name starts with "."
    int64_t length = 0;     // bytes; 0 for a directory
};

// The entries of a directory whose names match `pattern` ignoring case (MatchesPattern),
// of the kinds asked, sorted by folded name then bytes; "." and ".." never appear.
// NotFound when the directory does not exist, CannotOpen when it cannot be listed.
Result<std::vector<DirEntry>> ListDirectory(std::string_view dir, std::string_view pattern = "*",
                                            EntryKind kinds = EntryKind::Any,
                                            bool includeHidden = false);
// The names of the ordinary files of a directory that match a pattern, sorted; an
// unreadable or missing directory gives an empty list.
std::vector<std::string> FindFiles(std::string_view dir, std::string_view pattern);
// Deletes every ordinary file of `dir` matching `pattern` ignoring case; returns the number
// deleted. A file that cannot be deleted is skipped.
int32_t DeleteMatching(std::string_view dir, std::string_view pattern);

} // namespace cordalis::platform
