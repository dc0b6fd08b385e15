/*
 * Turns timer ticks into GIF frames on the target windows. LoadFile reads the file and opens the
 * decoder with playing switched off, and Play decodes the first frame and arms the timer.
 * OnFrameTimer then decodes one frame per tick and arms the next tick with that frame's own delay.
 * RedrawTargets brings the canvas to the windows, either at once through Draw or by invalidating
 * them so that their owners paint. Play, Stop and OnFrameTimer hold the lock while the helpers
 * they call run.
 */
#include "ui/skin/GifPlayer.h"

#include <fstream>
#include <iterator>

#include "core/LogWriter.h"
#include "platform/FileSystem.h"
#include "platform/Gdi.h"

// The player's own timer window, for a player without a host: hidden, and only forwards its timer.
class CGifPlayer::CTimerWnd : public CWnd {
public:
    explicit CTimerWnd(CGifPlayer* pPlayer) : m_pPlayer(pPlayer) {}
    ~CTimerWnd() override {
        // Destroying the window also ends a timer still set on it, so no tick can reach a player
        // that is gone.
        if (GetSafeHwnd())
            DestroyWindow();
    }
    void OnTimer(UINT_PTR nIDEvent) override {
        if (nIDEvent == m_pPlayer->m_nTimerId)
            m_pPlayer->OnFrameTimer();
    }

private:
    CGifPlayer* m_pPlayer;
};

// Defined here, where CTimerWnd is a complete type, because the unique_ptr member needs it to
// destroy the window object.
CGifPlayer::CGifPlayer() = default;

CGifPlayer::~CGifPlayer() {
    Stop();
}

CWnd* CGifPlayer::TimerWnd() {
    // A host whose window is gone gives null; the player does not fall back on a window of its own
    // while a host is set.
    if (m_pHostWnd)
        return ::IsWindow(m_pHostWnd->GetSafeHwnd()) ? m_pHostWnd : nullptr;
    if (!m_pOwnTimerWnd) {
        auto pWnd = std::make_unique<CTimerWnd>(this);
        if (!pWnd->CreateEx(WS_EX_TOOLWINDOW, u"GifPlayerTimer", u"", WS_POPUP, 0, 0, 0, 0, nullptr, 0)) {
            WriteLog(3, u"CGifPlayer: no timer window, the image shows its first frame only");
            return nullptr;
        }
        m_pOwnTimerWnd = std::move(pWnd);
    }
    return m_pOwnTimerWnd.get();
}

BOOL CGifPlayer::LoadFile(const CString& strPath) {
    // Leaves m_bPlaying FALSE, so the redraw at the end of a successful load only invalidates the
    // targets; frames advance after Play.
    Stop();
    CMyLock lock(&m_lock);
    m_bytes.clear();
    m_dec = GifDecoder{};
    m_nFrameCounter = 0; // the count of wrap-arounds belongs to the file
    std::ifstream in(ResolvePathNative(strPath), std::ios::binary);
    if (!in) {
        WriteLog(3, u"CGifPlayer::LoadFile, cannot open %s", strPath.GetString());
        return FALSE;
    }
    m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (m_bytes.empty() || !GifOpen(m_dec, m_bytes.data(), m_bytes.size())) {
        WriteLog(3, u"CGifPlayer::LoadFile, not a GIF image: %s", strPath.GetString());
        m_bytes.clear();
        m_dec = GifDecoder{};
        return FALSE;
    }
    if (m_dec.bCanvas)
        RedrawTargets();
    return TRUE;
}

void CGifPlayer::ArmTimer(UINT nMs) {
    if (CWnd* pWnd = TimerWnd()) {
        pWnd->SetTimer(m_nTimerId, nMs);
        m_bTimerArmed = TRUE;
        m_nTimerPeriod = nMs;
    }
}

void CGifPlayer::KillFrameTimer() {
    // Read directly, since TimerWnd would create a window just to stop a timer. The host and the
    // timer id must stay the same while the timer is armed: both are looked up again here.
    CWnd* pWnd = m_pHostWnd ? m_pHostWnd : m_pOwnTimerWnd.get();
    if (m_bTimerArmed && pWnd && ::IsWindow(pWnd->GetSafeHwnd()))
        pWnd->KillTimer(m_nTimerId);
    m_bTimerArmed = FALSE;
    m_nTimerPeriod = 0;
}

void CGifPlayer::Play() {
    CMyLock lock(&m_lock);
    // Armed with or without a file. The period is fixed for the first frame, whose own delay is
    // not used here.
    ArmTimer(kFirstFrameMs);
    if (HasFile()) {
        GifRewind(m_dec);
        GifNextFrame(m_dec);
        m_bPlaying = TRUE;
        RedrawTargets();
    }
}

void CGifPlayer::Stop() {
    CMyLock lock(&m_lock);
    KillFrameTimer();
    m_bPlaying = FALSE;
    RedrawTargets();
}

CSize CGifPlayer::GetSize() {
    CMyLock lock(&m_lock);
    if (!HasFile())
        return CSize(0, 0);
    return CSize(m_dec.nWidth, m_dec.nHeight);
}

void CGifPlayer::SetTargetRect(HWND hWnd, const RECT& rect) {
    for (GifTarget& t : m_arrTargets)
        if (t.hWnd == hWnd)
            t.rect = rect;
}

