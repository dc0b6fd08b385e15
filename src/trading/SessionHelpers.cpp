/*
 * Free functions for the session code, each working alone. The only state kept between calls is
 * the scroll-bar bitmap, a function-local static whose handle is given to the skin code and so has
 * to outlive the call that loads it. The adapter lookup reports failure through small positive
 * codes instead of exceptions.
 */
#include "trading/SessionHelpers.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdio>

#include "core/AppDir.h"
#include "platform/Gdi.h"
#include "platform/Image.h"
#include "ui/skin/SkinImage.h"

namespace {

// Adapter-address failures.
constexpr int kNoInterfaceList = 1;
constexpr int kNoAdapter = 2;
constexpr int kBufferTooSmall = 3;

CBitmap& ScrollBarBitmap() {
    static CBitmap bitmap; // interface thread
    return bitmap;
}

} // namespace

BOOL CollectDialogWindows(HWND hWnd, LPARAM lParam) {
    auto* pList = reinterpret_cast<std::vector<HWND>*>(lParam);
    if (!pList)
        return TRUE;
    char16_t name[64] = {};
    if (::GetClassName(hWnd, name, 64) > 0 && CString(name) == u"#32770")
        pList->push_back(hWnd);
    return TRUE;
}

bool LoadScrollBarBitmap() {
    // The skin's DC goes before the bitmap, because GDI does not delete a bitmap that is still
    // selected into a DC.
    ReleaseScrollSkinDC();
    CBitmap& bitmap = ScrollBarBitmap();
    bitmap.DeleteObject();
    if (!LoadBitmapFromFile(GetAppDir() + u"ScrollBar.bmp", bitmap))
        return false;
    SetScrollSkinBitmap(static_cast<HBITMAP>(bitmap.GetSafeHandle()), 1);
    return true;
}

const ZEP4_DATA_ORDER* HandOverOrder(ZEP4_DATA_ORDER& held, const ZEP4_DATA_ORDER* pReceived) {
    if (pReceived)
        held = *pReceived;
    return pReceived;
}

int ReadAdapterAddress(char* pBuffer, std::size_t nSize) {
    // Six hex pairs and five dashes make 17 characters; the terminating zero is the 18th.
    if (!pBuffer || nSize < 18)
        return kBufferTooSmall;
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return kNoInterfaceList;
    int result = kNoAdapter;
    for (const ifaddrs* p = pList; p; p = p->ifa_next) {
        // getifaddrs may give an entry without an address, so the null test has to precede the
        // family test.
        if (!p->ifa_addr || p->ifa_addr->sa_family != AF_PACKET || (p->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
        if (ll->sll_halen != 6)
            continue;
        const unsigned char* a = ll->sll_addr;
        std::snprintf(pBuffer, nSize, "%02X-%02X-%02X-%02X-%02X-%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        result = 0;
        break;
    }
    freeifaddrs(pList);
    return result;
}
