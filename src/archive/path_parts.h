// Paths split into their folder and their name, in one place, by
// std::filesystem's rules for this system: the name is everything after the
// last separator, the folder everything up to it.
#pragma once

#include <string>
#include <string_view>

// "tables/sine.inc" gives "tables/"; a path without a folder gives "".
std::string FolderPrefixOf(std::string_view path);
// The same folder as the system names it: "." for a path without one.
std::string FolderOf(std::string_view path);
// The path of the file name in folder ("tables" or "tables/" and "sine.inc"
// give "tables/sine.inc"; an empty folder gives the name alone).
std::string PathInFolder(std::string_view folder, std::string_view name);
// "tables/sine.inc" gives "sine.inc"; "tables/" gives "".
std::string FileNameOf(std::string_view path);
// The path with the extension of its name replaced by extension (".h"), or
// extension added to a name that has none (as "data" or ".profile").
std::string ReplaceExtension(std::string_view path, std::string_view extension);
// The path made absolute from the working directory, without "." and ".."
// parts; the path itself when the working directory cannot be found.
std::string AbsolutePath(std::string_view path);
// The path with its links, "." and ".." resolved as far as it exists.
std::string ResolvePath(std::string_view path);
// The path of target as a file in the folder of from names it: "sine.h" for
// "out/sine.c" and "out/sine.h", "../include/sine.h" for "src/sine.c" and
// "include/sine.h" (both made absolute first, without resolving links).
std::string PathSeenFrom(std::string_view from, std::string_view target);
