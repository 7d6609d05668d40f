#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/FileRead.h"

namespace checking {

// A private folder for the working copies of one run: made fresh (mode 0700) under TEMP, TMP
// or the system's temporary folder, removed with everything in it when the object goes.
// Working copies live only here, so no other user or second instance can plant or swap them.
// The checks keep their working copies in memory (snapshot); the folder names them in messages.
class TWorkFolder {
public:
    TWorkFolder();
    ~TWorkFolder();
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;

    bool valid() const { return !path_.empty(); }
    // Never the same for two folders of one process, even when a name comes back after its
    // folder went: what was cached for one run is never taken for another's.
    std::uint64_t serial() const { return serial_; }
    // The folder with a trailing "/"; empty when it could not be made.
    const std::string& path() const { return path_; }
    // Why the folder could not be made.
    const std::string& error() const { return error_; }

    // Copies source in as name (a plain file name); the copy's path, or nothing when the
    // source is missing, unreadable or not a regular file. A failed copy leaves no file.
    std::optional<std::string> copyIn(const std::string& source, const std::string& name) const;

    // The working copy of source held in memory: the whole regular file read once, so a check
    // parses a stable image of its input and never reads the input twice. Nothing when the
    // source is missing, unreadable or not a regular file, or when the folder could not be
    // made (a copy would have had nowhere to go).
    std::optional<std::vector<std::uint8_t>> snapshot(const std::string& source) const;
    // The same into bytes, whose storage is reused: a run reads thousands of small models.
    bool snapshot(const std::string& source, std::vector<std::uint8_t>& bytes) const;
    // The same holding no more than the source's first limit bytes; size is the size the file
    // states (as many as were read when it ended sooner).
    bool snapshot(const std::string& source, std::vector<std::uint8_t>& bytes, size_t limit,
                  std::uint64_t& size) const;
    // The same input read in pieces of piece bytes (the last one shorter), each handed to take
    // in order, for a list too long to hold whole. False when snapshot would give nothing; a
    // read that fails half-way may have handed pieces before.
    bool stream(const std::string& source, size_t piece,
                const std::function<void(std::span<const std::uint8_t>)>& take) const;

private:
    std::string path_;
    std::string error_;
    std::uint64_t serial_;
    // Reading is not a change of the folder: a run reads its models through one reader, which
    // keeps their folder open between them.
    mutable platform::FolderReader reader_;
};

// The folder under which working folders are made: TEMP, else TMP, else the system's.
std::string temporaryRoot();

} // namespace checking
