#pragma once

// CGridClipData: the text a grid copies to or pastes from the clipboard, held as the clipboard's CF_TEXT
// block: ANSI (code page 936) bytes, cells separated by a tab, rows by CR LF, ended by one zero byte.

#include <string>

#include "platform/String.h"
#include "platform/Types.h"

class CGridClipData {
public:
    CGridClipData() = default;
    explicit CGridClipData(std::string block) : m_block(std::move(block)) {}

    // The data object attached to the clipboard: empty (no CF_TEXT) when the clipboard holds no text.
    static CGridClipData FromClipboard();
    // Puts the block's text on the clipboard.
    BOOL SetClipboard() const;

    BOOL HasText() const { return !m_block.empty(); }
    // The block, including its terminating zero byte.
    const std::string& GetBlock() const { return m_block; }
    // The block's text up to its first zero byte, taken as ANSI.
    CString GetText() const;

private:
    std::string m_block;
};
