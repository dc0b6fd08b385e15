/*
 * Fills a menu with the standard window commands, worded in the language of the program's
 * resources, and grays those that the window's present state or style rules out.
 */
#include "platform/SystemMenu.h"

namespace {

struct SystemItem {
    UINT nCommand;
    // Indexed by the number GetResourceLanguage gives, so this order must follow its values.
    const char16_t* texts[4]; // neutral, simplified Chinese, traditional Chinese, English
};
// Command 0 marks the separator; its null texts are not read.
constexpr SystemItem kItems[] = {
    {SC_RESTORE, {u"&Restore", u"还原(&R)", u"還原(&R)", u"&Restore"}},
    {SC_MOVE, {u"&Move", u"移动(&M)", u"移動(&M)", u"&Move"}},
    {SC_SIZE, {u"&Size", u"大小(&S)", u"大小(&S)", u"&Size"}},
    {SC_MINIMIZE, {u"Mi&nimize", u"最小化(&N)", u"最小化(&N)", u"Mi&nimize"}},
    {SC_MAXIMIZE, {u"Ma&ximize", u"最大化(&X)", u"最大化(&X)", u"Ma&ximize"}},
    {0, {}},
    {SC_CLOSE, {u"&Close\tAlt+F4", u"关闭(&C)\tAlt+F4", u"關閉(&C)\tAlt+F4", u"&Close\tAlt+F4"}},
};

} // namespace

// Appends to the menu as it stands, so a menu filled before gets the items twice.
BOOL BuildSystemMenu(CWnd* pWnd, CMenu& menu) {
    if (!pWnd || !pWnd->m_hWnd || !menu.m_hMenu)
        return FALSE;
    const DWORD style = pWnd->GetStyle();
    const bool iconic = pWnd->IsIconic();
    const bool zoomed = !iconic && pWnd->IsZoomed(); // an iconic window restores to its maximised state
    const int language = static_cast<int>(GetResourceLanguage());
    for (const SystemItem& item : kItems) {
        if (item.nCommand == 0) {
            menu.AppendMenu(MF_SEPARATOR);
            continue;
        }
        bool enabled = true;
        switch (item.nCommand) {
        case SC_RESTORE:
            enabled = zoomed || iconic;
            break;
        case SC_MOVE:
            enabled = !zoomed;
            break;
        case SC_SIZE:
            // Sizing needs a normal window with a thick frame, while an iconic one may still be
            // moved.
            enabled = !zoomed && !iconic && (style & WS_THICKFRAME);
            break;
        case SC_MINIMIZE:
            enabled = !iconic && (style & WS_MINIMIZEBOX);
            break;
        case SC_MAXIMIZE:
            enabled = !zoomed && (style & WS_MAXIMIZEBOX);
            break;
        // Close stays enabled in each state.
        default:
            break;
        }
        menu.AppendMenu(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), item.nCommand, item.texts[language]);
    }
    return TRUE;
}
