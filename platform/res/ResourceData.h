/*
 * Declares the program's resource tables: dialogs, menus, accelerators, strings, images and tool
 * bars, each as a constant array with its element count. Strings sit one level deeper, in tables
 * tagged with a language.
 */
#pragma once

// The tables tools/resgen generates from res/*.res (platform-internal). Every table is sorted by number.

#include <cstddef>

#include "platform/ControlStyles.h"
#include "platform/Resources.h"
#include "platform/ToolBarResource.h"
#include "platform/Wnd.h"
#include "platform/wnd/Keyboard.h"

namespace resdata {

struct StringEntry {
    UINT id;
    const char16_t* text;
};

struct StringTable {
    int language; // ResourceLanguage
    const StringEntry* entries;
    int count;
};

struct ImageEntry {
    UINT id;
    const BYTE* data;
    std::size_t size;
    // GetResourceImageFrames returns this, and 0 for an id without an entry.
    int frames;
};

extern const DialogTemplate kDialogs[];
extern const int kDialogCount;
extern const MenuTemplate kMenus[];
extern const int kMenuCount;
extern const AcceleratorTable kAccelerators[];
extern const int kAcceleratorCount;
extern const StringTable kStringTables[];
extern const int kStringTableCount;
extern const ImageEntry kImages[];
extern const int kImageCount;
extern const ToolBarTemplate kToolBars[];
extern const int kToolBarCount;

} // namespace resdata
