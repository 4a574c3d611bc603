// The hidden names that the safe replacement (file_replacement.h) gives its
// temporary files beside a target, ".NAME.PID-N.tmp", and the removal of
// those that a process which no longer exists left behind.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// NAME for the target baseName: the name itself, or for a long one a short
// name made from it ("serivox-" and 16 hexadecimal digits), the same in
// every build.
std::string TemporaryBaseFor(std::string_view baseName);

// Removes the temporary files of the replacement in strDirectory ("" or
// ending with '/') that were left by processes which no longer exist, of
// every target whose name isTarget accepts (it is given the NAME of
// ".NAME.PID-N.tmp"; IsTemporaryFileOf tells it apart). A process of
// another user, and this one, still exist.
void RemoveLeftoverTemporaryFiles(const std::string& strDirectory,
                                  const std::function<bool(std::string_view)>& isTarget);
// Whether NAME of a temporary file's name is made from the target name
// targetName.
bool IsTemporaryFileOf(std::string_view base, std::string_view targetName);
