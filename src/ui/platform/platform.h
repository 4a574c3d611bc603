// The platform services a dialog needs, handed to it as one bundle so that
// tests can give it fakes.
#pragma once

#include "ui/platform/beeper.h"
#include "ui/platform/file_dialogs.h"
#include "ui/platform/message_box.h"
#include "ui/platform/profile.h"

struct CPlatform {
    IMessageBox& messageBox;
    IBeeper& beeper;
    IFileDialogs& fileDialogs;
    IProfile& profile;
};
