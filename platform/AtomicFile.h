#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace platform {

// Durable: the bytes reach the disk before the rename, so a crash leaves the old file or the new
// one. Cache: no wait for the disk; after a crash the file may be empty or short, so only for
// files that are made again when they do not read.
enum class Durability { Durable, Cache };

// What a write came to: done, or the system's error number (errno) of the step that failed.
// Reads as true when done, so a caller that only asks whether it worked keeps doing so.
struct WriteResult {
    int error = 0;
    operator bool() const { return error == 0; }
    // The system's text for the error: "No space left on device", "Permission denied".
    std::string reason() const;
};

// How a failed write is told: Cannot write "<path>". <the system's reason>
std::string cannotWriteText(const std::string& path, int error);

// Writes bytes to path so that a failure never leaves a truncated file: the new file is
// written and synced beside path, unnamed where the file system allows, and put in place in
// one step. An existing file keeps its permissions; a new one gets those of a plain create
// under the umask. An existing file that the user may not write is left as it is (EACCES),
// although its folder would let it be replaced. On failure path is unchanged and errno is set
// as well. Safe to call from several threads.
//
// A write cut short (the process killed) leaves at most a hidden ".<name>.XXXXXX.partial"
// beside path; the first write of each process into a folder removes those whose writer is
// gone (a live writer holds a lock on its file).
WriteResult writeFileAtomically(const std::string& path, std::string_view bytes,
                                Durability durability = Durability::Durable);

// As writeFileAtomically, but the file gets mode, whether or not it existed: for a copy that
// must keep the permissions of the file it copies.
WriteResult writeFileWithMode(const std::string& path, std::string_view bytes, mode_t mode,
                              Durability durability = Durability::Durable);

// Makes copy (which must not exist) hold what source holds now, with source's permissions, for
// as long as source is only ever replaced by the writers here: a second name for the same file
// where the file system allows, else a copy written as writeFileAtomically writes.
WriteResult keepCopy(const std::string& source, const std::string& copy);

// A new empty file beside path, readable and writable by its owner only, for another program
// to fill before renameOver puts it in place: its name is "." + path's file name + a random
// part + suffix. Empty when it cannot be made (errno says why).
std::string createTemporaryBeside(const std::string& path, std::string_view suffix = {});

// Renames temporary over path, first giving it the permissions path has, or those a plain
// create gives under the umask when path does not exist yet, so that a private temporary file
// never leaves its mode on the result. An existing path the user may not write is refused as
// writeFileAtomically refuses it. On failure temporary is left in place and errno is set.
WriteResult renameOver(const std::string& temporary, const std::string& path);

// What writeFilesTogether came to; failed is the index of the file that could not be written,
// or the number of files when every one was.
struct TogetherResult : WriteResult {
    std::size_t failed = 0;
};

// Writes several files that belong together so that they change together or not at all: every
// new file is written and synced completely before the first is put in place, and when one
// cannot be put in place those already replaced get their old contents back (a file that did
// not exist is removed). Each file is refused, kept and moded as writeFileAtomically does.
// While the files are put in place each old one stays reachable as a hidden
// ".<name>.XXXXXX.old" beside it; a process killed in that instant leaves it, and a later write
// into the folder removes it as it removes dead ".partial" files.
TogetherResult
writeFilesTogether(const std::vector<std::pair<std::string, std::string_view>>& files,
                   Durability durability = Durability::Durable);

} // namespace platform
