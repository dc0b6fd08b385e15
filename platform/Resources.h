#pragma once

// Resources by number: dialog templates, menus, accelerator tables, string tables and images.
//
// Their sources are text files under res/ (docs/resources.md); the build turns them into the constant
// tables below (tools/resgen), so a lookup is a binary search over data compiled into the program. A
// number that is not there is a plain failure: a null template, an empty text, FALSE, and one log line.

#include <cstddef>

#include "platform/String.h"
#include "platform/Types.h"

// ---- dialog templates ----

// One control of a dialog template. Position and size are in dialog units.
struct DialogItemTemplate {
    const char16_t* className; // "BUTTON", "EDIT", "STATIC", "COMBOBOX", ... (docs/resources.md)
    int id;
    const char16_t* text;
    short x, y, cx, cy;
    DWORD style;
    DWORD exStyle;
};

struct DialogTemplate {
    UINT id;
    const char16_t* caption;
    short x, y, cx, cy; // dialog units
    const char16_t* fontFace;
    int pointSize;
    DWORD style;
    DWORD exStyle;
    const DialogItemTemplate* items;
    int itemCount;
};

// Null (and a log line) when the number is unknown.
const DialogTemplate* FindDialogTemplate(UINT nIDTemplate);

// ---- menus ----

// Item flags in menu templates (the same bits CMenu takes).
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MFT_RADIOCHECK = 0x0200;

// One menu item in depth-first order; a pop-up's items follow it with depth + 1.
struct MenuItemTemplate {
    int depth;
    UINT flags;
    UINT id;
    const char16_t* text;
};

struct MenuTemplate {
    UINT id;
    const MenuItemTemplate* items;
    int itemCount;
};

const MenuTemplate* FindMenuTemplate(UINT nIDResource);

// ---- accelerators ----

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct AcceleratorTable {
    UINT id;
    const ACCEL* entries;
    int count;
};

const AcceleratorTable* FindAcceleratorTable(UINT nIDResource);
// The command of the key (virtual key with FSHIFT/FCONTROL/FALT state) in the table, or 0.
WORD FindAcceleratorCommand(const AcceleratorTable* table, UINT nVirtKey, BYTE modifiers);

// ---- strings ----

// Languages of the string tables. A text missing in the current language comes from the neutral table.
enum class ResourceLanguage { Neutral = 0, SimplifiedChinese = 1, TraditionalChinese = 2, English = 3 };
// Also the language of the words the platform's own controls print (the calendar's month and weekday names,
// the date picker, the buttons of the common dialogs), for the controls made from then on. Interface thread.
void SetResourceLanguage(ResourceLanguage lang);
ResourceLanguage GetResourceLanguage();

// The text of string nID; an empty text and a log line when there is none.
CString LoadResString(UINT nID);
// As CString::LoadString: TRUE when found.
BOOL AfxLoadString(UINT nID, CString& rString);
// Copies at most nBufferMax - 1 characters and a terminating zero; returns the count copied (0: missing).
int LoadString(HANDLE hInstance, UINT uID, LPTSTR lpBuffer, int nBufferMax);

// ---- images ----

// The encoded image (PNG) of resource nID: TRUE and data/size set when found, else FALSE and a log line.
BOOL FindResourceImage(UINT nID, const BYTE** ppData, std::size_t* pSize);
// The frame count of an image resource laid out as a horizontal strip (1 for a single image, 0 if unknown).
int GetResourceImageFrames(UINT nID);
// Makes these images the source of images by number (CBitmap::LoadBitmap, LoadBitmapFromResource, Image.h).
// Call once at start-up, before the first image is loaded by number; calling again does no harm.
void RegisterResourceImages();