void CGifPlayer::DrawTarget(HWND hWnd, CDC* pDC) {
    for (const GifTarget& t : m_arrTargets)
        if (t.hWnd == hWnd)
            Draw(pDC, m_bTransparent, m_bStretch, t.rect);
}

void CGifPlayer::RedrawTargets() {
    for (const GifTarget& t : m_arrTargets) {
        if (!::IsWindow(t.hWnd))
            continue;
        // Erases the background only when not playing; erasing at each frame would make the image
        // flicker.
        if (m_bTransparent) {
            ::InvalidateRect(t.hWnd, &t.rect, !m_bPlaying);
        } else if (m_bPlaying) {
            CWnd* pWnd = CWnd::FromHandle(t.hWnd);
            if (!pWnd)
                continue;
            CDC* pDC = pWnd->GetDC();
            if (pDC) {
                Draw(pDC, FALSE, m_bStretch, t.rect);
                pWnd->ReleaseDC(pDC);
            }
        } else {
            ::InvalidateRect(t.hWnd, &t.rect, TRUE);
        }
    }
}

void CGifPlayer::OnFrameTimer() {
    CMyLock lock(&m_lock);
    // A window timer repeats by itself, so it is killed first and armed again below with the delay
    // of the frame just decoded.
    KillFrameTimer();
    if (!HasFile())
        return; // no canvas: the timer stops after its first tick
    int t = GifNextFrame(m_dec);
    if (t == -1) {
        // Past the last frame: start again. Images of one or two frames stop here on their first or second
        // wrap-around; longer ones loop forever.
        GifRewind(m_dec);
        t = GifNextFrame(m_dec);
        // The counter rises per tick until the first wrap-around, then turns negative and stays
        // fixed. One frame: 0 to 1 on the first wrap, -1 on the second, stop. Two frames: 1 on the
        // second frame, -1 on the wrap, stop. Three frames: it reaches 2, turns to -2 and the loop
        // goes on.
        if (m_nFrameCounter >= 0)
            m_nFrameCounter = -m_nFrameCounter;
        if (m_nFrameCounter == -1)
            return;
    }
    if (t < 1)
        t = 1;
    // A delay of 5 gives 50 ms; 0 was raised to 1 and gives 10 ms. The wide type keeps the product
    // from overflowing before it is capped.
    const long long ms = static_cast<long long>(t) * kMsPerDelayUnit;
    if (m_nFrameCounter >= 0)
        ++m_nFrameCounter;
    if (m_dec.bCanvas && m_bPlaying)
        RedrawTargets();
    // A file of version 87 is not armed again, so it advances once after Play and then stands
    // still.
    if (m_dec.nVersion != 87)
        ArmTimer(static_cast<UINT>(ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms));
}

void CGifPlayer::Draw(CDC* pDC, BOOL bTransparent, BOOL bStretch, const RECT& rect) {
    if (!pDC || !m_dec.bCanvas)
        return;
    const int w = m_dec.nWidth;
    const int h = m_dec.nHeight;
    CBitmap canvas;
    void* pBits = nullptr;
    if (!canvas.CreateDIBSection(w, h, &pBits) || !pBits)
        return;
    auto* px = static_cast<std::uint8_t*>(pBits);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const GifRgb c = GifPixel(m_dec, x, y);
            // Four bytes a pixel in blue, green, red order, rows without padding: with w = 10,
            // pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
            std::uint8_t* p = px + (static_cast<std::size_t>(y) * w + x) * 4;
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            p[3] = 255;
        }
    }
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC))
        return;
    if (bTransparent) {
        // The mask (white where a pixel was written) with SRCPAINT, then the canvas with SRCAND: where the
        // mask is clear and the canvas white (the transparent colour), the destination shows through.
        CBitmap mask;
        void* pMaskBits = nullptr;
        if (!mask.CreateDIBSection(w, h, &pMaskBits) || !pMaskBits)
            return;
        auto* mp = static_cast<std::uint8_t*>(pMaskBits);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t v = GifMaskBit(m_dec, x, y) ? 255 : 0;
                std::uint8_t* p = mp + (static_cast<std::size_t>(y) * w + x) * 4;
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        }
        // A written pixel 0x90 over 0x40: OR with 0xFF gives 0xFF, AND with 0x90 gives 0x90. An
        // unwritten one: 0x40 OR 0 AND 0xFF stays 0x40. The image keeps its natural size here;
        // bStretch counts only for opaque drawing.
        CBitmap* pOld = mem.SelectObject(&mask);
        pDC->BitBlt(rect.left, rect.top, w, h, &mem, 0, 0, SRCPAINT);
        mem.SelectObject(&canvas);
        pDC->BitBlt(rect.left, rect.top, w, h, &mem, 0, 0, SRCAND);
        // The old bitmap goes back before mask and canvas are destroyed, as GDI does not delete a
        // bitmap that is selected into a DC.
        mem.SelectObject(pOld);
    } else {
        CBitmap* pOld = mem.SelectObject(&canvas);
        if (bStretch)
            pDC->StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &mem, 0, 0, w, h,
                            SRCCOPY);
        else
            pDC->BitBlt(rect.left, rect.top, w, h, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(pOld);
    }
}
