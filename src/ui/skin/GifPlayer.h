#pragma once

// CGifPlayer: plays an animated GIF (decoded by the kit's own decoder, GifDecoder.h) into target windows. The
// whole file is read once; frames are decoded on demand into one canvas. Frames advance on a window timer, on
// the interface thread: with a host window, the host calls OnFrameTimer from its WM_TIMER handling for
// m_nTimerId; without one, the player keeps a hidden window of its own whose timer calls it. Opaque players
// paint each new frame straight into the targets' DCs; transparent players only invalidate the targets, whose
// owners paint with DrawTarget in their WM_PAINT.
// Interface thread only; the lock guards the decoder and the timer for callers that share the player.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/MySyncObject.h"
#include "platform/DC.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"
#include "ui/skin/GifDecoder.h"

// One target: a window (also the target's key) and a rectangle in its client coordinates.
struct GifTarget {
    HWND hWnd = nullptr;
    RECT rect{};
};

class CGifPlayer {
public:
    // The host's timer id the player uses unless the owner chooses another.
    static constexpr UINT_PTR kDefaultTimerId = 0x6F1F;
    // The first frame's timer, and the unit of the decoder's times (hundredths of a second).
    static constexpr UINT kFirstFrameMs = 100;
    static constexpr int kMsPerDelayUnit = 10;

    CGifPlayer();
    ~CGifPlayer();
    CGifPlayer(const CGifPlayer&) = delete;
    CGifPlayer& operator=(const CGifPlayer&) = delete;

    // Stops, drops the previous file and reads the new one. FALSE (player empty) when the file cannot be read
    // or is no GIF; otherwise TRUE, and the targets are redrawn when a canvas exists.
    BOOL LoadFile(const CString& strPath);
    // Starts the frame timer (100 ms) and, with a file, shows its first frame.
    void Play();
    // Kills the timer, clears playing and redraws the targets.
    void Stop();
    // The logical screen's size; (0, 0) without a file.
    CSize GetSize();
    void SetTargetRect(HWND hWnd, const RECT& rect);
    // Paints the canvas at every target rectangle of the window (for the owner's WM_PAINT).
    void DrawTarget(HWND hWnd, CDC* pDC);
    void RedrawTargets();
    // The frame timer: the host calls it for WM_TIMER with m_nTimerId.
    void OnFrameTimer();

    BOOL IsPlaying() const { return m_bPlaying; }
    int GetFrameCounter() const { return m_nFrameCounter; }
    // Whether the timer is armed now (and with what period).
    BOOL IsTimerArmed() const { return m_bTimerArmed; }
    UINT GetTimerPeriod() const { return m_nTimerPeriod; }

    CWnd* m_pHostWnd = nullptr; // drives the frames; without one, the player's own timer window does
    UINT_PTR m_nTimerId = kDefaultTimerId;
    BOOL m_bTransparent = FALSE;
    BOOL m_bStretch = FALSE;
    std::vector<GifTarget> m_arrTargets; // owners append records directly

private:
    class CTimerWnd;
    // The window whose timer drives the frames: the host, else the player's own (made on first use).
    CWnd* TimerWnd();

    void Draw(CDC* pDC, BOOL bTransparent, BOOL bStretch, const RECT& rect);
    void ArmTimer(UINT nMs);
    void KillFrameTimer();
    bool HasFile() const { return !m_bytes.empty() && m_dec.pData != nullptr; }

    std::unique_ptr<CTimerWnd> m_pOwnTimerWnd;
    CMyCriticalSection m_lock;
    std::vector<std::uint8_t> m_bytes; // the file, read once
    GifDecoder m_dec;
    BOOL m_bPlaying = TRUE;
    BOOL m_bTimerArmed = FALSE;
    UINT m_nTimerPeriod = 0;
    int m_nFrameCounter = 0;
};
