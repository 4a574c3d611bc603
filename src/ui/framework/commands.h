// The standard commands of every dialog: the numbers of the OK and Cancel
// buttons, which are also the results that EndDialog hands back for them.
// They must never change: templates and callers compare against them.
#pragma once

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
