/*
 * Splits, joins and rewrites paths as text; only AbsolutePath, ResolvePath and, through the
 * former, PathSeenFrom ask the system, and an error it reports gives a fallback path instead of an
 * exception.
 */
#include "archive/path_parts.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string FolderPrefixOf(std::string_view path) {
    return fs::path(path).remove_filename().string();
}

std::string FolderOf(std::string_view path) {
    const std::string strFolder = FolderPrefixOf(path);
    return strFolder.empty() ? "." : strFolder;
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
    // An absolute name displaces the folder: "out" and "/tmp/a" give "/tmp/a".
    return (fs::path(folder) / name).string();
}

std::string FileNameOf(std::string_view path) {
    return fs::path(path).filename().string();
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
    return fs::path(path).replace_extension(extension).string();
}

std::string AbsolutePath(std::string_view path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // Normalizing works on the text alone, so "link/../a" loses "link/.." even where link points
    // into another folder.
    return error ? std::string(path) : absolute.lexically_normal().string();
}

std::string ResolvePath(std::string_view path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), error);
    if (error) {
        return std::string(path);
    }
    // Links are resolved in the leading part that exists; the rest is only normalized, so the path
    // of a file not yet created works too.
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : resolved.string();
}

std::string PathSeenFrom(std::string_view from, std::string_view target) {
    const fs::path folder = fs::path(AbsolutePath(from)).parent_path();
    const fs::path relative = fs::path(AbsolutePath(target)).lexically_relative(folder);
    return relative.empty() ? AbsolutePath(target) : relative.string();
}
