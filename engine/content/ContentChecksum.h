// A checksum of a content directory: what a recorded session names so that its replay can
// refuse content that is not the one it was played with.
//
// Model: 64-bit FNV-1a over every file below the directory (followed into subdirectories;
// symbolic links are read as what they name), taken in the byte order of their paths
// relative to the directory, written with '/'. Each file adds its relative path, a 0 byte,
// its size as 8 bytes little-endian and its bytes, read in blocks of 64 KiB (a file of any
// size costs that much memory). Names starting with '.' (editor and system files: .swp,
// .DS_Store) are skipped, files and folders alike. Anything else that is not a regular file
// (a FIFO, a device, a link to one or to nothing) is refused by name without blocking, as is
// a file whose size changes while it is read. The result is 16 lowercase hexadecimal digits.
// It finds changed, added, removed and renamed files; it is no defence against a file made on
// purpose to collide (nothing here needs one), and it is computed once per command (the
// shipped content, about 1 MB, takes milliseconds).
//
// Not here: which files the game loads (every file counts, loaded or not).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The checksum of `directory`, or nullopt with `error` naming the file that could not be read.
std::optional<std::string> ContentChecksum(const std::filesystem::path& directory, std::string* error = nullptr);

}  // namespace engine
